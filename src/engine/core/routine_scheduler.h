#pragma once
// RoutineScheduler: the World's timed routines. A routine started by a
// behaviour runs at once up to its first wait; the routine step of each frame
// resumes those whose wait is over (at the earliest in the frame after the
// one in which they waited). A routine ends when its body returns, throws
// (logged once for its behaviour), is stopped, or its behaviour is destroyed
// or inactive at a routine step.

#include "engine/core/object.h"
#include "engine/core/routine.h"

#include <vector>

namespace ff {

class Behaviour;
class World;

class RoutineScheduler {
public:
    explicit RoutineScheduler(World& world) : world_(world) {}
    ~RoutineScheduler() { clear(); }
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs `routine` up to its first wait; 0 when it ended there or the
    // owner is inactive (with a warning).
    RoutineId start(Behaviour& owner, Routine routine);
    // A routine stopping itself while it runs is freed when it next suspends.
    void stop(RoutineId id);
    void stop_all_of(const Behaviour& owner);
    // The frame's routine step.
    void step();
    // Frees every routine without resuming it.
    void clear();

private:
    struct Running {
        Ref<Behaviour> owner;
        Routine::Handle handle;
        RoutineId id;
        double wake_at;
        int64_t waited_in_frame;
        bool stopped = false;
    };

    void run(size_t index);   // resumes routine `index` once; the list may grow meanwhile
    void finish(Running& r);  // frees its frame; the step drops it from the list

    World& world_;
    std::vector<Running> routines_;
    RoutineId next_id_ = 1;
    RoutineId running_ = 0;
    bool ended_ = false;  // a routine's frame was freed since the list was last closed up
};

}  // namespace ff
