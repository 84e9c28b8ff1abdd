/*
 * Flies the player's tank shell at its target until the ray test sets hited, then spreads the
 * damage over the target's whole group; start must run first to supply physics_.
 */
#include "game/combat/bullettank.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/physics/physics_world.h"
#include "game/combat/units.h"

namespace game {

void bullettank::start() {
    physics_ = &world().system<PhysicsWorld>();
    show_random_child(game_object());
    glm::vec3 p = transform().position();
    transform().set_position({p.x, kStartHeight, p.z});
}

void bullettank::update() {
    if (alive(g) && !hited) {
        // Taken before home_on moves the shell, so the ray test knows where this frame's step
        // began.
        const glm::vec3 from = transform().position();
        home_on(transform(), g->transform(), world().time.delta_time());
        hited = hit_test(*physics_, transform(), from, kRayLength, layer).has_value();
        if (hited) {
            // The loop below skips child 0: with four children, children 1 to 3 lose 6 each. A
            // target without a parent costs nobody any points.
            if (Transform* group = g->transform().parent()) {
                for (int i = 1; i < group->child_count(); ++i) damage(group->child(i).game_object(), kDamage);
            }
            leave_impact(game_object());
            world().destroy(game_object());
        } else {
            world().destroy(game_object(), kLatestRemoval);
        }
    }
    world().destroy(game_object(), kFinalRemoval);
}

void bullettank::fields(FieldList<bullettank>& f) {
    f.field("layer", &bullettank::layer)
        .field("g", &bullettank::g)
        .field("hited", &bullettank::hited)
        .field("enemarmy", &bullettank::enemarmy);
}

}  // namespace game
