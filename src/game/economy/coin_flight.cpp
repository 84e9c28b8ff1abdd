#include "game/economy/coin_flight.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/level/sibling_place.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace game {

namespace {
using namespace std::string_view_literals;
const glm::quat kStackedTurn = quat_from_euler({0, -90, 0});  // lying in the stack
const glm::quat kFlyingTurn = quat_from_euler({-90, 0, 0});   // upright on its way to a site
// The stacked turn as a transform keeps it (normalised on the way in).
const glm::quat kStackedKept = glm::normalize(kStackedTurn);
}  // namespace

glm::vec3 approach(glm::vec3 current, glm::vec3 target, float dt, float rate) {
    const float t = std::clamp(dt * rate, 0.0f, 1.0f);
    return current + (target - current) * t;
}

// Inline into update: most frames of most coins end here.
[[gnu::always_inline]] inline bool CoinItem::at_rest(const Transform& at, const Transform& parent,
                                                     float dt) const {
    if (&parent != rest_.parent || GameObject::names_changed() != rest_.names ||
        !at.unchanged_since(rest_.clock) || std::memcmp(&dt, &rest_.dt, sizeof dt) != 0)
        return false;
    if (!rest_.stacked) return true;
    const std::vector<Transform*>& row = parent.children();
    return slot_ < row.size() && row[slot_] == &at;
}

void CoinItem::update() {
    Transform& at = transform();
    const Transform* parent = at.parent();
    if (!parent) return;
    const float dt = at.game_object().world().time.delta_time();
    if (!at_rest(at, *parent, dt)) move(at, *parent, dt);
}

void CoinItem::move(Transform& at, const Transform& parent, float dt) {
    glm::vec3& v = v_;
    const GameObject& holder = parent.game_object();
    const bool stacked = holder.name() == anchor_;
    bool moved = false;
    if (stacked) {
        v.y = static_cast<float>(sibling_place(at, slot_)) * kStackSpacing;
        const glm::vec3 here = at.local_position();
        const glm::vec3 next = approach(here, v, dt, kStackRate);
        // A coin settled in its slot is left untouched: whatever follows its
        // pose (physics, drawing) then sees it as still.
        if (next != here || at.local_rotation() != kStackedKept) {
            at.set_local_position(next);
            // The write would keep the very bits it holds when they are the kept turn's.
            const glm::quat held = at.local_rotation();
            if (std::memcmp(&held, &kStackedKept, sizeof held) != 0) at.set_local_rotation(kStackedTurn);
            moved = true;
        }
    }
    if (std::string_view(holder.tag()) == "tagneeded"sv) {
        moved = true;  // it flies every frame until it is gone
        v = glm::vec3(0);
        const glm::vec3 p = approach(at.local_position(), v, dt, kFlightRate);
        at.set_local_position(p);
        at.set_local_rotation(kFlyingTurn);
        if (glm::length(p) <= kArrival) world().destroy(game_object());
    }
    rest_ = moved ? Rest{} : Rest{&parent, GameObject::names_changed(), Transform::pose_clock(), dt, stacked};
}

}  // namespace game
