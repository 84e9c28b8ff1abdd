// Timed routines: first step inside the start call, waits in game time,
// stopped by time scale 0, ended with their owner.

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ff;

namespace {

struct Ticker : Behaviour {
    int ticks = 0;
    // Lets a test see whether the routine's frame still exists: the frame's copy keeps the int
    // alive after this member is reset.
    std::shared_ptr<int> alive_locals = std::make_shared<int>(0);
    Routine tick_every(float seconds) {
        auto guard = alive_locals;  // a local that lives in the routine's frame
        // Never returns, so the guard is released only when the frame itself is destroyed.
        // Counting before the wait makes the first tick land inside start_routine.
        while (true) {
            ++ticks;
            co_await wait_seconds(seconds);
        }
    }
};

}  // namespace

TEST(Routine, FirstStepRunsInsideStartThenEveryWait) {
    World w;
    auto& t = w.create("t").add_component<Ticker>();
    t.start_routine(t.tick_every(0.2f));
    EXPECT_EQ(t.ticks, 1);  // before start_routine returned
    w.run_frames(11);       // 0.183 s
    EXPECT_EQ(t.ticks, 1);
    w.run_frames(1);  // 0.2 s
    EXPECT_EQ(t.ticks, 2);
    w.run_frames(60);  // 1.2 s in all
    // 72 frames at 1/60 s make 1.2 s, so six waits of 0.2 s on top of the first tick give 7.
    EXPECT_EQ(t.ticks, 7);
}

TEST(Routine, TimeScaleZeroHoldsItAndItCarriesOnAfter) {
    World w;
    auto& t = w.create("t").add_component<Ticker>();
    t.start_routine(t.tick_every(0.5f));
    w.run_frames(15);  // 0.25 s
    w.time.time_scale = 0;
    w.run_frames(300);
    EXPECT_EQ(t.ticks, 1);
    w.time.time_scale = 1;
    // Only the 15 + 15 frames at scale 1 count towards the 0.5 s wait; the 300 stopped ones add
    // nothing.
    w.run_frames(15);  // 0.5 s of game time
    EXPECT_EQ(t.ticks, 2);
}

TEST(Routine, EndsWithItsOwnerAndFreesItsLocals) {
    World w;
    auto& t = w.create("t").add_component<Ticker>();
    std::weak_ptr<int> locals = t.alive_locals;
    t.start_routine(t.tick_every(0.1f));
    // Drops the component's own reference, leaving the guard in the suspended frame as the sole
    // owner.
    t.alive_locals.reset();
    EXPECT_FALSE(locals.expired());  // held by the routine's frame
    w.destroy(t.game_object());
    w.run_frames(2);
    EXPECT_TRUE(locals.expired());
}

TEST(Routine, EndsWhenItsObjectIsDeactivated) {
    World w;
    auto& t = w.create("t").add_component<Ticker>();
    t.start_routine(t.tick_every(0.1f));
    t.game_object().set_active(false);
    // Reactivating shows that the routine was ended, not just paused: a surviving one would tick
    // again within these 60 frames.
    t.game_object().set_active(true);
    w.run_frames(60);
    EXPECT_EQ(t.ticks, 1);
}

TEST(Routine, StopAllRoutinesFromInsideARoutineIsSafe) {
    struct Quitter : Behaviour {
        int steps = 0;
        Routine run() {
            ++steps;
            co_await wait_seconds(0.1f);
            ++steps;
            // Called while this routine is itself running, so its frame has to last until the next
            // co_await, which then never resumes.
            stop_all_routines();
            co_await wait_seconds(0.1f);
            ++steps;  // never reached
        }
    };
    World w;
    auto& q = w.create("q").add_component<Quitter>();
    q.start_routine(q.run());
    w.run_frames(60);
    EXPECT_EQ(q.steps, 2);
}

TEST(Routine, AnExceptionEndsOnlyThatRoutine) {
    struct Faulty : Behaviour {
        Routine bad() {
            // Waiting first makes the throw happen during a later frame step, not inside
            // start_routine.
            co_await wait_seconds(0.1f);
            throw std::runtime_error("routine failed");
        }
    };
    World w;
    auto& f = w.create("f").add_component<Faulty>();
    auto& t = w.create("t").add_component<Ticker>();
    log::Memory logged;
    f.start_routine(f.bad());
    t.start_routine(t.tick_every(0.1f));
    w.run_frames(30);
    EXPECT_EQ(logged.count("routine failed"), 1);
    EXPECT_GT(t.ticks, 3);
}
