/*
 * Flies the enemy tank's shell at one target and, on impact, damages what an overlap sphere finds
 * around the shell instead of going through the target's group.
 */
#include "game/combat/bullettankenem.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/combat/units.h"

namespace game {

void bullettankenem::start() {
    physics_ = &world().system<PhysicsWorld>();
    show_random_child(game_object());
    glm::vec3 p = transform().position();
    transform().set_position({p.x, kStartHeight, p.z});
}

void bullettankenem::update() {
    // Testing hited here keeps a shell that is updated again after its impact from dealing damage
    // twice; the return also keeps a missing g from being dereferenced below.
    if (!alive(g) || hited) {
        world().destroy(game_object());
        return;
    }
    const glm::vec3 from = transform().position();
    home_on(transform(), g->transform(), world().time.delta_time());
    hited = hit_test(*physics_, transform(), from, kRayLength, layer).has_value();
    if (hited) {
        physics_->overlap_sphere(transform().position(), kSplashRadius, layer, found_);
        // Four colliders in found_ give three hits of 5; one or none gives no damage.
        for (size_t i = 1; i < found_.size(); ++i) damage(found_[i]->game_object(), kDamage);
        leave_impact(game_object());
        world().destroy(game_object());
    }
    world().destroy(game_object(), kLatestRemoval);
}

void bullettankenem::fields(FieldList<bullettankenem>& f) {
    f.field("layer", &bullettankenem::layer)
        .field("g", &bullettankenem::g)
        .field("hited", &bullettankenem::hited)
        .field("enemarmy", &bullettankenem::enemarmy);
}

}  // namespace game
