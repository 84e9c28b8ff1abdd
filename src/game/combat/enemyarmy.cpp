/*
 * Runs an enemy foot soldier that walks to its standing point and shoots at targets near it.
 * update repeats gopos until armyarea is set, while the search for a target and the shooting go on
 * regardless of the walk. They share enem: update fills it, and the startshooting routine reads it
 * between waits and empties it when the target is out of range. startshot tells update that a
 * routine is under way, so it does not start a second one.
 */
#include "game/combat/enemyarmy.h"

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/combat/bulletctr.h"
#include "game/combat/healthctr.h"
#include "game/combat/units.h"
#include "game/level/sibling_place.h"

namespace game {

void enemyarmy::start() {
    hp_ = get_component<healthctr>();
    physics_ = &world().system<PhysicsWorld>();
    if (hp_) hp_->health = kHitPoints;
    if (Transform* group = transform().parent(); group && group->child_count() > 0) {
        dotm = group->child(0);
        dotnumber = group->child(0).child_count();
    }
    agent = get_component<NavMeshAgent>();
    if (transform().child_count() > 0) body_ = transform().child(0).game_object().get_component<Animator>();
}

void enemyarmy::gopos() {
    play(body_.get(), "run");
    NavMeshAgent* ag = agent.get();
    // Child 0 of the group is the holder, so points trail sibling indices by one: the unit at
    // index 3 takes point 2. A unit with no matching point gets no destination.
    const int point = sibling_place(transform(), place_) - 1;
    if (dotm && point >= 0 && point < dotm->child_count()) {
        const glm::vec3 p = dotm->child(point).position();
        v = {p.x, 0, p.z};
        if (ag) ag->set_destination(v);
    }
    // The velocity test keeps a soldier who is not moving yet from counting as arrived, however
    // short the remaining distance reads.
    if (ag && ag->remaining_distance() < kArrivalDistance && ag->velocity() != glm::vec3(0)) {
        armyarea = true;
        standby = true;
        play(body_.get(), "idle");
        hold_facing(transform(), kFacingMinus90);
    }
}

void enemyarmy::update() {
    if (!armyarea) gopos();
    if (standby && !startshot) hold_facing(transform(), kFacingMinus90);
    if (hp_ && hp_->health <= 0) die_leaving_effects(game_object());

    // While the target lives there is no search, so its centre is not worked
    // out; a unit standing still keeps the centre it had.
    if (!alive(enem)) pick_target_near(*physics_, centre_.of(transform()), lr, near_, enem);
    if (alive(enem) && !startshot) start_routine(startshooting());

    if (startshot) {
        if (alive(enem)) {
            play(body_.get(), "fire");
            look_.at(transform(), enem->transform().position());
        }
    } else if (NavMeshAgent* ag = agent.get(); ag && ag->velocity() == glm::vec3(0)) {
        play(body_.get(), "idle");
    }
}

Routine enemyarmy::startshooting() {
    startshot = true;
    while (alive(enem)) {
        const glm::vec3 here = transform().position();
        if (glm::distance(here, enem->transform().position()) <= kEnemyFiringRange) {
            if (bullet) {
                GameObject& b = world().instantiate(*bullet, here, glm::quat(1, 0, 0, 0));
                if (auto* ctr = b.get_component<bulletctr>()) ctr->g = enem;
            }
        } else {
            enem.reset();
        }
        // A dropped target is followed by this wait too. If update picks another meanwhile, the
        // same loop goes on with it and the firing gap still holds; otherwise the loop ends and
        // startshot is cleared.
        co_await wait_seconds(ff::random().range(kFireLow, kFireHigh));
    }
    startshot = false;
}

void enemyarmy::fields(FieldList<enemyarmy>& f) {
    f.field("dotm", &enemyarmy::dotm)
        .field("dotnumber", &enemyarmy::dotnumber)
        .field("armyarea", &enemyarmy::armyarea)
        .field("standby", &enemyarmy::standby)
        .field("startshot", &enemyarmy::startshot)
        .field("health", &enemyarmy::health)
        .field("enem", &enemyarmy::enem)
        .field("bullet", &enemyarmy::bullet)
        .field("lr", &enemyarmy::lr);
}

}  // namespace game
