#pragma once
// dotmanager: the player's formation, the standing points where player
// soldiers wait between fights.
//
// Slot i is child i of the manager's object; the soldier whose `armypos` is i
// walks to that child's world position. The stored soldier level decides how
// many slots are open: 2 × level + 8, at most 40. Opening a slot shows its
// child; nothing hides one again. One manager exists per scene and callers
// find it by type. The soldier tents hand out slot indices from `dotvide`.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "game/game.h"

namespace game {

class dotmanager : public Behaviour {
public:
    static constexpr int kMaxSlots = 40;

    int getlvlarmy = 0;  // kept in the layout; nothing reads it
    int dotlvl = 0;      // open slots: min(2 × soldier level + 8, 40)
    int dotvide = 0;     // next slot to hand out (written by the soldier tents)

    // Open slots for a soldier level.
    static int slots_for_level(int soldier_level);

    // Recomputes `dotlvl` from the stored soldier level and shows the first
    // `dotlvl` slots. A manager with fewer children shows what it has.
    void editdot();

    static void fields(FieldList<dotmanager>& f);

protected:
    void start() override { editdot(); }
};

}  // namespace game
