#pragma once
// goldcoin: a gold coin: picked up into the commander's gold stack ("goldbug") and
// paid into the soldier-level site. Tag "goldcoin". It moves by its parent
// (game/economy/coin_flight.h).

#include "engine/data/fields.h"
#include "game/economy/coin_flight.h"

namespace game {

class goldcoin : public CoinItem {
public:
    goldcoin() : CoinItem("goldbug") {}
    static void fields(FieldList<goldcoin>&) {}
};

}  // namespace game
