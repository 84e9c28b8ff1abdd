/*
 * Plays the game through Input, as a player would, and reports how each attempt at a level ends.
 * Each frame first follows the level controller to begin or end an attempt, then finds the
 * commander, remakes the plan at intervals, and steers towards the plan's target. Progress is read
 * from the stored preferences, so a win shows as a stored level above the one the attempt began
 * with.
 */
#include "game/bot/autoplay.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "game/level/progress_keys.h"
#include "game/level/ui_manager.h"
#include "game/player/player_controller.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

int stored(std::string_view key) { return prefs().get_int(key); }

float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

void Autoplay::begin_attempt(World& world) {
    scene_ = UiManager::instance;
    commander_ = nullptr;
    seen_commander_ = false;
    ended_ = false;
    level_ = stored(progress_keys::level);
    flags_ = stored(progress_keys::flaglvl);
    started_ = world.time.time();
    // Due at once, so the first look comes in the first frame that has a commander.
    next_look_ = started_;
    memory_ = BotMemory{};
    field_ = FieldMemo{};
    view_ = FieldView{};
    memory_.soldiers_since = started_;
    plan_ = BotPlan{};
    dodge_until_ = 0;
    stuck_check_ = started_;
}

void Autoplay::end_attempt(World& world, bool won) {
    ended_ = true;
    (won ? won_ : lost_) += 1;
    // The stored flag count runs on across attempts; the difference is what this one earned.
    const int flags = stored(progress_keys::flaglvl) - flags_;
    char line[160];
    std::snprintf(line, sizeof line, "autoplay: level %d %s, %d flag%s, %.1f s", level_, won ? "won" : "lost",
                  flags, flags == 1 ? "" : "s", world.time.time() - started_);
    if (report) report(line);
    else {
        std::puts(line);
        std::fflush(stdout);
    }
}

void Autoplay::observe(World& world) {
    // A scene load makes a new level controller (the old handle reads empty,
    // even if the new one took the old one's memory).
    UiManager* ui = UiManager::instance.get();
    const int64_t frame = world.time.frame_count();
    // Repeat calls in a frame do nothing, unless the controller has changed since.
    if (ui && frame == observed_frame_ && observed_scene_.get() == ui) return;
    observed_frame_ = frame;
    observed_scene_ = ui;
    if (!scene_ || scene_.get() != ui) {
        // The scene went away before an end was noticed, so the stored level decides: higher than
        // at the start is a win, otherwise a loss.
        if (following_ && !ended_) end_attempt(world, stored(progress_keys::level) > level_);
        following_ = false;
        scene_ = nullptr;
        if (!ui) return;
        begin_attempt(world);
        following_ = true;
    }
    if (ended_) return;
    // Tested before the death, so a level gained in the frame the commander goes still counts as
    // won.
    if (stored(progress_keys::level) > level_) end_attempt(world, true);
    // The death is reported when it happens, not at the reload 4 s later.
    else if (seen_commander_ && !commander_) end_attempt(world, false);
}

void Autoplay::frame(World& world) {
    Input& input = world.system<Input>();
    observe(world);
    if (!following_ || ended_) {
        input.set_stick({0, 0});
        return;
    }
    // Searched for until found once; after that an empty handle means death, which observe()
    // reports.
    if (!seen_commander_) {
        commander_ = world.find_object_of_type<PlayerController>();
        seen_commander_ = commander_.get() != nullptr;
    }
    PlayerController* pc = commander_.get();
    if (!pc) {
        input.set_stick({0, 0});
        return;
    }
    const double now = world.time.time();
    if (now >= next_look_) {
        next_look_ = now + kLookInterval;
        look(world, field_, view_);
        plan_ = plan(view_, memory_);
        // Inside the look interval, so a plan that wants the fight asks for one click per look,
        // not one per frame.
        if (plan_.press_fight && scene_ && scene_->buttonfight)
            input.click_named(scene_->buttonfight->name());
    }
    steer(world, pc->transform().position());
}

void Autoplay::steer(World& world, glm::vec3 at) {
    Input& input = world.system<Input>();
    if (plan_.goal == BotPlan::Goal::Stand) {
        input.set_stick({0, 0});
        return;
    }
    const double now = world.time.time();
    const glm::vec2 d(plan_.target.x - at.x, plan_.target.z - at.z);
    const float dist = glm::length(d);
    // A zone is stood in near its centre; a coin or a flag is walked into.
    const float reach = plan_.zone() ? 0.3f : 0.1f;
    // Arriving also restarts the stuck check, so standing still here is not taken for being
    // blocked, and it keeps a zero distance out of the divisions below.
    if (dist < reach) {
        input.set_stick({0, 0});
        stuck_check_ = now;
        last_pos_ = at;
        return;
    }
    if (now - stuck_check_ > 1.0) {
        // Less than 0.5 covered in over a second, with more than 1 still to go, counts as blocked.
        if (flat_distance(at, last_pos_) < 0.5f && dist > 1.0f) {
            // A unit vector square to the way ahead; its side follows the parity of the whole
            // second, so now = 7.4 gives +1 and 8.5 gives -1.
            dodge_ = glm::vec2(-d.y, d.x) / dist * ((static_cast<int>(now) % 2) ? 1.0f : -1.0f);
            dodge_until_ = now + 0.6;
        }
        stuck_check_ = now;
        last_pos_ = at;
    }
    if (now < dodge_until_) {
        input.set_stick(dodge_);
        return;
    }
    // Slower on the last stretch, so that a zone's centre is not overrun.
    const float speed = std::min(1.0f, 0.25f + dist / 2.0f);
    // The stick's length is the speed: 0.75 at distance 1, full from 1.5 on.
    input.set_stick(d / dist * speed);
}

}  // namespace game
