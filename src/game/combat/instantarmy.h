#pragma once
// instantarmy: a soldier tent. When it first runs it joins the player's base
// (so it advances with it) and plays "tent"; on the first level the first
// tent moves the tutorial on to its next hint.
//
// Each frame, while a formation slot is free, no fight runs and no flag is
// being taken, its countdown runs: the first soldier after `mytime` (1 s),
// then one every 2.5 s, each given the next slot of the one formation. All
// tents share that counter, so together they make at most `dotlvl` soldiers
// per pause. During a fight the counter is held at 0, so the next pause fills
// the formation from slot 0 again. Once the player has no soldier and no tank
// left, the tent ends the fight.

#include "engine/core/behaviour.h"
#include "engine/core/template.h"
#include "engine/data/fields.h"
#include "game/game.h"

#include <vector>

namespace game {

class armycontroller;
class PlayerUnits;
class tankctr;

class instantarmy : public Behaviour {
public:
    TemplateRef army;                          // the player soldier
    float mytime = 1;                          // seconds to the next soldier
    std::vector<Ref<armycontroller>> armyctr;  // the player's soldiers, this frame
    std::vector<Ref<tankctr>> tanks;           // the player's tanks, this frame

    static void fields(FieldList<instantarmy>& f);

protected:
    void start() override;
    void update() override;

private:
    Ref<GameObject> g;              // the soldier made last
    PlayerUnits* units_ = nullptr;  // the world's, from the start on
};

}  // namespace game
