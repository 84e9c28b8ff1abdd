#pragma once
// enemplacectr: the root of an enemy group (tag "enemzone"). Child 0 holds the
// group's standing points and children 1, 2, … are its units; once no unit is
// left (at most one child) the group destroys itself.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "game/game.h"

namespace game {

class enemplacectr : public Behaviour {
public:
    static void fields(FieldList<enemplacectr>&) {}

protected:
    void update() override;
};

}  // namespace game
