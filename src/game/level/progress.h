#pragma once
// The stored progress as the game's behaviours read and write it: through the
// scene's progress store (gamemanager) when there is one, else straight from
// the preference store, so a scene without one (a test arena) still counts.

#include "game/game.h"

namespace game {

int stored_level();  // "level": the current level from 0
void store_level(int level);
int stored_flags();  // "flaglvl": flags ever taken, over all levels
void store_flags(int flags);
int stored_soldier_level();  // "solidlvl": soldier upgrades bought
void store_soldier_level(int level);

// One more than `n`, held at the largest value a stored count can take: a
// count at its end stays there instead of wrapping round to a negative value.
int one_more(int n);

}  // namespace game
