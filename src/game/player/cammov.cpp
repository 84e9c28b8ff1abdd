#include "game/player/cammov.h"

#include "engine/data/reflection.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/player/player_controller.h"

#include <algorithm>

namespace game {

// The scene's single commander is looked up when the camera first runs; it
// never comes back within a scene load, so an empty handle means it is gone.
void cammov::start() {
    player_ = world().find_object_of_type<PlayerController>();
    PlayerController* p = player_.get();
    if (!p) {
        log::warning("camera: " + describe() + " finds no PlayerController to follow");
        return;
    }
    v = transform().position() - p->transform().position();
}

void cammov::fixed_update() {
    PlayerController* p = player_.get();
    if (!p) return;
    const glm::vec3 target = p->transform().position() + v;
    const float k = std::clamp(speed * world().time.delta_time(), 0.0f, 1.0f);
    transform().set_position(glm::mix(transform().position(), target, k));
}

void cammov::fields(FieldList<cammov>& f) { f.field("speed", &cammov::speed); }

}  // namespace game
