/*
 * Flies a soldier's bullet after its target, with one move and one short ray test per frame, until
 * it hits something, loses the target or runs out of time. The target in g has to be set by
 * whoever creates the bullet, before its first update().
 */
#include "game/combat/bulletctr.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/physics/physics_world.h"
#include "game/combat/units.h"

#include <vector>

namespace game {

void bulletctr::start() {
    physics_ = &world().system<PhysicsWorld>();
    GameObject* kept = show_random_child(game_object());
    bg = kept;
    std::vector<GameObject*> others;
    // Gathered first and destroyed afterwards, so that the list of children does not change while
    // it is walked.
    for (Transform* c : transform().children())
        if (&c->game_object() != kept) others.push_back(&c->game_object());
    for (GameObject* o : others) world().destroy(*o);
    glm::vec3 p = transform().position();
    transform().set_position({p.x, kStartHeight, p.z});
}

void bulletctr::update() {
    if (!alive(g) || hited) {
        world().destroy(game_object());
        return;
    }
    const glm::vec3 from = transform().position();
    home_on(transform(), g->transform(), world().time.delta_time());
    const auto hit = hit_test(*physics_, transform(), from, kRayLength, layer);
    hited = hit.has_value();
    if (hit) {
        damage(hit->game_object(), kDamage);
        world().destroy(game_object());
    } else {
        // Asked again in each frame without a hit; the 1 s limit relies on a later request not
        // postponing an earlier one.
        world().destroy(game_object(), kLatestRemoval);
    }
    world().destroy(game_object(), kFinalRemoval);
}

void bulletctr::fields(FieldList<bulletctr>& f) {
    f.field("layer", &bulletctr::layer)
        .field("g", &bulletctr::g)
        .field("hited", &bulletctr::hited)
        .field("enemarmy", &bulletctr::enemarmy);
}

}  // namespace game
