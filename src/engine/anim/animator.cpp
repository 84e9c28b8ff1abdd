/*
 * Advances each enabled animator's state time, samples the state's clip at that time and writes
 * the values to the transforms found when the state was entered. The readers, switch_to() and
 * advance() begin with bind(), so a replaced controller is noticed before its old state is used.
 * When nothing is drawn, the pose is only noted as a debt on the target transforms, and
 * settle_pose() works it out later from the state and time of that moment. A debt therefore has to
 * be settled before the state or the targets are replaced.
 */
#include "engine/anim/animator.h"

#include "engine/anim/animation_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"

#include <algorithm>

namespace ff {

namespace {
// current_state() returns a reference, so the case without a state needs a string that outlives
// the call.
const std::string kNoState;
}  // namespace

const std::string& Animator::current_state() const {
    bind();
    return state_ ? state_->name : kNoState;
}

float Animator::state_time() const {
    bind();
    return time_;
}

bool Animator::state_finished() const {
    bind();
    // time_ is not wrapped, so it compares directly with the length; a clip of length 0 that does
    // not loop is finished at once.
    return state_ && !state_->clip->loop && time_ >= state_->clip->length;
}

void Animator::switch_to(std::string_view name) {
    bind();
    // play() makes the same test, but bind() may just have entered the default state, and asking
    // for that one must not enter it again.
    if (state_ && state_->name == name) return;
    if (!bound_) {
        if (!warned_no_controller_)
            log::warning("animator: " + describe() + " has no animator controller; state '" +
                         std::string(name) + "' ignored");
        warned_no_controller_ = true;
        return;
    }
    const AnimatorController::State* s = bound_->find(name);
    if (!s) {
        // The prefix keeps state names and track paths apart in the controller's single set of
        // warnings.
        if (bound_->first_warning("state " + std::string(name)))
            log::warning("animator: " + describe() + ": no state '" + std::string(name) +
                         "' in animator controller '" + bound_->path + "'; ignored");
        return;
    }
    enter(*s);
}

// Follows a change of `controller`: the new one starts in its default state.
void Animator::bind() const {
    if (controller.get() == bound_.get()) return;
    // Must come before bound_ changes: the owed pose needs state_, which points into the old
    // controller.
    settle_pose_now();
    bound_ = controller;
    state_ = nullptr;
    time_ = 0;
    targets_.clear();
    if (bound_)
        if (const AnimatorController::State* s = bound_->find(bound_->default_state)) enter(*s);
}

void Animator::enter(const AnimatorController::State& state) const {
    settle_pose_now();
    state_ = &state;
    time_ = 0;
    // Makes the next advance() leave time_ at 0: with frames of 0.02 s at speed 1, the first shows
    // time 0 and the second 0.02.
    fresh_ = true;
    targets_.clear();
    for (const AnimationTrack& track : state.clip->tracks) {
        Transform* t = track.path.empty() ? &transform() : transform().find(track.path);
        if (!t && bound_->first_warning("path " + state.name + " " + track.path))
            log::warning("animator: " + describe() + ": state '" + state.name + "' of animator controller '" +
                         bound_->path + "' animates '" + track.path +
                         "', which is not a child; track skipped");
        // Added even when null, because apply() pairs targets_[i] with tracks[i]; leaving one out
        // would shift the later tracks onto the wrong parts.
        targets_.emplace_back(t);
    }
}

void Animator::advance(float dt) {
    bind();
    if (!state_) return;
    if (fresh_) fresh_ = false;
    else time_ += dt * speed;
    if (world().render_enabled) {
        settle_pose();  // an earlier frame's (it is written over, but in order)
        apply();
        return;
    }
    // The same state and parts: this pose replaces an owed one in every channel.
    if (owed_) return;
    for (const Ref<Transform>& target : targets_)
        if (Transform* x = target.get()) x->owe_pose(*this);
    owed_ = true;
}

void Animator::settle_pose() {
    if (!owed_) return;
    // The flag and the debts are cleared before apply() writes, so that writing a part does not
    // find this pose still owed.
    owed_ = false;
    for (const Ref<Transform>& target : targets_)
        if (Transform* x = target.get()) x->forget_pose(*this);
    apply();
}

Animator::~Animator() {
    // Normally settled by on_disable; freed without it (the world ending) nothing looks any more.
    for (const Ref<Transform>& target : targets_)
        if (Transform* x = target.get()) x->forget_pose(*this);
}

void Animator::apply() const {
    const AnimationClip& clip = *state_->clip;
    // With a looping clip of 2 s, a time_ of 5 samples the keys at 1.
    const float t = clip.clip_time(time_);
    for (size_t i = 0; i < targets_.size(); ++i) {
        Transform* x = targets_[i].get();
        if (!x) continue;
        const AnimationTrack& track = clip.tracks[i];
        if (!track.position.empty()) x->set_local_position(AnimationClip::sample(track.position, t));
        if (!track.rotation.empty())
            x->set_local_rotation(quat_from_euler(AnimationClip::sample(track.rotation, t)));
        if (!track.scale.empty()) x->set_local_scale(AnimationClip::sample(track.scale, t));
    }
}

void Animator::on_enable() {
    system_ = &world().system<AnimationSystem>();
    system_->animators_.push_back(this);
    bind();
}

void Animator::on_disable() {
    // Leaves the parts in the last pose with no debt. State and time are kept, so enabling again
    // goes on from here unless the controller has changed.
    settle_pose();
    if (system_) std::erase(system_->animators_, this);
    system_ = nullptr;
}

void Animator::fields(FieldList<Animator>& f) {
    f.field("controller", &Animator::controller).field("speed", &Animator::speed);
}

void AnimationSystem::animation_step(float dt) {
    // Inline, what advance() comes to for an animator that already owes its
    // parts the pose of an unchanged state in a run that draws nothing: time.
    const bool drawn = world().render_enabled;
    for (Animator* a : animators_) {
        if (!drawn && a->owed_ && !a->fresh_ && a->controller.get() == a->bound_.get())
            a->time_ += dt * a->speed;
        else a->advance(dt);
    }
}

}  // namespace ff
