// The progress store: first-run setup, the content of the stored level, the
// reset and the developer keys, over an in-memory preference store.

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "game/level/gamemanager.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace ff;
using namespace game;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// One scene: a progress store with `contents` hidden content objects.
class ProgressScene : public SceneSource {
public:
    explicit ProgressScene(int contents) : contents_(contents) {}
    int count() const override { return 1; }
    std::string name(int) const override { return "Main"; }
    void load(World& w, int) override {
        ++loads;
        auto& gm = w.create("gamemanager").add_component<gamemanager>();
        for (int i = 0; i < contents_; ++i) {
            GameObject& content = w.create("Level" + std::to_string(i));
            content.set_active(false);
            gm.LevelsContenu.push_back(content);
        }
    }
    int loads = 0;

private:
    int contents_;
};

class Progress : public ::testing::Test {
protected:
    void SetUp() override { open_prefs_in_memory(); }
    void TearDown() override { close_prefs(); }

    void open(int contents) {
        scene = std::make_shared<ProgressScene>(contents);
        w.set_scene_source(scene);
        w.load_scene_now(0);
    }
    std::vector<bool> shown() const {
        std::vector<bool> out;
        for (auto& c : gamemanager::instance->LevelsContenu) out.push_back(c->active_self());
        return out;
    }
    void press(int key) {
        w.system<Input>().key_event(key, true);
        w.system<Input>().key_event(key, false);
        w.step(kStep);
    }

    World w;
    std::shared_ptr<ProgressScene> scene;
};

}  // namespace

// Hello world: a fresh store gets its first-run values, level 0 shows the
// first content object, and the level is read back as written.
TEST_F(Progress, FreshStoreStartsAtLevelZero) {
    open(3);
    w.step(kStep);
    ASSERT_TRUE(gamemanager::instance);
    EXPECT_EQ(gamemanager::instance->getLevel(), 0);
    EXPECT_TRUE(prefs().has_key("firsttime"));
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    gamemanager::instance->setLevel(4);
    EXPECT_EQ(prefs().get_int("level"), 4);
}

TEST_F(Progress, FirstRunWritesTheLayoutInOrderAndOnlyOnce) {
    const std::vector<std::pair<std::string, int>> expected{
        {"count", 1},         {"coin", 0},      {"level", 0},       {"solidlvl", 0},  {"flaglvl", 0},
        {"playerCounter", 0}, {"firsttime", 0}, {"pourcentage", 0}, {"activSkin", 0}, {"skin0", 1},
        {"skin1", 0},         {"skin2", 0},     {"skin3", 0},       {"skin4", 0},     {"skin5", 0},
        {"skin6", 0},         {"skin7", 0},     {"skin8", 0}};
    std::vector<std::pair<std::string, int>> order;
    for (auto& [k, v] : gamemanager::first_run_values) order.emplace_back(std::string(k), v);
    EXPECT_EQ(order, expected);

    open(1);
    for (auto& [key, value] : expected) {
        EXPECT_EQ(prefs().type_of(key), PrefType::Int) << key;
        EXPECT_EQ(prefs().get_int(key, -99), value) << key;
    }
    EXPECT_FALSE(prefs().has_key("menu"));
    EXPECT_FALSE(prefs().has_key("Level"));

    // A second scene load finds "firsttime" and leaves the progress alone.
    prefs().set_int("level", 6);
    prefs().set_int("playerCounter", 9);
    w.load_scene(0);
    w.step(kStep);
    EXPECT_EQ(scene->loads, 2);
    EXPECT_EQ(prefs().get_int("level"), 6);
    EXPECT_EQ(prefs().get_int("playerCounter"), 9);
}

// A run killed during the first-run setup must not leave "firsttime" without
// the keys written after it: the setup is one transaction.
TEST_F(Progress, FirstRunIsOneTransaction) {
    test::TempDir dir;
    open_prefs(dir / "prefs.db");
    const int before = test::commits_in_log(dir / "prefs.db");
    open(1);
    EXPECT_EQ(test::commits_in_log(dir / "prefs.db") - before, 1);
    EXPECT_EQ(prefs().get_int("skin8", -1), 0);
    close_prefs();
}

TEST_F(Progress, ShowsTheContentOfTheStoredLevelAndLogsCountAndLevel) {
    struct Case {
        int level;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {0, {true, false, false}},
        {2, {false, false, true}},
        {3, {false, false, false}},   // past the last designed level: nothing shows
        {-1, {false, false, false}},  // stored values are not limited
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        open_prefs_in_memory();
        prefs().set_int("firsttime", 0);
        prefs().set_int("level", c.level);
        World world;
        world.set_scene_source(std::make_shared<ProgressScene>(3));
        log::Memory log;
        world.load_scene_now(0);
        world.step(kStep);
        std::vector<bool> got;
        for (auto& o : gamemanager::instance->LevelsContenu) got.push_back(o->active_self());
        EXPECT_EQ(got, c.shown);
        EXPECT_EQ(log.lines, (std::vector<std::string>{"3", std::to_string(c.level)}));
    }
}

TEST_F(Progress, ResetPutsProgressBackAndTheReloadRunsTheSetupAgain) {
    open(3);
    w.step(kStep);
    auto& gm = *gamemanager::instance;
    gm.setLevel(5);
    gm.setflaglvl(12);
    gm.setsolidlvl(3);
    gm.setplayerCounter(7);
    gm.setMenuActive(2);
    prefs().set_int("Level", 1);
    gm.setskin(3, 1);
    gm.setskin(0, 0);

    press('a');  // reset, then the reload at the end of the frame
    EXPECT_EQ(scene->loads, 2);
    EXPECT_EQ(prefs().get_int("level"), 0);
    EXPECT_EQ(prefs().get_int("flaglvl"), 0);
    EXPECT_EQ(prefs().get_int("solidlvl"), 0);
    EXPECT_EQ(prefs().get_int("skin3"), 0);
    EXPECT_EQ(prefs().get_int("skin0"), 1);
    // The reloaded scene's setup ran again, as "firsttime" was gone.
    EXPECT_TRUE(prefs().has_key("firsttime"));
    EXPECT_EQ(prefs().get_int("playerCounter"), 0);
    // Keys outside the layout keep their values.
    EXPECT_EQ(prefs().get_int("menu"), 2);
    EXPECT_EQ(prefs().get_int("Level"), 1);
}

TEST_F(Progress, KeyNSkipsALevelWithoutLookingAtTheContentCount) {
    open(2);
    w.step(kStep);
    press('n');
    EXPECT_EQ(scene->loads, 2);
    EXPECT_EQ(prefs().get_int("level"), 1);
    w.step(kStep);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true}));
    press('n');
    w.step(kStep);
    EXPECT_EQ(prefs().get_int("level"), 2);  // past the last content object
    EXPECT_EQ(shown(), (std::vector<bool>{false, false}));
}

TEST_F(Progress, DeveloperKeysCanBeSwitchedOff) {
    open(2);
    w.step(kStep);
    gamemanager::instance->developerKeys = false;
    gamemanager::instance->setLevel(1);
    press('a');
    press('n');
    EXPECT_EQ(scene->loads, 1);
    EXPECT_EQ(prefs().get_int("level"), 1);
}

TEST_F(Progress, SkinKeysAreNamedByTheirNumber) {
    open(1);
    auto& gm = *gamemanager::instance;
    gm.setskin(3, 1);
    EXPECT_EQ(prefs().get_int("skin3"), 1);
    EXPECT_EQ(gm.getskin(3), 1);
    EXPECT_EQ(gm.getskin(4), 0);
}

TEST_F(Progress, LevelToLoadUsesTheStoredSceneIndexOrOne) {
    // Two scenes so that index 1 exists.
    class TwoScenes : public SceneSource {
    public:
        int count() const override { return 2; }
        std::string name(int i) const override { return i ? "B" : "A"; }
        void load(World& w, int) override { w.create("gamemanager").add_component<gamemanager>(); }
    };
    w.set_scene_source(std::make_shared<TwoScenes>());
    w.load_scene_now(0);
    gamemanager::instance->LevelToLoad();
    w.step(kStep);
    EXPECT_EQ(w.scene_index(), 1);
    prefs().set_int("Level", 0);
    gamemanager::instance->LevelToLoad();
    w.step(kStep);
    EXPECT_EQ(w.scene_index(), 0);
}

// The stored scene index comes from outside; one the build list lacks loads
// nothing and says so, and the running scene goes on.
TEST_F(Progress, LevelToLoadRefusesAnIndexOutsideTheBuildList) {
    open(1);
    w.step(kStep);
    for (const int stored : {1, 7, -3}) {  // one scene: only index 0 exists
        SCOPED_TRACE(stored);
        prefs().set_int("Level", stored);
        log::Memory log;
        gamemanager::instance->LevelToLoad();
        ASSERT_NO_THROW(w.step(kStep));
        EXPECT_EQ(scene->loads, 1);
        EXPECT_EQ(w.scene_index(), 0);
        EXPECT_EQ(
            log.count("progress: stored scene index " + std::to_string(stored) + " is not in the build list"),
            1);
    }
}
