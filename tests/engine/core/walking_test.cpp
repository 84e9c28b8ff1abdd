// While the world walks its behaviours (physics step, frame step, routines,
// wake-ups) nothing may free objects under it: load_scene_now and
// discard of woken objects are refused and name the end-of-frame load_scene.
// An exception is logged once per behaviour, also when a new behaviour reuses
// a destroyed one's slot.

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

using namespace ff;

namespace {

class TwoScenes : public SceneSource {
public:
    int count() const override { return 2; }
    std::string name(int i) const override { return i == 0 ? "First" : "Second"; }
    void load(World& w, int) override {
        for (int n = 0; n < 20; ++n) w.create("Filler " + std::to_string(n)).add_component<Behaviour>();
    }
};

// Calls `act` from the step named by `when`.
struct Caller : Behaviour {
    std::string when;
    std::function<void(World&)> act;
    void run(const char* step) {
        if (when == step && act) act(world());
    }
    void awake() override { run("awake"); }
    void update() override { run("update"); }
    void late_update() override { run("late_update"); }
    void fixed_update() override { run("fixed_update"); }
    void start() override {
        run("start");
        if (when == "routine") start_routine(later());
    }
    Routine later() {
        co_await wait_seconds(0);
        if (act) act(world());
    }
};

struct Thrower : Behaviour {
    void update() override { throw std::runtime_error("out of range"); }
};

}  // namespace

TEST(WalkingGuard, LoadingNowFromAnyStepIsRefusedAndTheFrameGoesOn) {
    for (const char* when : {"update", "late_update", "fixed_update", "start", "routine", "awake"}) {
        World w;
        w.set_scene_source(std::make_shared<TwoScenes>());
        w.load_scene_now(0);
        log::Memory log;
        GameObject& go = w.create("Loader");
        w.dont_destroy_on_load(go);
        w.begin_batch();  // so that awake runs inside the world's wake-up walk
        Caller& c = go.add_component<Caller>();
        c.when = when;
        c.act = [](World& world) { world.load_scene_now(1); };
        w.end_batch();
        w.run_frames(3);
        EXPECT_EQ(w.scene_name(), "First") << when;
        EXPECT_EQ(log.count("load_scene_now: refused while the world walks its behaviours; use load_scene, "
                            "which loads at the end of the frame"),
                  1)
            << when;
        EXPECT_EQ(w.behaviour_count(), 21u) << when;
    }
}

TEST(WalkingGuard, TheEndOfFrameLoadStillWorksFromTheSameSteps) {
    World w;
    w.set_scene_source(std::make_shared<TwoScenes>());
    w.load_scene_now(0);
    Caller& c = w.create("Loader").add_component<Caller>();
    c.when = "update";
    c.act = [](World& world) { world.load_scene(1); };
    w.step(1.0f / 60);
    EXPECT_EQ(w.scene_name(), "Second");
}

TEST(WalkingGuard, DiscardingWokenObjectsIsRefusedToo) {
    World w;
    w.set_scene_source(std::make_shared<TwoScenes>());
    w.load_scene_now(0);
    GameObject& victim = w.create("Victim");
    victim.add_component<Behaviour>();
    Caller& c = w.create("Discarder").add_component<Caller>();
    c.when = "update";
    c.act = [&victim](World& world) { world.discard(victim); };
    log::Memory log;
    w.step(1.0f / 60);
    EXPECT_EQ(log.count("discard: refused while the world walks its behaviours"), 1) << log.lines.size();
    EXPECT_NE(w.find("Victim"), nullptr);

    // Outside the walk (start-up, tests) loading now is fine.
    w.load_scene_now(1);
    EXPECT_EQ(w.scene_name(), "Second");
}

TEST(ExceptionMemory, ASecondBehaviourInAReusedSlotIsLoggedToo) {
    World w;
    log::Memory log;
    Thrower& first = w.create("First").add_component<Thrower>();
    GameObject& later = w.create("Second");
    const uint32_t slot = first.handle_index();
    w.run_frames(2);
    EXPECT_EQ(log.count("exception in"), 1);  // once per behaviour, not per frame
    w.destroy(first);
    w.step(1.0f / 60);  // freed at the end of this frame

    Thrower& second = later.add_component<Thrower>();
    ASSERT_EQ(second.handle_index(), slot);  // the freed slot is taken again
    w.run_frames(2);
    EXPECT_EQ(log.count("exception in"), 2);
    EXPECT_EQ(log.count("Second"), 1) << log.lines.back();
}
