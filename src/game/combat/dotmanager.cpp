#include "game/combat/dotmanager.h"

#include "engine/core/game_object.h"
#include "engine/prefs/pref_store.h"
#include "game/level/gamemanager.h"
#include "game/level/progress_keys.h"

#include <algorithm>

namespace game {

int dotmanager::slots_for_level(int soldier_level) {
    // A stored level is outside data: a negative one counts as 0 and a huge
    // one cannot overflow the doubling.
    const int level = std::clamp(soldier_level, 0, kMaxSlots);
    return std::min(2 * level + 8, kMaxSlots);
}

void dotmanager::editdot() {
    const int level = gamemanager::instance ? gamemanager::instance->getsolidlvl()
                                            : prefs().get_int(progress_keys::solidlvl);
    dotlvl = slots_for_level(level);
    Transform& slots = transform();
    const int shown = std::min(dotlvl, slots.child_count());
    for (int i = 0; i < shown; ++i) slots.child(i).game_object().set_active(true);
}

void dotmanager::fields(FieldList<dotmanager>& f) {
    f.field("getlvlarmy", &dotmanager::getlvlarmy)
        .field("dotlvl", &dotmanager::dotlvl)
        .field("dotvide", &dotmanager::dotvide)
        .method("editdot", &dotmanager::editdot);
}

}  // namespace game
