/*
 * Requests an enemy group's removal once, when at most one child is left.
 */
#include "game/combat/enemplacectr.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"

namespace game {

void enemplacectr::update() {
    if (transform().child_count() <= 1 && !game_object().destroy_requested()) world().destroy(game_object());
}

}  // namespace game
