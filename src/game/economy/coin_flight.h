#pragma once
// How a coin moves, decided each frame by its parent:
//   - under its own kind's stack anchor on the commander ("grisbug" for grey,
//     "goldbug" for gold): it slides to its slot, index × 0.1 above the anchor;
//   - under a site's coin target (tagged "tagneeded"): it flies into the
//     target and is destroyed once within 0.1 of it;
//   - anywhere else (lying on the field, under the other kind's anchor): still.
// The coins hold no value; their place in the tree is what they are worth.

#include "engine/core/behaviour.h"
#include "game/game.h"

#include <cstddef>
#include <glm/glm.hpp>
#include <string_view>

namespace game {

inline constexpr float kStackSpacing = 0.1f;  // local height between stacked coins
inline constexpr float kStackRate = 5.0f;     // approach rate into a stack slot
inline constexpr float kFlightRate = 15.0f;   // approach rate into a site's target
inline constexpr float kArrival = 0.1f;       // a flying coin this close to its target is gone

// Moves `current` the fraction dt × rate (clamped to 0..1) of the way to `target`.
glm::vec3 approach(glm::vec3 current, glm::vec3 target, float dt, float rate);

// The behaviour of both coin kinds; `anchor` names the kind's stack anchor.
class CoinItem : public Behaviour {
protected:
    explicit CoinItem(std::string_view anchor) : anchor_(anchor) {}
    void start() override { v_ = glm::vec3(0); }
    void update() override;

private:
    std::string_view anchor_;
    glm::vec3 v_{0};   // target local position under the parent
    size_t slot_ = 0;  // its place in the stack the last time (sibling_place)
};

}  // namespace game
