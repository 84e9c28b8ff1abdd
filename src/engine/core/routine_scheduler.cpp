/*
 * Starts, resumes and frees timed routines held in one list. start appends an entry and runs it to
 * its first wait; step later runs the entries that are due, and run records the next wake time. A
 * finished entry keeps its place with an empty handle until the end of step, so indexes stay valid
 * while routines run.
 */
#include "engine/core/routine_scheduler.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ff {

namespace {
constexpr double kTimeEpsilon = 1e-6;  // waits end within a microsecond
}  // namespace

RoutineId RoutineScheduler::start(Behaviour& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return 0;
    const RoutineId id = next_id_++;
    if (!owner.game_object().active_in_hierarchy()) {
        log::warning("start_routine: " + owner.describe() + " is inactive; the routine does not run");
        h.destroy();
        return 0;
    }
    routines_.push_back({Ref<Behaviour>(owner), h, id, 0, 0});
    run(routines_.size() - 1);
    return id;
}

void RoutineScheduler::run(size_t index) {
    Routine::Handle h = routines_[index].handle;
    const RoutineId id = routines_[index].id;
    running_ = id;
    h.resume();
    running_ = 0;
    // The body may have started other routines and regrown the list, so the entry is looked up by
    // index only after the resume.
    Running& r = routines_[index];
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            if (Behaviour* b = r.owner.get()) world_.report_exception(*b, "routine", e.what());
        } catch (...) {
            if (Behaviour* b = r.owner.get()) world_.report_exception(*b, "routine", "unknown exception");
        }
        r.stopped = true;
    }
    if (h.done() || r.stopped) {
        finish(r);
        return;
    }
    // The wait counts from the time of this resume, not from the previous wake_at: 0.2 asked for
    // at time 1.0 gives 1.2.
    r.wake_at = world_.time.time() + h.promise().wait;
    r.waited_in_frame = world_.time.frame_count();
}

void RoutineScheduler::finish(Running& r) {
    r.handle.destroy();
    r.handle = {};
    ended_ = true;
}

void RoutineScheduler::stop(RoutineId id) {
    for (Running& r : routines_)
        if (r.id == id && r.handle) {
            // A coroutine must not be destroyed while it is running, so its entry is only marked
            // and run frees it after resume returns.
            if (id == running_) {
                r.stopped = true;  // freed when it next suspends
            } else {
                finish(r);
            }
        }
}

void RoutineScheduler::stop_all_of(const Behaviour& owner) {
    for (Running& r : routines_)
        if (r.handle && r.owner.get() == &owner) stop(r.id);
}

void RoutineScheduler::step() {
    const double now = world_.time.time();
    const int64_t frame = world_.time.frame_count();
    // Routines started during this loop have already run to their first wait, so the loop leaves
    // them for a later step.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Running& r = routines_[i];
        if (!r.handle) continue;
        Behaviour* owner = r.owner.get();
        if (!owner || owner->destroyed_ || !owner->game_object().active_in_hierarchy()) {
            finish(r);
            continue;
        }
        if (r.waited_in_frame < frame && now + kTimeEpsilon >= r.wake_at) run(i);
    }
    if (!ended_) return;
    ended_ = false;
    std::erase_if(routines_, [](const Running& r) { return !r.handle; });
}

void RoutineScheduler::clear() {
    for (Running& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    ended_ = false;
}

}  // namespace ff
