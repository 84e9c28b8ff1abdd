/*
 * Takes the anchor's x and z once in start, then lets update change just the target height before
 * easing the anchor towards it.
 */
#include "game/economy/goldbug.h"

#include "engine/data/reflection.h"

#include "engine/core/world.h"
#include "game/economy/coin_flight.h"

namespace game {

void goldbug::start() {
    const glm::vec3 p = transform().local_position();
    v = {p.x, 0, p.z};
}

void goldbug::update() {
    // Without a grey anchor the count is zero and the target is kBaseHeight.
    const int grey = grisbug ? grisbug->child_count() : 0;
    v.y = static_cast<float>(grey) * kStackSpacing + kBaseHeight;
    transform().set_local_position(
        approach(transform().local_position(), v, world().time.delta_time(), kStackRate));
}

void goldbug::fields(FieldList<goldbug>& f) { f.field("grisbug", &goldbug::grisbug); }

}  // namespace game
