#include "game/bot/autoplay.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "game/combat/armycontroller.h"
#include "game/combat/dotmanager.h"
#include "game/combat/healthctr.h"
#include "game/combat/tankctr.h"
#include "game/level/flagctr.h"
#include "game/level/progress_keys.h"
#include "game/level/ui_manager.h"
#include "game/player/player_controller.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace game {

namespace {

constexpr float kReach = 0.35f;            // this close to a point counts as there
constexpr int kHurt = 150;                 // below this the bot goes to heal (of 300)
constexpr int kHealed = 295;               // and heals up to this
constexpr float kDangerRadius = 11.0f;     // coins this close to enemy units are left alone
constexpr double kWaitForFormation = 8.0;  // with nothing else to do, fight after this long
constexpr double kFightRetry = 1.0;        // seconds between two presses of the fight button
constexpr double kLookInterval = 0.1;      // seconds between two looks at the field
constexpr double kPayStall = 1.5;          // standing in a site this long without paying: step out
constexpr double kSiteRest = 2.5;          // and keep away from it this long

float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

int stored(std::string_view key) { return prefs().get_int(key); }

// The object tagged `tag` nearest to `at` (active only), or none.
GameObject* nearest(const std::vector<GameObject*>& objects, glm::vec3 at) {
    GameObject* best = nullptr;
    float best_d = std::numeric_limits<float>::max();
    for (GameObject* go : objects) {
        const float d = flat_distance(go->transform().position(), at);
        if (d < best_d) best_d = d, best = go;
    }
    return best;
}

int children_of(const GameObject& commander, const char* anchor) {
    const Transform* t = commander.transform().find(anchor);
    return t ? t->child_count() : 0;
}

// Enemy units still standing: the members of every enemy group.
std::vector<glm::vec3> enemy_positions(World& w) {
    std::vector<glm::vec3> out;
    for (GameObject* g : w.find_all_with_tag("enemzone"))
        for (int i = 1; i < g->transform().child_count(); ++i)
            out.push_back(g->transform().child(i).position());
    return out;
}

// Coins lying free on the field (not carried, not flying into a site), away
// from enemy fire and inside the commander's bounds.
std::vector<GameObject*> free_coins(World& w, const char* tag, const GameObject& commander,
                                    const PlayerController& pc, const std::vector<glm::vec3>& enemies) {
    std::vector<GameObject*> out;
    for (GameObject* c : w.find_all_with_tag(tag)) {
        const Transform& t = c->transform();
        if (t.is_child_of(commander.transform())) continue;
        if (t.parent() && t.parent()->game_object().tag() == "tagneeded") continue;
        const glm::vec3 p = t.position();
        if (std::abs(p.x) > pc.maxX || std::abs(p.z) > pc.maxZ) continue;
        bool risky = false;
        for (glm::vec3 e : enemies) risky = risky || flat_distance(e, p) < kDangerRadius;
        if (!risky) out.push_back(c);
    }
    return out;
}

// The flag of the front being played: the nearest flag not yet claimed.
flagctr* current_flag(World& w, glm::vec3 at) {
    flagctr* best = nullptr;
    float best_d = std::numeric_limits<float>::max();
    for (flagctr* f : w.find_objects_of_type<flagctr>()) {
        if (f->taken()) continue;
        const float d = flat_distance(f->transform().position(), at);
        if (d < best_d) best_d = d, best = f;
    }
    return best;
}

bool flag_routine_running(World& w) {
    for (flagctr* f : w.find_objects_of_type<flagctr>())
        if (f->taken()) return true;
    return false;
}

}  // namespace

void Autoplay::begin_attempt(World& world) {
    scene_ = UiManager::instance;
    ended_ = false;
    level_ = stored(progress_keys::level);
    flags_ = stored(progress_keys::flaglvl);
    started_ = world.time.time();
    healing_ = false;
    commander_ = nullptr;
    next_look_ = 0;
    goal_ = Goal::None;
    fight_asked_ = -1;
    idle_since_ = -1;
    dodge_until_ = 0;
}

void Autoplay::end_attempt(World& world, bool won) {
    ended_ = true;
    (won ? won_ : lost_) += 1;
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
    if (!scene_ || scene_.get() != ui) {
        if (started_once_ && !ended_) end_attempt(world, stored(progress_keys::level) > level_);
        started_once_ = false;
        scene_ = nullptr;
        if (!ui) return;
        begin_attempt(world);
        started_once_ = true;
    }
    if (!ended_ && stored(progress_keys::level) > level_) end_attempt(world, true);
}

void Autoplay::frame(World& world) {
    Input& input = world.system<Input>();
    observe(world);
    UiManager* ui = UiManager::instance.get();
    if (!ui) return;
    if (!commander_) commander_ = world.find_object_of_type<PlayerController>();
    PlayerController* pc = commander_.get();
    if (!pc || ended_) {
        input.set_stick({0, 0});
        return;
    }
    const glm::vec3 at = pc->transform().position();
    const double now = world.time.time();
    if (now >= next_look_) {
        next_look_ = now + kLookInterval;
        target_ = at;
        goal_ = decide(world, at, target_);
    }
    const Goal goal = goal_;
    const glm::vec3 target = target_;
    if (goal == Goal::None) {
        input.set_stick({0, 0});
        return;
    }
    steer(world, at, target, goal != Goal::Coin && goal != Goal::Flag);
    if (goal == Goal::FightZone && ui->buttonfight && ui->buttonfight->active_in_hierarchy() && !ui->fight &&
        flat_distance(at, target) < 1.5f) {
        const double now = world.time.time();
        if (fight_asked_ < 0 || now - fight_asked_ > kFightRetry) {
            fight_asked_ = now;
            input.click_named(ui->buttonfight->name());
        }
    }
}

Autoplay::Goal Autoplay::decide(World& world, glm::vec3 at, glm::vec3& target) {
    UiManager& ui = *UiManager::instance;
    if (ui.flagdown || flag_routine_running(world)) return Goal::None;
    GameObject& commander = commander_->game_object();
    const PlayerController& pc = *commander.get_component<PlayerController>();
    const healthctr* hp = commander.get_component<healthctr>();
    const int health = hp ? hp->health : 300;
    GameObject* heal = world.find_with_tag("heal");
    if (healing_ && health >= kHealed) healing_ = false;
    if (!healing_ && heal && health < kHurt) healing_ = true;
    if (healing_ && heal) {
        target = heal->transform().position();
        return Goal::Heal;
    }
    if (flagctr* flag = current_flag(world, at)) {
        const Transform* post = flag->transform().parent();
        if (post && post->child_count() == 1) {
            target = flag->transform().position();
            return Goal::Flag;
        }
    }
    GameObject* fight_zone = world.find_with_tag("fight");
    if (ui.fight) {
        idle_since_ = -1;
        if (!fight_zone) return Goal::None;
        target = fight_zone->transform().position();
        return Goal::Wait;
    }
    const int grey = children_of(commander, "grisbug");
    const int gold = children_of(commander, "goldbug");
    if (grey > 0)
        if (GameObject* site = nearest(world.find_all_with_tag("instantbox"), at);
            site && paying(world, *site, grey, at)) {
            target = site->transform().position();
            idle_since_ = -1;
            return Goal::Site;
        }
    if (gold > 0)
        if (GameObject* site = nearest(world.find_all_with_tag("solidlvl"), at);
            site && paying(world, *site, gold, at)) {
            target = site->transform().position();
            idle_since_ = -1;
            return Goal::SoldierLevel;
        }
    const std::vector<glm::vec3> enemies = enemy_positions(world);
    const bool sites_left = !world.find_all_with_tag("instantbox").empty();
    const bool level_site = !world.find_all_with_tag("solidlvl").empty();
    GameObject* coin = nullptr;
    if (sites_left) coin = nearest(free_coins(world, "griscoin", commander, pc, enemies), at);
    if (!coin && level_site) coin = nearest(free_coins(world, "goldcoin", commander, pc, enemies), at);
    if (coin) {
        target = coin->transform().position();
        idle_since_ = -1;
        return Goal::Coin;
    }
    // Nothing left to collect or pay: let the formation stand, then fight.
    // Never with nobody to send: the fight would only end again at once.
    const double now = world.time.time();
    if (idle_since_ < 0) idle_since_ = now;
    if (!fight_zone) return Goal::None;
    target = fight_zone->transform().position();
    const size_t soldiers = world.find_objects_of_type<armycontroller>().size();
    const size_t tanks = world.find_objects_of_type<tankctr>().size();
    const dotmanager* formation = world.find_object_of_type<dotmanager>();
    const bool full = formation && static_cast<int>(soldiers) >= formation->dotlvl;
    const bool ready = soldiers + tanks > 0 && (full || now - idle_since_ >= kWaitForFormation);
    return ready ? Goal::FightZone : Goal::Wait;
}

bool Autoplay::paying(World& world, GameObject& site, int carried, glm::vec3 at) {
    const double now = world.time.time();
    if (resting_site_.get() == &site && now < resting_until_) return false;
    if (pay_site_.get() != &site || carried != pay_carried_ ||
        flat_distance(at, site.transform().position()) > 1.5f) {
        pay_site_ = site;
        pay_carried_ = carried;
        pay_since_ = now;
        return true;
    }
    if (now - pay_since_ > kPayStall) {
        resting_site_ = site;
        resting_until_ = now + kSiteRest;
        pay_site_ = nullptr;
        return false;
    }
    return true;
}

void Autoplay::steer(World& world, glm::vec3 at, glm::vec3 target, bool stand_inside) {
    Input& input = world.system<Input>();
    const double now = world.time.time();
    glm::vec2 d(target.x - at.x, target.z - at.z);
    const float dist = glm::length(d);
    const float reach = stand_inside ? kReach : 0.1f;
    if (dist < reach) {
        input.set_stick({0, 0});
        stuck_check_ = now;
        last_pos_ = at;
        return;
    }
    // Walked into something (a wall, a unit): step aside for a moment.
    if (now - stuck_check_ > 1.0) {
        if (flat_distance(at, last_pos_) < 0.5f && dist > 1.0f) {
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
    // Slow down on the last stretch so that small targets are not overrun.
    const float speed = std::min(1.0f, 0.25f + dist / 2.0f);
    input.set_stick(d / dist * speed);
}

}  // namespace game
