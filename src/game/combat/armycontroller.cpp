/*
 * Drives one foot soldier from its tent to its slot and through the fight, with the phase held in
 * the flags armyarea, standby and startshot. Each update() checks for a flag being taken, then
 * walks, holds its facing or fights, and looks at the hit points last. Shooting runs as a routine
 * beside update(): fight() picks the target in enem, and the routine aims at it and hands it to
 * each bullet. Enabling and disabling keep the soldier's entry in PlayerUnits, from which the bot
 * counts soldiers.
 */
#include "game/combat/armycontroller.h"

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/combat/bulletctr.h"
#include "game/combat/dotmanager.h"
#include "game/combat/healthctr.h"
#include "game/combat/player_units.h"
#include "game/combat/units.h"
#include "game/level/sound_manager.h"

namespace game {

void armycontroller::on_enable() { world().system<PlayerUnits>().join(*this); }
void armycontroller::on_disable() { world().system<PlayerUnits>().leave(*this); }

void armycontroller::start() {
    hp_ = get_component<healthctr>();
    // Replaces whatever hit points the template carried.
    if (hp_) hp_->health = kHitPoints;
    dotm = world().find_object_of_type<dotmanager>();
    agent = get_component<NavMeshAgent>();
    groups_ = &world().system<EnemyGroups>();
    if (transform().child_count() > 0) body_ = transform().child(0).game_object().get_component<Animator>();
    if (SoundManager::instance) SoundManager::instance->Play("solid");
}

void armycontroller::update() {
    // Comes first and returns, so the soldier neither moves nor fires in this frame and goes
    // without the effects of a death.
    if (flag_being_taken()) {
        world().destroy(game_object());
        return;
    }
    // fight() sets armyarea too, so a soldier drawn into a fight on its way is not sent back to
    // its slot while the flag stays set.
    if (!armyarea) walk_to_slot();
    if (standby) hold_facing(transform(), kFacingForward);
    if (fight_running()) fight();

    if (hp_ && hp_->health <= 0) die_leaving_effects(game_object());
}

void armycontroller::walk_to_slot() {
    play(body_.get(), "run");
    NavMeshAgent* ag = agent.get();
    // A slot index outside the formation's children sets no new destination.
    if (dotm && armypos >= 0 && armypos < dotm->transform().child_count()) {
        const glm::vec3 p = dotm->transform().child(armypos).position();
        v = {p.x, 0, p.z};
        if (ag) ag->set_destination(v);
    }
    // The velocity test keeps an agent that has not set off yet from counting as arrived, however
    // small its remaining distance.
    if (ag && ag->remaining_distance() < kArrivalDistance && ag->velocity() != glm::vec3(0)) {
        armyarea = true;
        standby = true;
        play(body_.get(), "idle");
    }
}

void armycontroller::fight() {
    armyarea = true;
    standby = false;
    NavMeshAgent* ag = agent.get();
    choose_enemy_group(*groups_, transform(), {enmzon, a, enemplace}, kStopLow, kStopHigh);

    Transform* place = enemplace.get();
    if (!place || place->game_object().is_being_destroyed()) {
        play(body_.get(), "idle");
    } else {
        if (ag) {
            ag->set_destination(place->position());
            // Drawn anew each frame, so the halting distance varies between 4 and 6 m during the
            // approach.
            ag->stopping_distance = ff::random().range(kStopLow, kStopHigh);
        }
        const int n = place->child_count();
        // With n = 3 the candidates are children 1 and 2; child 0 is never drawn, hence the need
        // for at least two. A living target is kept, so the soldier does not switch between units.
        if (n >= 2 && glm::distance(transform().position(), place->position()) <= kTargetRadius &&
            !alive(enem))
            enem = place->child(ff::random().range(1, n)).game_object();
    }

    // startshot keeps a second routine from starting while one is firing.
    if (alive(enem) && !startshot) start_routine(startshooting());

    if (startshot) {
        const glm::vec3 vel = ag ? ag->velocity() : glm::vec3(0);
        play(body_.get(), vel.x < 1 && vel.z < 1 ? "fire" : "firerun");
    } else if (enemplace) {
        play(body_.get(), "firerun");
    }
}

Routine armycontroller::startshooting() {
    startshot = true;
    // Tested again only after each wait: if fight() has picked a new target by then, the same
    // routine goes on with it and startshot stays set.
    while (alive(enem)) {
        transform().look_at(enem->transform().position());
        if (bullet) {
            GameObject& b = world().instantiate(*bullet, transform().position(), glm::quat(1, 0, 0, 0));
            // The target must be set before the bullet's first update(), which destroys a bullet
            // without a living target.
            if (auto* ctr = b.get_component<bulletctr>()) ctr->g = enem;
        }
        co_await wait_seconds(ff::random().range(kFireLow, kFireHigh));
    }
    startshot = false;
}

void armycontroller::fields(FieldList<armycontroller>& f) {
    f.field("dotm", &armycontroller::dotm)
        .field("armypos", &armycontroller::armypos)
        .field("armyarea", &armycontroller::armyarea)
        .field("standby", &armycontroller::standby)
        .field("enmzon", &armycontroller::enmzon)
        .field("a", &armycontroller::a)
        .field("enemplace", &armycontroller::enemplace)
        .field("lr", &armycontroller::lr)
        .field("enem", &armycontroller::enem)
        .field("bullet", &armycontroller::bullet)
        .field("startshot", &armycontroller::startshot);
}

}  // namespace game
