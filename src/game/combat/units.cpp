/*
 * Steps that units and projectiles take each frame, mostly free functions working on state the
 * caller owns and passes in. A searching unit lets pick_target_near fill its target, then turns to
 * it through KeptLook, which skips a turn that would change nothing. hit_test needs the position
 * saved before home_on moved the projectile. EnemyGroups holds one list of roots for its callers
 * to share.
 */
#include "game/combat/units.h"

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_burst.h"
#include "game/combat/healthctr.h"
#include "game/level/ui_manager.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cstring>

namespace game {

bool EnemyGroups::objects_changed() {
    const std::vector<GameObject*>& all = world().objects();
    const uint64_t last = all.empty() ? 0 : all.back()->creation();
    // The length alone would miss one object freed and one made between two asks: 5 objects stay
    // 5, but the new one is last and brings another creation number.
    if (all.size() == objects_ && last == last_object_) return false;
    objects_ = all.size();
    last_object_ = last;
    return true;
}

const std::vector<EnemyGroups::Group>& EnemyGroups::groups() {
    const int64_t frame = world().time.frame_count();
    // objects_changed() stands first so that its record is renewed on every call; the entries are
    // searched for freed roots only when it reports a change.
    const bool freed = objects_changed() &&
                       std::any_of(groups_.begin(), groups_.end(), [](const Group& g) { return !g.root; });
    if (frame != frame_ || freed) {
        frame_ = frame;
        groups_.clear();
        for (GameObject* root : world().find_all_with_tag("enemzone"))
            groups_.push_back({root, root->transform().position()});
    }
    return groups_;
}

bool fight_running() { return UiManager::instance && UiManager::instance->fight; }
bool flag_being_taken() { return UiManager::instance && UiManager::instance->flagdown; }

void KeptLook::at(Transform& unit, glm::vec3 target) {
    // Compared bit for bit: a zero's sign could turn the unit another way.
    if (kept_ && std::memcmp(&target, &target_, sizeof target) == 0 && !unit.moved_since(turned_at_)) return;
    unit.look_at(target);
    target_ = target;
    // Read after look_at, because the turn itself moves the clock; an earlier reading would make
    // the unit seem moved at the next call.
    turned_at_ = Transform::pose_clock();
    kept_ = true;
}

void turn_to(Transform& unit, const Facing& facing) { unit.set_local_rotation(facing.turn); }

void die_leaving_effects(GameObject& unit) {
    Transform& t = unit.transform();
    const int n = t.child_count();
    if (n > 2) t.child(2).game_object().set_active(true);
    if (n > 0) t.child(0).game_object().set_active(false);
    if (n > 1) t.child(1).game_object().set_active(true);
    // Child 2 goes first: detaching child 1 would move it down to index 1. n still holds the count
    // from before.
    if (n > 2) t.child(2).set_parent(nullptr, true);
    if (n > 1) t.child(1).set_parent(nullptr, true);
    unit.world().destroy(unit);
}

void choose_enemy_group(EnemyGroups& all, Transform& self, GroupChoice choice, float stop_low,
                        float stop_high) {
    const std::vector<EnemyGroups::Group>& groups = all.groups();
    choice.enmzon.resize(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) choice.enmzon[i] = groups[i].root;
    if (groups.empty()) return;
    const glm::vec3 here = self.position();
    choice.a = glm::distance(here, groups[0].position);
    choice.enemplace = groups[0].root->transform();
    for (const EnemyGroups::Group& group : groups) {
        const float d = glm::distance(here, group.position);
        Transform& root = group.root->transform();
        // Distances 12, 9 and 10 with 3, 1 and 2 children choose the third: 9 is nearer but has
        // too few children, and 10 is below 12.
        if (d < choice.a && root.child_count() >= 2) {
            choice.a = d;
            choice.enemplace = root;
            ff::random().range(stop_low, stop_high);  // this group's stopping distance; the caller's wins
        }
    }
}

void home_on(Transform& projectile, const Transform& target, float dt) {
    const glm::vec3 p = target.position();
    projectile.look_at(p);
    const glm::vec3 from = projectile.position();
    const glm::vec3 to{p.x, kAimHeight, p.z};
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    const float step = kProjectileSpeed * dt;
    // At 0.02 s a step is 0.5 m: from 10 m away it covers a twentieth of d, from 0.3 m it lands on
    // the point, so it neither overshoots nor divides by zero.
    projectile.set_position(len <= step || len == 0 ? to : from + d * (step / len));
}

std::optional<RaycastHit> hit_test(PhysicsWorld& physics, Transform& projectile, glm::vec3 from, float ray,
                                   LayerMask layer) {
    const glm::vec3 tip = projectile.position() + projectile.forward() * ray;
    return physics.raycast(from, tip - from, glm::distance(from, tip), layer);
}

GameObject* show_random_child(GameObject& projectile) {
    Transform& t = projectile.transform();
    if (t.child_count() == 0) return nullptr;
    GameObject& chosen = t.child(ff::random().range(0, t.child_count())).game_object();
    chosen.set_active(true);
    return &chosen;
}

void leave_impact(GameObject& shell) {
    Transform& t = shell.transform();
    if (t.child_count() < 2) return;
    GameObject& effect = t.child(1).game_object();
    if (effect.active_self()) {
        for (ParticleBurst* burst : effect.get_components_in_children<ParticleBurst>()) burst->play();
    } else {
        effect.set_active(true);
    }
    effect.transform().set_parent(nullptr, true);
}

void pick_target_near(PhysicsWorld& physics, glm::vec3 at, LayerMask lr, std::vector<Collider*>& found,
                      Ref<GameObject>& enem) {
    if (alive(enem)) return;
    physics.overlap_sphere(at, kEnemyDetectionRadius, lr, found);
    // An empty result leaves enem as it was, possibly naming an object on its way out, so callers
    // must test alive(enem) again.
    if (!found.empty()) enem = found[ff::random().range(0, static_cast<int>(found.size()))]->game_object();
}

void damage(GameObject& object, int points) {
    // There is no floor at 0: 10 points off 5 leave -5, so a death test must be <= 0, not == 0.
    if (auto* hp = object.get_component<healthctr>()) hp->health -= points;
}

}  // namespace game
