// Scene reloads: everything but persistent objects goes; a duplicate of a
// persistent single object that the reloaded scene brings destroys itself.

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

using namespace ff;

namespace {

// A single object that survives reloads, as the sound player does.
struct Single : Behaviour {
    static inline Ref<Single> instance;
    static inline int duplicates_removed = 0;
    void awake() override {
        if (instance && instance.get() != this) {
            ++duplicates_removed;
            world().destroy(game_object());
            return;
        }
        instance = this;
        world().dont_destroy_on_load(game_object());
    }
};

// Two scenes made in code; each holds the single object and a level object.
class CodeScenes : public SceneSource {
public:
    int count() const override { return 2; }
    std::string name(int i) const override { return i == 0 ? "Main" : "Other"; }
    void load(World& w, int i) override {
        w.create("Sound").add_component<Single>();
        w.create(i == 0 ? "Level" : "OtherLevel");
    }
};

}  // namespace

TEST(SceneReload, KeepsPersistentObjectsAndDropsTheDuplicate) {
    Single::instance = nullptr;
    Single::duplicates_removed = 0;
    World w;
    w.set_scene_source(std::make_shared<CodeScenes>());
    std::vector<std::string> loaded;
    GameObject& listener = w.create("listener");
    w.dont_destroy_on_load(listener);
    w.on_scene_loaded(Ref<Object>(listener), [&](const std::string& n, int) { loaded.push_back(n); });

    w.load_scene_now(0);
    Ref<Single> first = Single::instance;
    Ref<GameObject> level(w.find("Level"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(level);

    w.load_scene(0);  // at the end of the frame
    EXPECT_TRUE(level);
    w.step(1.0f / 60);
    EXPECT_FALSE(level);
    EXPECT_NE(w.find("Level"), nullptr);  // the new scene's
    w.step(1.0f / 60);                    // the duplicate's destroy falls due
    EXPECT_EQ(Single::instance, first);
    EXPECT_EQ(Single::duplicates_removed, 1);
    int sounds = 0;
    for (GameObject* go : w.objects()) sounds += go->name() == "Sound";
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Main", "Main"}));
    EXPECT_EQ(w.scene_name(), "Main");
}

TEST(SceneReload, TheLastRequestOfAFrameWins) {
    World w;
    w.set_scene_source(std::make_shared<CodeScenes>());
    w.load_scene_now(0);
    w.load_scene(0);
    w.load_scene(1);
    w.step(1.0f / 60);
    EXPECT_EQ(w.scene_index(), 1);
    EXPECT_NE(w.find("OtherLevel"), nullptr);
    EXPECT_EQ(w.find("Level"), nullptr);
}

TEST(SceneReload, AThrowingListenerIsLoggedAndTheOthersStillHear) {
    World w;
    w.set_scene_source(std::make_shared<CodeScenes>());
    GameObject& keeper = w.create("keeper");
    w.dont_destroy_on_load(keeper);
    int heard = 0;
    w.on_scene_loaded(Ref<Object>(keeper),
                      [](const std::string&, int) { throw std::runtime_error("listener broke"); });
    w.on_scene_loaded(Ref<Object>(keeper), [&](const std::string&, int) { ++heard; });
    log::Memory logged;
    w.load_scene_now(1);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(logged.contains("listener broke"));
    EXPECT_NE(w.find("OtherLevel"), nullptr);
}
