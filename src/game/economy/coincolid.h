#pragma once
// coincolid: the commander's economy. It sits on the commander and turns its
// contacts into coins and payments:
//   - a grey or gold coin touched (trigger entry or solid contact) joins the
//     commander's grey ("grisbug") or gold ("goldbug") stack: the stacks are
//     the purse, one coin one unit of price, the coin paid next the bottom one;
//   - entering a build site ("instantbox") with grey coins, or the
//     soldier-level site ("solidlvl") with gold coins, pays them in: one coin
//     at once, then one every 0.2 s until the commander leaves, the stack runs
//     out or the price is paid (routines coingo and goldcoingo);
//   - inside the fight zone ("fight") the fight button shows;
//   - entering a heal zone ("heal") below full health heals one point per
//     frame up to 300 for the rest of that visit.
// One stop flag (`myexit`) serves the paying of the commander: a routine reads
// it at the start of each step, so a step once begun pays. A new entry ends
// the routine of an earlier visit, so a quick out-and-in never pays faster
// than five coins a second.

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "game/combat/healthctr.h"
#include "game/game.h"

namespace game {

class coincolid : public Behaviour {
public:
    static constexpr float kPayInterval = 0.2f;  // seconds between two paid coins
    static constexpr int kFullHealth = 300;

    Ref<Transform> grisbug;  // the grey stack anchor, a child named "grisbug"
    Ref<Transform> goldbug;  // the gold stack anchor, a child named "goldbug"
    bool startheal = false;  // healing in a heal zone (the health bar shows meanwhile)

    // Paying routines; `g` is the site's object (its trigger and behaviour).
    Routine coingo(Ref<GameObject> g);
    Routine goldcoingo(Ref<GameObject> g);

    bool stopped() const { return myexit; }

    static void fields(FieldList<coincolid>& f);

protected:
    void update() override;
    void on_trigger_enter(Collider& other) override;
    void on_trigger_exit(Collider& other) override;
    void on_collision_enter(Collision& contact) override;

private:
    void pick_up(GameObject& coin, bool through_trigger);
    void show_counts();
    // Takes the bottom coin of `stack` for the site's coin target; false when
    // the stack or the target is gone.
    bool pay_one(Transform& stack, const Ref<Transform>& target);

    void start_paying(Routine routine);

    bool myexit = false;
    RoutineId paying_ = 0;  // the running paying routine, or 0
};

}  // namespace game
