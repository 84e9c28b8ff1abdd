#pragma once
// healthctr: the hit points of a soldier, a tank or the commander.
//
// The owner sets the start value when it first runs, projectiles subtract
// from it, the heal zone adds to the commander's, and each owner tests it
// every frame and dies at 0 or less. It may go below 0; the holder itself
// does nothing.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "game/game.h"

namespace game {

class healthctr : public Behaviour {
public:
    int health = 0;

    static void fields(FieldList<healthctr>& f);  // defined in the .cpp
};

}  // namespace game
