/*
 * Derives the soldier-level price from the stored level and copies it to the label, if there is
 * one.
 */
#include "game/economy/solidlvlup.h"

#include "engine/data/reflection.h"
#include "engine/prefs/pref_store.h"
#include "game/level/gamemanager.h"
#include "game/level/progress.h"
#include "game/level/progress_keys.h"

#include <string>

namespace game {

void solidlvlup::show_price() {
    // Replaces any price loaded through the fields: stored level 2 gives 2 * 10 + 30 = 50.
    numbercointag = price_for(stored_soldier_level());
    if (numbertag) numbertag->text = std::to_string(numbercointag);
}

void solidlvlup::fields(FieldList<solidlvlup>& f) {
    f.field("numbertag", &solidlvlup::numbertag)
        .field("numbercointag", &solidlvlup::numbercointag)
        .field("tagbug", &solidlvlup::tagbug)
        .field("instantobject", &solidlvlup::instantobject)
        .field("gm", &solidlvlup::gm);
}

}  // namespace game
