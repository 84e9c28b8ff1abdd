#pragma once
// Autoplay: a bot that plays the running game the way a person does, through
// the on-screen stick and the on-screen buttons only; it reads the field to
// decide but never sets game state. It picks up coins, pays them into build
// sites and the soldier-level site, heals when hurt, starts a fight from the
// fight zone once the formation stands, and walks to a flag once its front is
// clear. At each level end it reports one line:
//   autoplay: level 3 won, 4 flags, 212.4 s
//   autoplay: level 3 lost, 2 flags, 95.0 s
// (the level as the store counts it, flags taken in the attempt, seconds of
// game time from the scene load).

#include "engine/core/object.h"
#include "game/game.h"

#include <functional>
#include <glm/glm.hpp>
#include <string>

namespace ff {
class World;
class GameObject;
}  // namespace ff

namespace game {

class UiManager;
class PlayerController;

class Autoplay {
public:
    // Where the level lines go (standard output by default).
    std::function<void(const std::string&)> report;

    // Decides and feeds this frame's input (call before the frame runs).
    void frame(World& world);
    // Notes a level end (call after a frame too, so that a run that stops
    // right after a win still reports it).
    void observe(World& world);

    int levels_won() const { return won_; }
    int levels_lost() const { return lost_; }

private:
    enum class Goal { None, Coin, Site, SoldierLevel, Heal, Wait, FightZone, Flag };
    void begin_attempt(World& world);
    void end_attempt(World& world, bool won);
    Goal decide(World& world, glm::vec3 at, glm::vec3& target);
    void steer(World& world, glm::vec3 at, glm::vec3 target, bool stand_inside);

    Ref<UiManager> scene_;       // the level controller of the attempt being played
    bool started_once_ = false;  // an attempt is being followed
    bool ended_ = false;
    int level_ = 0;            // stored level at the attempt's start
    int flags_ = 0;            // stored flag count at the attempt's start
    double started_ = 0;       // game time of the attempt's start
    bool healing_ = false;     // stays in the heal zone until nearly full
    double fight_asked_ = -1;  // game time of the last fight button press
    double idle_since_ = -1;   // nothing left to collect or pay since
    glm::vec3 last_pos_{0};
    double stuck_check_ = 0;
    double dodge_until_ = 0;
    glm::vec2 dodge_{0};
    int won_ = 0, lost_ = 0;
    // The field is read afresh ten times a second (as a person glances at
    // it); in between the bot steers towards the goal it chose.
    double next_look_ = 0;
    Goal goal_ = Goal::None;
    glm::vec3 target_{0};
    Ref<PlayerController> commander_;
    // A site the bot stands in without paying (it came in before it had the
    // coins) is left for a moment, so that walking in again starts the paying.
    bool paying(World& world, GameObject& site, int carried, glm::vec3 at);
    Ref<GameObject> pay_site_;
    int pay_carried_ = -1;
    double pay_since_ = 0;
    Ref<GameObject> resting_site_;
    double resting_until_ = 0;
};

}  // namespace game
