#pragma once
// Behaviour: the base of every game and ad class on a scene object.
//
// Call order (see docs/engine.md): awake and on_enable (Component), then, in
// the frame step after it became live, start once; then every frame update
// and late_update, every physics step fixed_update, and contact callbacks
// after each physics step. Objects made during a frame start in the next
// frame step. An exception thrown out of any callback is caught by the World,
// logged once with the object's path, and ends that callback only.

#include "engine/core/component.h"
#include "engine/core/routine.h"

#include <cstdint>

namespace ff {

class Collider;    // engine/physics
struct Collision;  // engine/physics

class Behaviour : public Component {
public:
    Behaviour();
    ~Behaviour() override;

    bool started() const { return started_; }

    // Runs the routine up to its first wait before returning.
    RoutineId start_routine(Routine routine);
    void stop_routine(RoutineId id);
    void stop_all_routines();

    // The base versions note that a class does not use the step, so the
    // World skips it from then on (an idle behaviour costs a flag test).
    virtual void start() {}
    virtual void update() { skip_step(kUpdate); }
    virtual void late_update() { skip_step(kLateUpdate); }
    virtual void fixed_update() { skip_step(kFixedUpdate); }
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_exit(Collider&) {}
    virtual void on_collision_enter(Collision&) {}

private:
    friend class World;
    enum : unsigned char { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };
    void skip_step(unsigned char step);
    unsigned char steps_ = kUpdate | kLateUpdate | kFixedUpdate;  // steps the class uses
    uint32_t slot_ = 0;                                           // index in the World's behaviour list
    bool started_ = false;
    bool start_queued_ = false;
};

}  // namespace ff
