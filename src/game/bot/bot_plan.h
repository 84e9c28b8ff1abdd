#pragma once
// The bot's choices: from one look at the field (FieldView) and what it
// remembers, where to walk and whether to press the fight button.
//
// In order of precedence:
//   - while a flag's routine or the pause after a flag runs: stand still;
//   - hurt (below 150 of 300): walk into the heal zone and stay until nearly
//     full (295);
//   - the flag of the front stands alone and no enemy unit is left near it
//     (or a minute has passed since it stood alone): walk into it;
//   - carrying grey coins and enough for a build site (or nothing left to
//     pick up): pay the cheapest site, the nearest of equals; the same with
//     gold coins and the soldier-level site;
//   - pick up the nearest coin that is still of use (grey while the sites ask
//     more than is carried, gold while the soldier-level site stands);
//   - otherwise walk into the fight zone; outside a fight, press the fight
//     button once soldiers stand and the formation is full (or the tents have
//     made none for a while).
// Coins and sites that lie within reach of enemy fire, or whose way leads
// past it, are left alone until that enemy is gone.
//
// A zone pays, heals and shows the fight button only when entered. When the
// commander has stood in one for a second without anything happening (a
// soldier level bought with coins left over, coins picked up inside a site,
// health that fell while inside the heal zone), it steps out and walks in
// again.

#include "game/bot/field_view.h"

#include <glm/glm.hpp>

namespace game {

struct BotPlan {
    enum class Goal { Stand, Heal, Flag, Site, SoldierLevel, Coin, FightZone, StepOut };
    Goal goal = Goal::Stand;
    glm::vec3 target{0};
    bool press_fight = false;
    // The goal is a zone to stand in (not a point to walk through).
    bool zone() const {
        return goal == Goal::Heal || goal == Goal::Site || goal == Goal::SoldierLevel ||
               goal == Goal::FightZone;
    }
};

struct BotMemory {
    bool healing = false;
    double flag_clear_since = -1;  // the flag has stood alone since (-1: it does not)
    double last_press = -1e9;      // game time of the last fight button press
    int soldiers = 0;              // the player's soldiers at the last look
    double soldiers_since = 0;     // since when that count stands
    // Standing in a zone without effect.
    BotPlan::Goal zone_goal = BotPlan::Goal::Stand;
    glm::vec3 zone_at{0};
    double zone_since = -1;  // in the zone since (-1: not in it)
    int zone_progress = 0;   // what the zone should change, when last changed
    double step_out_until = -1;
    glm::vec3 step_out_to{0};
};

namespace bot_rules {
constexpr int kHurt = 150;               // below this the bot heals
constexpr int kHealed = 295;             // up to this
constexpr float kSafeDistance = 12.0f;   // from enemy units (they fire within 10 m)
constexpr float kInZone = 0.8f;          // this near a zone's centre counts as inside
constexpr double kZoneStall = 1.0;       // seconds inside a zone without effect before stepping out
constexpr float kStepOut = 4.0f;         // metres walked out of a zone
constexpr double kFormationStall = 6.0;  // seconds with no new soldier: the formation is as full as it gets
constexpr double kPressInterval = 1.0;   // seconds between two presses of the fight button
constexpr float kFrontReach = 25.0f;     // enemy units this near a flag still hold its front
constexpr double kFrontWait = 60.0;      // seconds a lone flag is left for its front to fall
}  // namespace bot_rules

// Decides this look's goal; updates the memory.
BotPlan plan(const FieldView& view, BotMemory& memory);

}  // namespace game
