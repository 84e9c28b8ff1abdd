#pragma once
// The player's units and formation as the spawners see them: every active
// soldier and tank of the player, gathered at most once per frame however
// many tents ask, and the scene's one formation slot manager. The units are
// looked for among the scene's root objects, where the tents and depots
// make them.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/system.h"
#include "game/game.h"

#include <cstdint>
#include <vector>

namespace game {

class armycontroller;
class tankctr;
class dotmanager;

class PlayerUnits : public System {
public:
    using System::System;
    // Copies this frame's soldiers and tanks into the given lists.
    void fill(std::vector<Ref<armycontroller>>& soldiers, std::vector<Ref<tankctr>>& tanks);
    // The scene's formation slot manager, or none.
    dotmanager* formation();

private:
    void refresh();
    std::vector<armycontroller*> soldiers_;
    std::vector<tankctr*> tanks_;
    Ref<dotmanager> formation_;
    int64_t frame_ = -1;
};

// A spawner joins the player's base, keeping its place in the world.
void join_base(Behaviour& spawner);

}  // namespace game
