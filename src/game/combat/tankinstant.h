#pragma once
// tankinstant: a tank depot. When it first runs it plays "tent" and joins the
// player's base. It makes one tank in the first frame after it was built
// outside a fight, and one more after each fight, as soon as no flag is being
// taken; the tank drives to the depot's parking point `tr`.

#include "engine/core/behaviour.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "game/game.h"

namespace game {

class tankinstant : public Behaviour {
public:
    TemplateRef tank;      // the player tank
    bool onetime = false;  // this pause's tank is made
    Ref<Transform> tr;     // the parking point

    static void fields(FieldList<tankinstant>& f);  // in the .cpp (engine/data/fields.h)

protected:
    void start() override;
    void update() override;
};

}  // namespace game
