// The order of lifecycle callbacks on load, instantiate, activation and
// destruction, and what handles read afterwards.

#include "recorder.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

using namespace ff;
using fftest::Journal;
using fftest::Recorder;

namespace {

// A template made in code: a root with one recording child.
class PairTemplate : public Template {
public:
    Journal* journal;
    explicit PairTemplate(Journal& j) : journal(&j) {}
    const std::string& name() const override { return name_; }
    GameObject& create(World& w, Transform* parent) const override {
        GameObject& root = w.create("pair", parent);
        auto& a = root.add_component<Recorder>();
        a.journal = journal;
        a.id = "root";
        auto& b = w.create("kid", &root.transform()).add_component<Recorder>();
        b.journal = journal;
        b.id = "kid";
        // Inside the copy nothing has woken yet.
        journal->add("created");
        return root;
    }

private:
    std::string name_ = "pair";
};

}  // namespace

TEST(Lifecycle, HelloWorld) {
    // A world, an object, a behaviour: awake and enable at once, start and
    // update on the next frame step.
    World w;
    Journal j;
    add_recorder(w, j, "a");
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.awake", "a.enable"}));
    w.step(1.0f / 60);
    EXPECT_EQ(j.at("a.start"), 2);
    EXPECT_EQ(j.at("a.update"), 3);
}

TEST(Lifecycle, BatchWakesEverythingBeforeAnyStart) {
    World w;
    Journal j;
    w.begin_batch();
    for (const char* id : {"a", "b", "c"}) {
        auto& r = w.create(id).add_component<Recorder>();
        r.journal = &j;
        r.id = id;
    }
    EXPECT_TRUE(j.lines.empty());  // nothing wakes while the batch is open
    w.end_batch();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.awake", "b.awake", "c.awake", "a.enable", "b.enable",
                                                 "c.enable"}));
    w.step(1.0f / 60);
    EXPECT_LT(j.at("c.enable"), j.at("a.start"));
    EXPECT_LT(j.at("c.start"), j.at("a.update"));  // all starts before the first update
}

TEST(Lifecycle, InstantiateWakesTheWholeCopyInsideTheCall) {
    World w;
    Journal j;
    PairTemplate tpl(j);
    GameObject& copy = w.instantiate(tpl, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(j.lines,
              (std::vector<std::string>{"created", "root.awake", "kid.awake", "root.enable", "kid.enable"}));
    EXPECT_EQ(copy.transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(copy.transform().child(0).position(), glm::vec3(1, 2, 3));
}

TEST(Lifecycle, ACopyMadeInAwakeWakesAloneAndTheSceneKeepsItsOrder) {
    // The first object of a loading scene copies a template in its awake (as
    // the ad manager makes its bridge); the copy wakes inside that call, the
    // rest of the scene wakes after, in file order.
    struct Maker : Recorder {
        const Template* tpl = nullptr;
        void awake() override {
            Recorder::awake();
            world().instantiate(*tpl);
        }
    };
    World w;
    Journal j;
    PairTemplate tpl(j);
    w.begin_batch();
    auto& m = w.create("maker").add_component<Maker>();
    m.journal = &j;
    m.id = "maker";
    m.tpl = &tpl;
    auto& later = w.create("later").add_component<Recorder>();
    later.journal = &j;
    later.id = "later";
    w.end_batch();
    EXPECT_EQ(j.lines,
              (std::vector<std::string>{"maker.awake", "created", "root.awake", "kid.awake", "root.enable",
                                        "kid.enable", "later.awake", "maker.enable", "later.enable"}));
}

TEST(Lifecycle, ObjectMadeDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        Journal* j = nullptr;
        bool done = false;
        void update() override {
            if (done) return;
            done = true;
            fftest::add_recorder(world(), *j, "late");
            j->add("spawned");
        }
    };
    World w;
    Journal j;
    w.create("s").add_component<Spawner>().j = &j;
    w.step(1.0f / 60);  // spawner starts + updates, makes "late"
    EXPECT_EQ(j.count("late.start"), 0);
    EXPECT_EQ(j.count("late.update"), 0);
    w.step(1.0f / 60);
    EXPECT_EQ(j.count("late.start"), 1);
    EXPECT_EQ(j.count("late.update"), 1);
}

TEST(Lifecycle, InactiveObjectWakesOnFirstActivation) {
    World w;
    Journal j;
    w.begin_batch();
    GameObject& go = w.create("x");
    go.set_active(false);
    auto& r = go.add_component<Recorder>();
    r.journal = &j;
    r.id = "x";
    w.end_batch();
    w.run_frames(3);
    EXPECT_TRUE(j.lines.empty());
    go.set_active(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"x.awake", "x.enable"}));
    go.set_active(false);
    go.set_active(true);
    EXPECT_EQ(j.count("x.awake"), 1);
    EXPECT_EQ(j.count("x.enable"), 2);
    EXPECT_EQ(j.count("x.disable"), 1);
}

TEST(Lifecycle, DeactivatingAParentDisablesChildren) {
    World w;
    Journal j;
    Recorder& parent = fftest::add_recorder(w, j, "p");
    fftest::add_recorder(w, j, "c", &parent.transform());
    j.lines.clear();
    parent.game_object().set_active(false);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"p.disable", "c.disable"}));
    w.step(1.0f / 60);
    EXPECT_EQ(j.count("c.update"), 0);
}

TEST(Destroy, HappensAtTheEndOfTheFrameAndEmptiesHandles) {
    struct Killer : Behaviour {
        Ref<GameObject> victim;
        bool seen_alive_after_request = false;
        void update() override {
            if (!victim) return;
            world().destroy(*victim);
            seen_alive_after_request = static_cast<bool>(victim);  // still there this frame
        }
    };
    World w;
    Journal j;
    Recorder& v = fftest::add_recorder(w, j, "v");
    fftest::add_recorder(w, j, "vchild", &v.transform());
    Ref<GameObject> victim(v.game_object());
    Ref<Recorder> comp(v);
    auto& k = w.create("k").add_component<Killer>();
    k.victim = victim;
    w.step(1.0f / 60);
    EXPECT_TRUE(k.seen_alive_after_request);
    EXPECT_FALSE(victim);
    EXPECT_FALSE(comp);
    EXPECT_EQ(w.find("vchild"), nullptr);  // children go with their parent
    EXPECT_LT(j.at("v.disable"), j.at("v.destroy"));
    EXPECT_EQ(j.count("vchild.destroy"), 1);
}

TEST(Destroy, DelayCountsGameTimeAndTheEarliestRequestWins) {
    World w;
    Journal j;
    Ref<GameObject> a(fftest::add_recorder(w, j, "a").game_object());
    w.destroy(*a, 1.0f);
    w.destroy(*a, 5.0f);  // later request: ignored
    w.run_frames(54);     // 0.9 s
    EXPECT_TRUE(a);
    w.time.time_scale = 0;
    w.run_frames(600);  // stopped time: nothing is due
    EXPECT_TRUE(a);
    w.time.time_scale = 1;
    w.run_frames(7);
    EXPECT_FALSE(a);
}

// The end of frame keeps a list of requested destroys and sweeps only the
// behaviours from the first one that went: the objects due in a frame still go
// in creation order, and every behaviour left keeps its steps.
TEST(Destroy, ObjectsDueTogetherGoInCreationOrderAndTheOthersKeepTheirSteps) {
    World w;
    Journal j;
    std::vector<Ref<GameObject>> objects;
    for (const char* id : {"a", "b", "c", "d", "e"})
        objects.emplace_back(fftest::add_recorder(w, j, id).game_object());
    w.step(1.0f / 60);
    w.destroy(*objects[3], 0.5f);  // d and b later, asked for in reverse order
    w.destroy(*objects[1], 0.5f);
    w.destroy(*objects[2]);  // c at the end of this frame
    w.step(1.0f / 60);
    EXPECT_FALSE(objects[2]);
    EXPECT_TRUE(objects[1] && objects[3]);
    const int before = j.count("e.update");
    Recorder& late = fftest::add_recorder(w, j, "f");
    w.run_frames(30);
    EXPECT_FALSE(objects[1]);
    EXPECT_FALSE(objects[3]);
    EXPECT_LT(j.at("b.destroy"), j.at("d.destroy"));
    EXPECT_EQ(j.count("e.update") - before, 30);  // after the gone ones, still stepped
    EXPECT_EQ(j.count("a.update"), 32);
    EXPECT_EQ(j.count("f.update"), 30);
    EXPECT_TRUE(Ref<Recorder>(late));
    EXPECT_EQ(w.behaviour_count(), 3u);
}

// The memory of objects that go in one frame is freed in creation order (as
// their components may let go of engine resources in their destructors), and
// the world's lists keep the others in order.
TEST(Destroy, ObjectsGoneTogetherAreFreedInCreationOrder) {
    static std::vector<int> freed;
    freed.clear();
    struct Tracked : Component {
        int id = 0;
        ~Tracked() override { freed.push_back(id); }
    };
    World w;
    std::vector<GameObject*> made;
    for (int id = 0; id < 8; ++id) {
        made.push_back(&w.create("o"));
        made.back()->add_component<Tracked>().id = id;
    }
    for (int id : {6, 1, 4}) w.destroy(*made[static_cast<size_t>(id)]);
    w.step(1.0f / 60);
    EXPECT_EQ(freed, (std::vector<int>{1, 4, 6}));
    EXPECT_EQ(w.objects(), (std::vector<GameObject*>{made[0], made[2], made[3], made[5], made[7]}));
    w.destroy(*made[7]);
    w.destroy(*made[0]);
    w.step(1.0f / 60);
    EXPECT_EQ(freed, (std::vector<int>{1, 4, 6, 0, 7}));
    EXPECT_EQ(w.objects(), (std::vector<GameObject*>{made[2], made[3], made[5]}));
}

TEST(Destroy, ObjectDestroyedBeforeItStartsNeverStarts) {
    struct SelfDestroying : Behaviour {
        void awake() override { world().destroy(game_object()); }
        void start() override { started_flag = true; }
        bool started_flag = false;
    };
    World w;
    auto& s = w.create("dup").add_component<SelfDestroying>();
    Ref<SelfDestroying> ref(s);
    w.step(1.0f / 60);
    EXPECT_FALSE(ref);
}

TEST(Handles, StaleHandleNeverAnswersForAReusedSlot) {
    World w;
    Ref<GameObject> old(w.create("first"));
    w.destroy(*old);
    w.step(1.0f / 60);
    GameObject& fresh = w.create("second");  // likely reuses the slot
    EXPECT_FALSE(old);
    EXPECT_TRUE(old == nullptr);
    EXPECT_EQ(Ref<GameObject>(fresh)->name(), "second");
}

TEST(Exceptions, OneBadBehaviourIsLoggedOnceAndTheFrameGoesOn) {
    struct Thrower : Behaviour {
        void update() override { throw std::runtime_error("boom"); }
    };
    World w;
    Journal j;
    GameObject& parent = w.create("Level");
    w.create("Bad", &parent.transform()).add_component<Thrower>();
    fftest::add_recorder(w, j, "after");
    log::Memory logged;
    w.run_frames(3);
    EXPECT_EQ(j.count("after.update"), 3);
    EXPECT_EQ(logged.count("boom"), 1);
    EXPECT_TRUE(logged.contains("Level/Bad"));
}
