#pragma once
// AnimationSystem: the world's animators, advanced in the frame's animation
// step (after the timed routines) by the scaled frame time, in the order
// they were enabled. Animators join when enabled and leave when disabled.

#include "engine/core/system.h"

#include <vector>

namespace ff {

class Animator;

class AnimationSystem : public System {
public:
    using System::System;
    void animation_step(float dt) override;
    const std::vector<Animator*>& animators() const { return animators_; }

private:
    friend class Animator;
    std::vector<Animator*> animators_;
};

}  // namespace ff
