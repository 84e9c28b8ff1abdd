/*
 * Recolours a shared material once at start with a random entry from a list.
 */
#include "game/level/grdcolor.h"

#include "engine/data/reflection.h"

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace game {

void grdcolor::start() {
    if (!mat || c.empty()) {
        // If both are lacking, the warning names just the material.
        log::warning("ground colour: " + describe() + (mat ? " has no colours" : " has no material"));
        return;
    }
    mat->color = c[ff::random().range(0, static_cast<int>(c.size()))];
}

void grdcolor::fields(FieldList<grdcolor>& f) { f.field("mat", &grdcolor::mat).field("c", &grdcolor::c); }

}  // namespace game
