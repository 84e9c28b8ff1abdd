#pragma once
// destroymyobj: removes its own object 2 s after it first runs.
//
// Death and impact effects carry it. An effect that waits hidden inside a
// unit or a shell first runs when it is shown, so it goes 2 s after the death
// or the impact that showed it.

#include "engine/core/behaviour.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"
#include "game/game.h"

namespace game {

class destroymyobj : public Behaviour {
public:
    static constexpr float kLifetime = 2.0f;  // seconds of game time

    static void fields(FieldList<destroymyobj>&) {}

protected:
    void start() override { world().destroy(game_object(), kLifetime); }
};

}  // namespace game
