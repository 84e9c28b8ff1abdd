#pragma once
// solidlvlup: the soldier-level site, paid with gold coins. Tag "solidlvl".
//
// It never goes away. Its price is 10 × soldier level + 30 (the stored
// "solidlvl"), shown on a 3D label; each completed purchase (carried out by
// the commander's paying routine) stores the next level, opens two more
// formation slots and asks the next price, 10 more.

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "engine/render/text_mesh.h"
#include "game/game.h"

namespace game {

class solidlvlup : public Behaviour {
public:
    Ref<TextMesh> numbertag;     // the price still to pay
    int numbercointag = 0;       // price still to pay, in gold coins
    Ref<Transform> tagbug;       // where paid coins fly (tagged "tagneeded")
    bool instantobject = false;  // set at each completed purchase; the site ignores it
    Ref<GameObject> gm;          // not used by this site

    // The price of the next soldier level after `soldier_level` levels bought.
    static int price_for(int soldier_level) { return soldier_level * 10 + 30; }
    // Sets the price for the stored soldier level and writes it on the label.
    void show_price();

    static void fields(FieldList<solidlvlup>& f);

protected:
    void start() override { show_price(); }
};

}  // namespace game
