#pragma once
// griscoin: a grey coin: picked up into the commander's grey stack ("grisbug") and
// paid into build sites. Tag "griscoin". It moves by its parent
// (game/economy/coin_flight.h).

#include "engine/data/fields.h"
#include "game/economy/coin_flight.h"

namespace game {

class griscoin : public CoinItem {
public:
    griscoin() : CoinItem("grisbug") {}
    static void fields(FieldList<griscoin>&) {}
};

}  // namespace game
