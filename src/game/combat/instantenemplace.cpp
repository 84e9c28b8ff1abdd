/*
 * Creates one enemy group at a placement point, with start finding the level and choose mapping it
 * to a template or to none.
 */
#include "game/combat/instantenemplace.h"

#include "engine/data/reflection.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/level/gamemanager.h"
#include "game/level/progress_keys.h"

#include <string>

namespace game {

const Template* instantenemplace::choose(int level) const {
    if (lvl && level == 0) return g1.get();
    if (lvl && level == 1) return g2.get();
    // Points with lvl false stay empty up to level 0. With lvl true a negative level passes both
    // tests above and draws from the pool.
    if (!lvl && level <= 0) return nullptr;
    if (enems.empty()) return nullptr;
    return enems[ff::random().range(0, static_cast<int>(enems.size()))].get();
}

void instantenemplace::start() {
    const int level =
        gamemanager::instance ? gamemanager::instance->getLevel() : prefs().get_int(progress_keys::level);
    const Template* group = choose(level);
    if (!group) {
        // Tells an intended empty point from a missing template: lvl false on level 0 stays
        // silent, while lvl false on level 3 with an empty pool is logged.
        const bool wanted = lvl || level > 0;
        if (wanted)
            log::warning("enemy placement: " + describe() + " has no group for level " +
                         std::to_string(level));
        return;
    }
    world().instantiate(*group, transform().position(), glm::quat(1, 0, 0, 0));
}

void instantenemplace::fields(FieldList<instantenemplace>& f) {
    f.field("g1", &instantenemplace::g1)
        .field("g2", &instantenemplace::g2)
        .field("enems", &instantenemplace::enems)
        .field("lvl", &instantenemplace::lvl);
}

}  // namespace game
