#pragma once
// Animator: plays the states of an AnimatorController on its object and the
// object's children.
//
//   animator.play("run");     // every frame is fine: a state that is already
//                             // playing keeps playing, it does not restart
//   animator.current_state(); // "run"
//
// An animator starts in the controller's default state. A state entered
// during a frame shows its pose at time 0 in that frame's animation step and
// advances from the next frame on, by the scaled frame time × `speed` (so a
// time scale of 0 freezes it). A clip that loops wraps; one that does not
// holds its last pose (state_finished() turns true) until another state is
// played.
//
// In a run that draws nothing (World::render_enabled false) an animator
// works out a pose only when something reads or writes one of the parts it
// moves (see Transform): what anyone sees is the same, and headless runs skip
// the poses nobody looks at.
//
// Warnings are given once per controller, not per animator (a template's
// copies share one): an unknown state name ("no state 'x'"), a track whose
// child path names no object (that track is skipped). An animator without a
// controller warns once itself.

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ff {

class AnimationSystem;

class Animator : public Component, private PoseDebtor {
public:
    ~Animator() override;

    std::shared_ptr<AnimatorController> controller;  // a change restarts in its default state
    float speed = 1;                                 // playback rate of every state

    // Switches to state `name` at its start, unless it is the current state.
    // An unknown name changes nothing. (Inline, the call that changes nothing,
    // which most are: games ask for the state they want every frame.)
    void play(std::string_view name) {
        if (controller.get() == bound_.get() && state_ && state_->name == name) return;
        switch_to(name);
    }
    // The current state's name; empty before a controller is bound.
    const std::string& current_state() const;
    // Seconds since the current state was entered (× speed; not wrapped by looping).
    float state_time() const;
    // The current state's clip does not loop and has reached its end.
    bool state_finished() const;

    static void fields(FieldList<Animator>& f);

protected:
    void on_enable() override;
    void on_disable() override;

private:
    friend class AnimationSystem;
    void switch_to(std::string_view name);
    void advance(float dt);
    // Follows a change of `controller` (readers too, so a controller set in
    // code shows its default state at once; hence the mutable state below).
    void bind() const;
    void enter(const AnimatorController::State& state) const;
    void apply() const;
    // Writes the owed pose (if any) and takes it off the parts.
    void settle_pose() override;
    void settle_pose_now() const { const_cast<Animator*>(this)->settle_pose(); }

    AnimationSystem* system_ = nullptr;
    mutable std::shared_ptr<const AnimatorController> bound_;  // the controller the state belongs to
    mutable const AnimatorController::State* state_ = nullptr;
    mutable float time_ = 0;
    mutable bool fresh_ = false;
    bool owed_ = false;                            // the parts are owed the pose of state_ at time_
    mutable std::vector<Ref<Transform>> targets_;  // one per track of the state's clip; empty when missing
    bool warned_no_controller_ = false;
};

}  // namespace ff
