#pragma once
// instantbox: a build site, paid with grey coins. Tag "instantbox".
//
// Its price is the whole number its label reads when it first runs; the
// commander's paying routine lowers `numbercointag` and rewrites the label
// coin by coin. When the price is paid (`instantobject` set) the site shows
// what it builds (`gm`, a soldier tent or a tank depot waiting hidden under
// it), puts that at the scene root at the same place in the world, and
// destroys itself. A label that is not a whole number leaves the price at 0:
// the commander ignores the site for the whole scene.

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "engine/ui/text.h"
#include "game/game.h"

#include <optional>
#include <string_view>

namespace game {

class instantbox : public Behaviour {
public:
    Ref<Text> numbertag;         // the price still to pay; its first text is the price
    int numbercointag = 0;       // price still to pay, in grey coins
    Ref<Transform> tagbug;       // where paid coins fly (tagged "tagneeded")
    bool instantobject = false;  // set when the price is paid in full
    Ref<GameObject> gm;          // what the site builds; hidden under it until then

    static void fields(FieldList<instantbox>& f);

protected:
    void start() override;
    void update() override;
};

// A label's text as a price: an optional sign and decimal digits, with
// surrounding spaces allowed; anything else (empty, "12a", "1.5", beyond the
// integer range) is no price.
std::optional<int> parse_price(std::string_view text);

}  // namespace game
