/*
 * Sends each read or write to the gamemanager if one is registered, otherwise to the matching
 * preference key. Getter and setter of a value make the same test at every call, so they meet in
 * the same place as long as the registered gamemanager does not change between them.
 */
#include "game/level/progress.h"

#include "engine/prefs/pref_store.h"
#include "game/level/gamemanager.h"
#include "game/level/progress_keys.h"

#include <limits>

namespace game {

int stored_level() {
    return gamemanager::instance ? gamemanager::instance->getLevel() : prefs().get_int(progress_keys::level);
}

void store_level(int level) {
    if (gamemanager::instance) gamemanager::instance->setLevel(level);
    else prefs().set_int(progress_keys::level, level);
}

int stored_flags() {
    return gamemanager::instance ? gamemanager::instance->getflaglvl()
                                 : prefs().get_int(progress_keys::flaglvl);
}

void store_flags(int flags) {
    if (gamemanager::instance) gamemanager::instance->setflaglvl(flags);
    else prefs().set_int(progress_keys::flaglvl, flags);
}

int stored_soldier_level() {
    return gamemanager::instance ? gamemanager::instance->getsolidlvl()
                                 : prefs().get_int(progress_keys::solidlvl);
}

void store_soldier_level(int level) {
    if (gamemanager::instance) gamemanager::instance->setsolidlvl(level);
    else prefs().set_int(progress_keys::solidlvl, level);
}

// The test comes before the addition because signed overflow is undefined: 4 gives 5, the largest
// int comes back unchanged.
int one_more(int n) { return n < std::numeric_limits<int>::max() ? n + 1 : n; }

}  // namespace game
