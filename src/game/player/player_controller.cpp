/*
 * Steers the commander in two halves that meet in the flag `move`: update reads the stick each
 * frame, turns and animates the commander and sets the flag, and fixed_update acts on it by
 * setting the body's velocity. The hit points read in update drive both the health bar and the
 * single death report. Handles to the animator, hit points and purse are kept between frames.
 */
#include "game/player/player_controller.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/application.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "game/combat/healthctr.h"
#include "game/economy/coincolid.h"
#include "game/level/placement.h"
#include "game/level/ui_manager.h"

#include <algorithm>
#include <cmath>

namespace game {

void PlayerController::start() {
    if (auto* hp = get_component<healthctr>()) hp->health = kFullHealth;
    world().system<ff::platform::Application>().target_frame_rate = 60;
    animator_ = game_object().get_component_in_children<Animator>();
}

glm::vec2 PlayerController::stick() const {
    return joystick ? joystick->value() : world().system<Input>().joystick();
}

void PlayerController::update() {
    const glm::vec2 s = stick();
    Animator* animator = animator_.get();
    if (s.x != 0 || s.y != 0) {
        move = true;
        // With x as the first argument the angle counts from +z: a stick at (1, 0) gives 90
        // degrees, (0, -1) gives 180.
        const float yaw = glm::degrees(std::atan2(s.x, s.y));  // forward (sin yaw, 0, cos yaw)
        transform().set_euler_angles({0, yaw, 0});
        if (animator) animator->play("run");
    } else {
        move = false;
        if (animator) animator->play("idle");
    }

    healthctr* hp = hp_.get();
    if (!hp) hp_ = hp = get_component<healthctr>();
    // Without a healthctr the commander counts as unhurt, so no death is reported.
    const int health = hp ? hp->health : kFullHealth;
    if (health <= 0 && !die) {
        show_placement("nat1");
        // Stays set, because health can remain at or below 0 on later frames and each losegm call
        // would ask for another reload.
        die = true;
        if (UiManager::instance) UiManager::instance->losegm();
    }
    show_health_bar(health);
}

void PlayerController::show_health_bar(int health) {
    if (!heal) return;
    coincolid* economy = economy_.get();
    if (!economy) economy_ = economy = get_component<coincolid>();
    // Healing shows the bar whoever is near, so the search then looks on no layer (it
    // still brings the physics poses up to date, as it always does at this point).
    const bool healing = economy && economy->startheal;
    const LayerMask layers = healing ? LayerMask::none() : lr;
    world().system<PhysicsWorld>().overlap_sphere(transform().position(), kHealthBarRadius, layers, near_);
    const bool show = healing || !near_.empty();
    heal->set_active(show);
    // The cast keeps the fraction: 225 of 300 fills 0.75, where integer division would give 0.
    if (show && imgheal)
        imgheal->fill_amount = std::clamp(static_cast<float>(health) / kFullHealth, 0.0f, 1.0f);
}

void PlayerController::fixed_update() {
    glm::vec3 p = transform().position();
    // Neither limit may be negative, since std::clamp needs its lower bound no higher than its
    // upper one.
    p.x = std::clamp(p.x, -maxX, maxX);
    p.z = std::clamp(p.z, -maxZ, maxZ);
    transform().set_position(p);
    if (move) Move();
    else if (thisRigidbody) thisRigidbody->velocity = glm::vec3(0);
}

void PlayerController::Move() {
    if (!thisRigidbody) return;
    const glm::vec2 s = stick();
    // The vertical speed is overwritten with 0 as well, so none gathered between steps is kept.
    thisRigidbody->velocity = glm::vec3(s.x, 0, s.y) * (moveSpeed * world().time.delta_time());
}

void PlayerController::fields(FieldList<PlayerController>& f) {
    f.field("thisRigidbody", &PlayerController::thisRigidbody)
        .field("joystick", &PlayerController::joystick)
        .field("moveSpeed", &PlayerController::moveSpeed)
        .field("maxX", &PlayerController::maxX)
        .field("maxZ", &PlayerController::maxZ)
        .field("lr", &PlayerController::lr)
        .field("heal", &PlayerController::heal)
        .field("imgheal", &PlayerController::imgheal);
}

}  // namespace game
