#include "game/combat/dotmanager.h"

#include "engine/core/game_object.h"
#include "engine/data/reflection.h"
#include "game/economy/solidlvlup.h"
#include "game/level/progress.h"

#include <algorithm>

namespace game {

int dotmanager::slots_for_level(int soldier_level) {
    // A stored level is outside data: a negative one counts as 0 and a huge
    // one cannot overflow the doubling.
    const int level = std::clamp(soldier_level, 0, kMaxSlots);
    return std::min(2 * level + 8, kMaxSlots);
}

void dotmanager::editdot() {
    dotlvl = slots_for_level(stored_soldier_level());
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
