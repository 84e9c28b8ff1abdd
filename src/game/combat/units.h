#pragma once
// What the units and projectiles of both sides share: the death that leaves
// the effects behind, the player's choice of an enemy group, the homing step
// of every projectile and the lookups the units make each frame.

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/core/transform.h"
#include "engine/physics/collision.h"
#include "engine/physics/layer_mask.h"
#include "game/game.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ff {
class NavMeshAgent;
class Collider;
class PhysicsWorld;
}  // namespace ff

namespace game {

// Radius within which an enemy unit looks for targets, and the range within
// which it fires at the one it picked.
inline constexpr float kEnemyDetectionRadius = 8.5f;
inline constexpr float kEnemyFiringRange = 10.0f;
// Remaining path distance below which a moving unit counts as arrived.
inline constexpr float kArrivalDistance = 0.2f;
// Speed of every projectile, metres per second, and the height it aims at.
inline constexpr float kProjectileSpeed = 25.0f;
inline constexpr float kAimHeight = 1.0f;

// The roots of the enemy groups (objects tagged "enemzone"), gathered once
// per frame for every player unit that asks in that frame (again when one of
// them has been freed since, so no entry ever names a freed object). Whether
// one was is asked of the entries only when the world's list of objects has
// changed since the last ask: an object made goes last, an object freed
// leaves it, so an unchanged length and last object mean neither happened.
class EnemyGroups : public System {
public:
    using System::System;
    struct Group {
        Ref<GameObject> root;
        glm::vec3 position;  // world position this frame
    };
    const std::vector<Group>& groups();

private:
    bool objects_changed();
    std::vector<Group> groups_;
    int64_t frame_ = -1;
    size_t objects_ = 0;        // the length of the world's list at the last ask
    uint64_t last_object_ = 0;  // and the creation number of its last object
};

// A local rotation a unit rests at, beside the rotation a transform keeps
// when given it (normalised), so that the look whether a unit already faces
// so, made every frame, does not normalise it again.
struct Facing {
    explicit Facing(glm::quat q) : turn(q), kept(glm::normalize(q)) {}
    glm::quat turn;
    glm::quat kept;
};

// Local rotations of units at rest: world forward for the player's, −90°
// about the vertical for the enemy's.
inline const Facing kFacingForward{glm::quat{1, 0, 0, 0}};
inline const Facing kFacingMinus90{glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0))};

// Turns a unit to `facing` (local); one already facing so is left untouched,
// so a unit standing still reads as still to everything following its pose.
// (This and the small lookups below are inline: the units ask them every
// frame, and the calls cost more than the answers.)
void turn_to(Transform& unit, const Facing& facing);  // the write, out of line
inline void hold_facing(Transform& unit, const Facing& facing) {
    if (unit.local_rotation() != facing.kept) turn_to(unit, facing);
}

// The fight and flag flags of the level controller; both false without one.
bool fight_running();
bool flag_being_taken();

// True when the object is set and still exists (not asked to go this frame).
inline bool alive(const Ref<GameObject>& object) {
    GameObject* go = object.get();
    return go && !go->is_being_destroyed();
}

// Plays a state on the animator (none: nothing).
inline void play(Animator* animator, std::string_view state) {
    if (animator) animator->play(state);
}

// The death of a unit: shows child 2, hides child 0 (the body), shows child 1,
// detaches child 2 and then child 1 keeping their world positions, and
// destroys the unit at the end of the frame.
void die_leaving_effects(GameObject& unit);

// The player's choice of an enemy group, for soldiers and tanks. The first
// root in the list is the starting choice whatever its children; a later one
// becomes the choice when it is strictly nearer and still has units (two or
// more children); a stopping distance is drawn from [stop_low, stop_high] for
// it. With no group in the scene the choice stays as it was. The caller then
// sends the agent to the choice (within a frame the last destination wins, so
// the better groups met on the way need no destination of their own).
struct GroupChoice {
    std::vector<Ref<GameObject>>& enmzon;
    float& a;
    Ref<Transform>& enemplace;
};
// `groups` is the world's (units keep it from their start, as its lookup by
// type each frame would cost more than the choice).
void choose_enemy_group(EnemyGroups& groups, Transform& self, GroupChoice choice, float stop_low,
                        float stop_high);

// One frame of a homing projectile: it looks at the target and moves towards
// the target's (x, aim height, z) by at most speed × frame time.
void home_on(Transform& projectile, const Transform& target, float dt);

// The hit test of a projectile that has just moved from `from`: its ray
// reaches `ray` metres ahead of where it is now along its forward direction,
// and it is cast from where the projectile was before the move, so a
// projectile that passed into a collider during the move (it moves 0.42 m a
// frame at 60 frames a second, more than its ray is long) hits it instead of
// sitting inside it unseen.
std::optional<RaycastHit> hit_test(PhysicsWorld& physics, Transform& projectile, glm::vec3 from, float ray,
                                   LayerMask layer);

// Shows one child picked uniformly at random and returns it (none without
// children). The other children keep their state.
GameObject* show_random_child(GameObject& projectile);

// Shows child 1 of a shell and leaves it behind where it is (the impact
// effect). An effect that was already showing bursts again.
void leave_impact(GameObject& shell);

// A unit's world position as read the last time it was asked for, read again
// only when the unit or one of its ancestors changed since (the transforms'
// change clock): the value is the one a fresh read gives, without the matrix
// work while the unit stands. One per transform: always ask with the same one.
class KeptPosition {
public:
    glm::vec3 of(const Transform& unit) {
        if (!kept_ || unit.moved_since(read_at_)) {
            at_ = unit.position();  // may write an owed pose first, which moves the clock
            read_at_ = Transform::pose_clock();
            kept_ = true;
        }
        return at_;
    }

private:
    bool kept_ = false;
    uint64_t read_at_ = 0;  // the change clock when it was read
    glm::vec3 at_{0};
};

// Transform::look_at for a unit that looks at its target every frame: a unit
// that has not moved since it last looked at a point of the same bits already
// faces it as a new look would turn it (the turn depends on nothing else), so
// the turn is not worked out and written again.
class KeptLook {
public:
    void at(Transform& unit, glm::vec3 target);

private:
    bool kept_ = false;
    uint64_t turned_at_ = 0;  // the change clock after the last look
    glm::vec3 target_{0};
};

// The enemy's search for a target: when `enem` is empty (or gone), every
// collider of the `lr` layers within 8.5 m of `at`; one of them, picked at
// random, becomes the target. While the target lives the search would find
// nothing to use, so it is not made.
void pick_target_near(PhysicsWorld& physics, glm::vec3 at, LayerMask lr, std::vector<Collider*>& found,
                      Ref<GameObject>& enem);

// Subtracts damage from the hit points of an object, when it has any.
void damage(GameObject& object, int points);

}  // namespace game
