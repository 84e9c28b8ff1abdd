/*
 * Runs the player's tank from its parking point into the fight. update handles parking, facing and
 * death, and calls fight on each frame that a fight is running. fight chooses a group, steers
 * towards it and keeps enem filled, while the startshooting routine fires at whatever enem holds
 * at that moment. startshot links the two, so that fight does not start another routine while one
 * is shooting.
 */
#include "game/combat/tankctr.h"

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/combat/bullettank.h"
#include "game/combat/healthctr.h"
#include "game/combat/player_units.h"
#include "game/combat/units.h"

namespace game {

void tankctr::on_enable() { world().system<PlayerUnits>().join(*this); }
void tankctr::on_disable() { world().system<PlayerUnits>().leave(*this); }

void tankctr::start() {
    hp_ = get_component<healthctr>();
    // Replaces whatever value the healthctr held before the tank first ran.
    if (hp_) hp_->health = kHitPoints;
    agent = get_component<NavMeshAgent>();
    groups_ = &world().system<EnemyGroups>();
}

void tankctr::update() {
    if (flag_being_taken()) {
        world().destroy(game_object());
        return;
    }
    NavMeshAgent* ag = agent.get();
    if (!armyarea) {
        v.y = 0;
        if (ag) {
            ag->set_destination(v);
            if (ag->remaining_distance() < kArrivalDistance && ag->velocity() != glm::vec3(0)) {
                armyarea = true;
                standby = true;
            }
        }
    }
    if (standby) hold_facing(transform(), kFacingForward);
    // Comes after the parking step, so a tank still on its way to v has that destination replaced
    // by the chosen group's position in the same frame.
    if (fight_running()) fight();

    if (hp_ && hp_->health <= 0) die_leaving_effects(game_object());
}

void tankctr::fight() {
    standby = false;
    NavMeshAgent* ag = agent.get();
    choose_enemy_group(*groups_, transform(), {enmzon, a, enemplace}, kStopLow, kStopHigh);
    Transform* place = enemplace.get();
    if (place && !place->game_object().is_being_destroyed()) {
        if (ag) {
            ag->set_destination(place->position());
            ag->stopping_distance = ff::random().range(kStopLow, kStopHigh);
        }
        const int n = place->child_count();
        // Child 0 is no unit, so a group needs two children to offer a target and the draw starts
        // at 1. A living target is kept even if another group is chosen.
        if (n >= 2 && !alive(enem)) enem = place->child(ff::random().range(1, n)).game_object();
    }
    if (alive(enem) && !startshot) start_routine(startshooting());
}

Routine tankctr::startshooting() {
    startshot = true;
    while (alive(enem)) {
        transform().look_at(enem->transform().position());
        if (bullet) {
            const glm::vec3 muzzle = pos ? pos->position() : transform().position();
            GameObject& shell = world().instantiate(*bullet, muzzle, glm::quat(1, 0, 0, 0));
            if (auto* ctr = shell.get_component<bullettank>()) ctr->g = enem;
        }
        // If the target dies during this wait and fight picks another, the loop carries on with
        // the new one, so changing targets does not shorten the 2 s between shells.
        co_await wait_seconds(kFireInterval);
    }
    startshot = false;
}

void tankctr::fields(FieldList<tankctr>& f) {
    f.field("armypos", &tankctr::armypos)
        .field("armyarea", &tankctr::armyarea)
        .field("standby", &tankctr::standby)
        .field("v", &tankctr::v)
        .field("enmzon", &tankctr::enmzon)
        .field("a", &tankctr::a)
        .field("enemplace", &tankctr::enemplace)
        .field("lr", &tankctr::lr)
        .field("enem", &tankctr::enem)
        .field("bullet", &tankctr::bullet)
        .field("startshot", &tankctr::startshot)
        .field("pos", &tankctr::pos);
}

}  // namespace game
