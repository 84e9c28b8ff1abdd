#include "game/bot/bot_plan.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {

using Goal = BotPlan::Goal;

float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// A place the commander can reach and stand at without coming under fire.
// Only the place counts, not the way there: a test that depends on where the
// commander stands flips as it walks, and the bot then turns back and forth
// between two goals for ever (the enemy stands beyond the ground won anyway).
bool safe(const FieldView& v, glm::vec3 p) {
    if (std::abs(p.x) > v.max_x || std::abs(p.z) > v.max_z) return false;
    for (glm::vec3 e : v.enemies)
        if (flat_distance(e, p) < bot_rules::kSafeDistance) return false;
    return true;
}

const FieldView::Coin* nearest_coin(const FieldView& v, bool want_grey, bool want_gold) {
    const FieldView::Coin* best = nullptr;
    float best_d = std::numeric_limits<float>::max();
    for (const FieldView::Coin& c : v.coins) {
        if (c.gold ? !want_gold : !want_grey) continue;
        const float d = flat_distance(c.at, v.at);
        if (d < best_d && safe(v, c.at)) best_d = d, best = &c;
    }
    return best;
}

bool any_safe_coin(const FieldView& v, bool gold) {
    return std::any_of(v.coins.begin(), v.coins.end(),
                       [&](const FieldView::Coin& c) { return c.gold == gold && safe(v, c.at); });
}

// The build site to pay next: the cheapest, the nearest of equals.
const FieldView::Site* next_site(const FieldView& v) {
    const FieldView::Site* best = nullptr;
    for (const FieldView::Site& s : v.sites) {
        if (!safe(v, s.at)) continue;
        if (!best || s.price < best->price ||
            (s.price == best->price && flat_distance(s.at, v.at) < flat_distance(best->at, v.at)))
            best = &s;
    }
    return best;
}

// What a zone goal should change while the commander stands in it, as a
// number that falls when it does.
int progress_of(const FieldView& v, Goal g) {
    switch (g) {
        case Goal::Site:
            return v.grey;
        case Goal::SoldierLevel:
            return v.gold;
        case Goal::Heal:
            return -v.health;
        case Goal::FightZone:
            return v.fight_button ? 0 : 1;
        default:
            return 0;
    }
}

BotPlan choose(const FieldView& v, BotMemory& m) {
    if (m.healing && v.health >= bot_rules::kHealed) m.healing = false;
    if (!m.healing && v.heal_zone && v.health < bot_rules::kHurt) m.healing = true;
    if (m.healing && v.heal_zone) return {Goal::Heal, *v.heal_zone};

    // A flag that stands alone is taken once the rest of its front has
    // fallen too: whoever stands near it would fire on the commander on the
    // way and on the base once it has moved up. Not for ever, though.
    if (v.flag && v.flag_clear) {
        if (m.flag_clear_since < 0) m.flag_clear_since = v.now;
        const bool guarded = std::any_of(v.enemies.begin(), v.enemies.end(), [&](glm::vec3 e) {
            return flat_distance(e, *v.flag) < bot_rules::kFrontReach;
        });
        if (!guarded || v.now - m.flag_clear_since >= bot_rules::kFrontWait) return {Goal::Flag, *v.flag};
    } else {
        m.flag_clear_since = -1;
    }

    int asked = 0;  // grey coins the build sites still ask for
    for (const FieldView::Site& s : v.sites) asked += s.price;
    const FieldView::Site* site = v.grey > 0 ? next_site(v) : nullptr;
    if (site && (v.grey >= site->price || !any_safe_coin(v, false))) return {Goal::Site, site->at};
    const bool level_site = v.level_site && safe(v, v.level_site->at);
    if (level_site && v.gold > 0 && (v.gold >= v.level_site->price || !any_safe_coin(v, true)))
        return {Goal::SoldierLevel, v.level_site->at};
    if (const FieldView::Coin* c = nearest_coin(v, asked > v.grey, level_site)) return {Goal::Coin, c->at};

    if (!v.fight_zone) return {};
    BotPlan p{Goal::FightZone, *v.fight_zone};
    const bool formed = v.soldiers >= v.open_slots || v.now - m.soldiers_since >= bot_rules::kFormationStall;
    const bool inside = flat_distance(v.at, *v.fight_zone) < bot_rules::kInZone;
    p.press_fight = !v.fight && v.soldiers > 0 && formed && inside && v.fight_button &&
                    v.now - m.last_press >= bot_rules::kPressInterval;
    if (p.press_fight) m.last_press = v.now;
    return p;
}

}  // namespace

BotPlan plan(const FieldView& v, BotMemory& m) {
    if (v.soldiers != m.soldiers) m.soldiers = v.soldiers, m.soldiers_since = v.now;
    if (!v.commander || v.flagdown || v.flag_claimed) return {};
    if (v.now < m.step_out_until) return {Goal::StepOut, m.step_out_to};

    BotPlan p = choose(v, m);
    if (!p.zone()) {
        m.zone_since = -1;
        return p;
    }
    // Standing in a zone that does nothing: step out and come back.
    const bool inside = flat_distance(v.at, p.target) < bot_rules::kInZone;
    const int progress = progress_of(v, p.goal);
    if (!inside || p.goal != m.zone_goal || flat_distance(p.target, m.zone_at) > 0.5f || m.zone_since < 0 ||
        progress < m.zone_progress || p.press_fight) {
        m.zone_goal = p.goal;
        m.zone_at = p.target;
        m.zone_since = inside ? v.now : -1;
        m.zone_progress = progress;
        return p;
    }
    // A fight zone whose button shows has done its part.
    if (p.goal == Goal::FightZone && v.fight_button) return p;
    if (v.now - m.zone_since < bot_rules::kZoneStall) return p;
    m.zone_since = -1;
    m.step_out_until = v.now + 1.0;
    // Sideways, towards the middle of the field (away from the walls).
    m.step_out_to = p.target + glm::vec3(p.target.x > 0 ? -bot_rules::kStepOut : bot_rules::kStepOut, 0, 0);
    return {Goal::StepOut, m.step_out_to};
}

}  // namespace game
