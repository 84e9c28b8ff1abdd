#pragma once
// flagctr: an enemy flag. Its object has a trigger, sits under a parent that
// also holds what guards the flag (so the flag is its parent's only child once
// its front is beaten), and has the visible flag as child 0 (an animator with
// "flaganim" and a mesh renderer that turns the player's colour).
//
// The commander entering the trigger while the flag stands alone takes it,
// once. With L the stored level and c the flags taken in this scene load:
// level 0, L = c, or L > c with c ≥ 7 make it the last flag, which wins the
// level (the scene reloads 6 s later with level + 1); L > c with c < 7 make it
// an intermediate flag, which opens the next front and moves the base up;
// L < c claims it and does nothing more. Every flag taken counts in
// "flaglvl". On level 0 the flag shows the last hint as soon as it stands
// alone.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "game/game.h"

namespace game {

class flagctr : public Behaviour {
public:
    // The level is won at once: logs "win", stores level + 1 and reloads.
    void wingm();

    bool taken() const { return flago; }

    static void fields(FieldList<flagctr>& f);  // defined in the .cpp

protected:
    void update() override;
    void on_trigger_enter(Collider& other) override;

private:
    bool alone() const;
    Routine intermediate();
    Routine final_flag();
    void lower();        // "flaganim" and the sound "flag"
    void paint_green();  // the visible flag takes the player's colour
    void count_flag();   // "flaglvl" + 1 and its label
    bool flago = false;  // taken or claimed; never cleared
};

}  // namespace game
