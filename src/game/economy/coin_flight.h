#pragma once
// How a coin moves, decided each frame by its parent:
//   - under its own kind's stack anchor on the commander ("grisbug" for grey,
//     "goldbug" for gold): it slides to its slot, index × 0.1 above the anchor;
//   - under a site's coin target (tagged "tagneeded"): it flies into the
//     target and is destroyed once within 0.1 of it;
//   - anywhere else (lying on the field, under the other kind's anchor): still.
// The coins hold no value; their place in the tree is what they are worth.
//
// A coin that moved nothing in a frame (settled in its slot, or still) keeps
// what that frame read: while its parent, every name and tag, its own local
// values, its place in the stack and the frame time stay as they were, the
// next frame would move nothing either, and is not worked out.

#include "engine/core/behaviour.h"
#include "game/game.h"

#include <cstddef>
#include <cstdint>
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
    // True when the frame would find everything as the last one that moved
    // nothing found it, so that it would move nothing again.
    bool at_rest(const Transform& at, const Transform& parent, float dt) const;
    // The frame's work otherwise (kept out of update, so that the frames at rest stay short).
    [[gnu::noinline]] void move(Transform& at, const Transform& parent, float dt);

    std::string_view anchor_;
    glm::vec3 v_{0};   // target local position under the parent
    size_t slot_ = 0;  // its place in the stack the last time (sibling_place)
    // What the last frame that moved nothing read: the parent, the count of
    // name and tag changes, the change clock, the frame time and whether the
    // coin was in its stack (then its place there counts too).
    struct Rest {
        const Transform* parent = nullptr;  // none: no such frame yet
        uint64_t names = 0;
        uint64_t clock = 0;
        float dt = 0;
        bool stacked = false;
    } rest_;
};

}  // namespace game
