#pragma once
// FieldView: what the bot sees of the running level in one glance, as plain
// values. look() reads the world (positions, prices, counts, the level
// controller's flags); it changes nothing. The bot's choices (bot_plan.h)
// are made from this alone, so they can be tried on views written by hand.

#include "engine/core/object.h"
#include "game/game.h"

#include <glm/glm.hpp>
#include <optional>
#include <vector>

namespace ff {
class GameObject;
class World;
}  // namespace ff

namespace game {

class coincolid;
class dotmanager;
class flagctr;
class healthctr;
class instantbox;
class PlayerController;
class solidlvlup;

struct FieldView {
    struct Site {
        glm::vec3 at{0};
        int price = 0;  // still to pay
    };
    struct Coin {
        glm::vec3 at{0};
        bool gold = false;
    };

    double now = 0;          // game time, seconds
    bool commander = false;  // the commander is alive and in the scene
    glm::vec3 at{0};         // where it stands
    int health = 0;
    int grey = 0, gold = 0;            // coins carried
    float max_x = 1e9f, max_z = 1e9f;  // where the commander may walk

    bool fight = false;         // the player's units attack
    bool flagdown = false;      // the pause after a flag
    bool flag_claimed = false;  // a flag's routine runs (the level moves on by itself)
    bool fight_button = false;  // the fight button is on screen and can be pressed

    std::optional<glm::vec3> flag;  // the flag of the front being played
    bool flag_clear = false;        // nothing else is left under that flag's parent

    std::vector<Site> sites;         // build sites not yet paid in full
    std::optional<Site> level_site;  // the soldier-level site
    std::vector<Coin> coins;         // coins lying free on the field
    std::vector<glm::vec3> enemies;  // enemy units still standing
    std::optional<glm::vec3> fight_zone, heal_zone;

    int soldiers = 0, tanks = 0;  // the player's units
    int open_slots = 0;           // formation slots soldiers may fill in a pause
};

// What look() finds once per scene load and keeps: the flags of every front
// (also those still hidden), the commander, the formation and the layers of
// the player's units. Empty it when a scene loads.
struct FieldMemo {
    bool ready = false;
    std::vector<Ref<flagctr>> flags;
    Ref<PlayerController> commander;
    // The commander's hit points and purse as its first such components; looked
    // for again while there is none (a component added later comes after the
    // first, so the first stays the first while it lives).
    Ref<healthctr> health;
    Ref<coincolid> purse;
    Ref<dotmanager> formation;
    int army_layer = -1, tank_layer = -1;  // where the player's soldiers and tanks stand
    // Per site object met so far, its first build-site or soldier-level-site
    // component, kept like the commander's (looked for again while none).
    template <class T> struct FirstOn {
        Ref<GameObject> object;
        Ref<T> first;
    };
    std::vector<FirstOn<instantbox>> sites;
    std::vector<FirstOn<solidlvlup>> level_sites;
};

// Reads the world as it is now into `view`, all of it anew (its lists keep
// the room they had, so a glance each tenth of a second allocates nothing
// once they are large enough).
void look(ff::World& world, FieldMemo& memo, FieldView& view);

}  // namespace game
