#pragma once
// Autoplay: a bot that plays the running game the way a person does, through
// the on-screen stick and the on-screen buttons only; it reads the field to
// decide (field_view.h) but never sets game state. What it goes for is in
// bot_plan.h: coins, build sites, soldier levels, the heal zone, the fight
// zone and its button, the flag once its front is clear.
//
// It looks at the field ten times a second, as a person glances at it, and
// steers towards the goal of the last look in every frame. At each level end
// it reports one line:
//   autoplay: level 3 won, 4 flags, 212.4 s
//   autoplay: level 3 lost, 2 flags, 95.0 s
// (the level as the store counts it, flags taken in the attempt, seconds of
// game time from the scene load to the win or the loss).

#include "engine/core/object.h"
#include "game/bot/bot_plan.h"
#include "game/game.h"

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>

namespace ff {
class World;
}

namespace game {

class UiManager;
class PlayerController;

class Autoplay {
public:
    static constexpr double kLookInterval = 0.1;  // seconds of game time between two looks

    // Where the level lines go (standard output by default).
    std::function<void(const std::string&)> report;

    // Decides and feeds this frame's input (call before the frame runs).
    void frame(World& world);
    // Notes a level end (call after a frame too, so that a run that stops
    // right after a win still reports it). A second call before the next
    // frame, in the same scene, has nothing new to see and reads nothing.
    void observe(World& world);

    int levels_won() const { return won_; }
    int levels_lost() const { return lost_; }

private:
    void begin_attempt(World& world);
    void end_attempt(World& world, bool won);
    void steer(World& world, glm::vec3 at);

    Ref<UiManager> scene_;  // the level controller of the attempt being played
    Ref<PlayerController> commander_;
    bool seen_commander_ = false;  // found once in this attempt (empty again after its death)
    bool following_ = false;       // an attempt is being followed
    bool ended_ = false;           // and has been reported
    int level_ = 0;                // stored level at the attempt's start
    int flags_ = 0;                // stored flag count at the attempt's start
    double started_ = 0;           // game time of the attempt's start
    double next_look_ = 0;
    FieldMemo field_;
    FieldView view_;  // the last look (its lists are filled again at the next)
    BotMemory memory_;
    BotPlan plan_;
    // Walked into something (a unit, a wall): step aside for a moment.
    glm::vec3 last_pos_{0};
    double stuck_check_ = 0;
    double dodge_until_ = 0;
    glm::vec2 dodge_{0};
    int won_ = 0, lost_ = 0;
    // The frame and level controller of the last observation.
    int64_t observed_frame_ = -1;
    Ref<UiManager> observed_scene_;
};

}  // namespace game
