#pragma once
// The player's units and formation as the spawners see them: every active
// soldier and tank of the player at the scene root (where the tents and
// depots make them), taken once per frame however many tents ask, and the
// scene's one formation slot manager. The units enter and leave the list
// themselves as they become live and stop being so (enabled on an active
// object), so nothing walks the scene to find them.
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
    // Copies this frame's soldiers and tanks into the given lists: those
    // live at the first call in the frame (units made later in the frame
    // count from the next one).
    void fill(std::vector<Ref<armycontroller>>& soldiers, std::vector<Ref<tankctr>>& tanks);
    // The scene's formation slot manager, or none.
    dotmanager* formation();

    // Every live soldier and tank of the player now, wherever it stands, in
    // the order they became live (an entry may read empty once its unit is
    // freed without the usual callbacks).
    const std::vector<Ref<armycontroller>>& live_soldiers() const { return live_soldiers_; }
    const std::vector<Ref<tankctr>>& live_tanks() const { return live_tanks_; }

    // Called by the units as they become live and stop being so.
    void join(armycontroller& soldier);
    void leave(armycontroller& soldier);
    void join(tankctr& tank);
    void leave(tankctr& tank);

private:
    void refresh();
    std::vector<Ref<armycontroller>> live_soldiers_;  // in the order they became live
    std::vector<Ref<tankctr>> live_tanks_;
    std::vector<Ref<armycontroller>> soldiers_;  // this frame's, at the root
    std::vector<Ref<tankctr>> tanks_;
    Ref<dotmanager> formation_;
    int64_t frame_ = -1;
};

// A spawner joins the player's base, keeping its place in the world.
void join_base(Behaviour& spawner);

}  // namespace game
