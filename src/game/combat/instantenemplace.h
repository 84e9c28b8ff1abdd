#pragma once
// instantenemplace: an enemy placement point. When it first becomes active it
// creates the enemy group chosen for the stored level, at its own place, with
// no rotation and no parent:
//   lvl true:  level 0 a copy of g1, level 1 a copy of g2, later a random
//              element of the pool `enems`
//   lvl false: nothing on level 0, a random element of `enems` from level 1 on
// A point inside a hidden enemy front runs when the front is shown. A pool or
// template that the level needs but the point lacks is logged and nothing is
// created.

#include "engine/core/behaviour.h"
#include "engine/core/template.h"
#include "engine/data/fields.h"
#include "game/game.h"

#include <vector>

namespace game {

class instantenemplace : public Behaviour {
public:
    TemplateRef g1;                  // the group for level 0
    TemplateRef g2;                  // the group for level 1
    std::vector<TemplateRef> enems;  // the pool later levels draw from
    bool lvl = false;                // filled from level 0 on (else from level 1 on, from the pool)

    // The group a point chooses for a level: g1, g2, a pool element, or none.
    const Template* choose(int level) const;

    static void fields(FieldList<instantenemplace>& f);  // defined in the .cpp

protected:
    void start() override;
};

}  // namespace game
