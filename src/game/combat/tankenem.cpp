#include "game/combat/tankenem.h"

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/combat/bullettankenem.h"
#include "game/combat/healthctr.h"
#include "game/combat/units.h"

namespace game {

void tankenem::start() {
    hp_ = get_component<healthctr>();
    physics_ = &world().system<PhysicsWorld>();
    if (hp_) hp_->health = kHitPoints;
}

void tankenem::update() {
    if (standby && !startshot) hold_facing(transform(), kFacingMinus90);
    if (hp_ && hp_->health <= 0) die_leaving_effects(game_object());

    // While the target lives there is no search, so its centre is not worked
    // out; a unit standing still keeps the centre it had.
    if (!alive(enem)) pick_target_near(*physics_, centre_.of(transform()), lr, near_, enem);
    // A failure in the two steps below ends this frame's steps for the tank,
    // exactly as it would without a guard; the engine logs it once.
    if (alive(enem) && !startshot) start_routine(startshooting());
    if (startshot && alive(enem)) look_.at(transform(), enem->transform().position());
}

Routine tankenem::startshooting() {
    startshot = true;
    while (alive(enem)) {
        const glm::vec3 here = transform().position();
        if (glm::distance(here, enem->transform().position()) <= kEnemyFiringRange) {
            if (bullet) {
                GameObject& shell = world().instantiate(*bullet, here, glm::quat(1, 0, 0, 0));
                if (auto* ctr = shell.get_component<bullettankenem>()) ctr->g = enem;
            }
        } else {
            enem.reset();
        }
        co_await wait_seconds(kFireInterval);
    }
    startshot = false;
}

void tankenem::fields(FieldList<tankenem>& f) {
    f.field("standby", &tankenem::standby)
        .field("startshot", &tankenem::startshot)
        .field("enem", &tankenem::enem)
        .field("bullet", &tankenem::bullet)
        .field("lr", &tankenem::lr);
}

}  // namespace game
