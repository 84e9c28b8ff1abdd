/*
 * Turns the live world into the plain values the bot decides on. With an empty memo it first
 * searches the whole world for what lasts the scene (flags, commander, formation, layer numbers);
 * later calls reuse these and gather the rest through tag lookups and the unit lists. The view is
 * reset before it is filled, and the commander is read before coins and flags, because carried
 * coins are told by its transform and the nearest flag is measured from its position. Objects kept
 * between calls are held by Ref and tested again at each use.
 */
#include "game/bot/field_view.h"

#include "engine/core/world.h"
#include "engine/physics/physics_settings.h"
#include "engine/ui/button.h"
#include "game/combat/armycontroller.h"
#include "game/combat/dotmanager.h"
#include "game/combat/healthctr.h"
#include "game/combat/player_units.h"
#include "game/combat/tankctr.h"
#include "game/economy/coincolid.h"
#include "game/economy/instantbox.h"
#include "game/economy/solidlvlup.h"
#include "game/level/flagctr.h"
#include "game/level/ui_manager.h"
#include "game/player/player_controller.h"

#include <limits>
#include <string_view>
#include <utility>

namespace game {

namespace {

using namespace std::string_view_literals;

float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Needs the object active together with its parents, and on it a Button that is both enabled and
// interactable. A null object counts as not shown.
bool shown_and_pressable(const GameObject* go) {
    if (!go || !go->active_in_hierarchy()) return false;
    for (const auto& c : go->components())
        if (const auto* b = dynamic_cast<const Button*>(c.get()); b && b->enabled() && b->interactable)
            return true;
    return false;
}

// The first component of type T on `on`'s object (or on `on`, an object),
// kept in `kept` while it lives.
template <class T, class On> const T* first_kept(const On& on, Ref<T>& kept) {
    // The search is skipped while the kept Ref still resolves. Once that component is gone, or
    // while none has been found, each call searches again.
    if (const T* t = kept.get()) return t;
    T* t = on.template get_component<T>();
    kept = t;
    return t;
}

// The same per object met: the first component of type T on `go`, kept
// while both live (entries of objects gone are dropped as others join).
template <class T> const T* first_kept_on(GameObject& go, std::vector<FieldMemo::FirstOn<T>>& kept) {
    for (FieldMemo::FirstOn<T>& k : kept)
        if (k.object.get() == &go) return first_kept(go, k.first);
    // Dead entries are dropped only when a new object joins. Until then they do no harm, since an
    // empty Ref never equals the address of a living object.
    std::erase_if(kept, [](const FieldMemo::FirstOn<T>& k) { return !k.object; });
    kept.push_back({go, nullptr});
    return first_kept(go, kept.back().first);
}

}  // namespace

void look(World& world, FieldMemo& memo, FieldView& view) {
    if (!memo.ready) {
        memo.ready = true;
        memo.flags.clear();
        // Flags are collected whatever their state; the loop at the end of look() passes over
        // those not active at that moment.
        for (GameObject* go : world.objects())
            if (flagctr* f = go->get_component<flagctr>()) memo.flags.emplace_back(f);
        memo.commander = world.find_object_of_type<PlayerController>();
        memo.formation = world.find_object_of_type<dotmanager>();
        const PhysicsSettings& layers = physics_settings();
        memo.army_layer = layers.layer("Army");
        memo.tank_layer = layers.layer("Tank");
        // An army layer of -1 makes on_army_layers accept any unit, so one missing name switches
        // the layer test off for soldiers and tanks alike.
        if (memo.tank_layer < 0) memo.army_layer = -1;  // no names: every object is looked at
    }
    FieldView& v = view;
    {
        // The lists are moved out before the reset and put back empty: assigning a fresh FieldView
        // over them would give up their buffers, while clear() keeps the capacity.
        std::vector<FieldView::Site> sites = std::move(v.sites);
        std::vector<FieldView::Coin> coins = std::move(v.coins);
        std::vector<glm::vec3> enemies = std::move(v.enemies);
        v = FieldView{};
        sites.clear();
        coins.clear();
        enemies.clear();
        v.sites = std::move(sites);
        v.coins = std::move(coins);
        v.enemies = std::move(enemies);
    }
    v.now = world.time.time();
    // Without a level controller these three values stay false: no fight, no pause, no button to
    // press.
    if (UiManager* ui = UiManager::instance.get()) {
        v.fight = ui->fight;
        v.flagdown = ui->flagdown;
        v.fight_button = shown_and_pressable(ui->buttonfight.get());
    }
    const PlayerController* pc = memo.commander.get();
    // Null once the commander is gone. The position in the view then stays at the origin, and no
    // coin can be recognised as carried.
    const Transform* commander = pc ? &pc->transform() : nullptr;
    if (pc) {
        v.commander = true;
        v.at = commander->position();
        v.max_x = pc->maxX;
        v.max_z = pc->maxZ;
        const healthctr* hp = first_kept(*pc, memo.health);
        // A commander without hit points of its own counts as unhurt; left at the default 0 it
        // would send the bot to the heal zone.
        v.health = hp ? hp->health : PlayerController::kFullHealth;
        if (const coincolid* purse = first_kept(*pc, memo.purse)) {
            // Carried coins are counted as children of the two stack objects; a missing stack
            // leaves its count at 0.
            if (purse->grisbug) v.grey = purse->grisbug->child_count();
            if (purse->goldbug) v.gold = purse->goldbug->child_count();
        }
    }

    if (const dotmanager* formation = memo.formation.get()) v.open_slots = formation->dotlvl;

    // The player's units as they keep themselves listed (player_units.h),
    // counted on the armies' layers.
    const PlayerUnits& units = world.system<PlayerUnits>();
    auto on_army_layers = [&](const Component& unit) {
        const int layer = unit.game_object().layer();
        return memo.army_layer < 0 || layer == memo.army_layer || layer == memo.tank_layer;
    };
    for (const Ref<armycontroller>& r : units.live_soldiers())
        if (const armycontroller* a = r.get(); a && on_army_layers(*a)) ++v.soldiers;
    for (const Ref<tankctr>& r : units.live_tanks())
        if (const tankctr* t = r.get(); t && on_army_layers(*t)) ++v.tanks;

    // The rest by its tag, through the world's lists of tagged objects.
    for (const auto& [tag, gold] : {std::pair{"griscoin"sv, false}, std::pair{"goldcoin"sv, true}}) {
        for (GameObject* go : world.find_all_with_tag(tag)) {
            const Transform& t = go->transform();
            // A coin keeps its tag after it is picked up, so only its place in the hierarchy tells
            // a carried coin from a free one.
            if (commander && t.is_child_of(*commander)) continue;  // carried
            if (t.parent() && std::string_view(t.parent()->game_object().tag()) == "tagneeded"sv)
                continue;  // being paid
            v.coins.push_back({t.position(), gold});
        }
    }
    // A site with nothing left to pay is left out; otherwise its price of 0 would make it the
    // cheapest and next_site() would prefer it.
    for (GameObject* go : world.find_all_with_tag("instantbox"))
        if (const instantbox* site = first_kept_on(*go, memo.sites); site && site->numbercointag > 0)
            v.sites.push_back({go->transform().position(), site->numbercointag});
    // There is room for one such site: if several still ask for coins, the last one in the list is
    // kept.
    for (GameObject* go : world.find_all_with_tag("solidlvl"))
        if (const solidlvlup* site = first_kept_on(*go, memo.level_sites); site && site->numbercointag > 0)
            v.level_site = FieldView::Site{go->transform().position(), site->numbercointag};
    if (GameObject* go = world.find_with_tag("fight")) v.fight_zone = go->transform().position();
    if (GameObject* go = world.find_with_tag("heal")) v.heal_zone = go->transform().position();
    for (GameObject* go : world.find_all_with_tag("enemzone")) {
        const Transform& t = go->transform();
        // Child 0 is not counted as a unit, so a group with children 0, 1 and 2 gives at most two
        // positions. armycontroller::fight() draws its targets from the same range.
        for (int i = 1; i < t.child_count(); ++i)
            if (t.child(i).game_object().active_in_hierarchy()) v.enemies.push_back(t.child(i).position());
    }

    float best = std::numeric_limits<float>::max();
    for (const Ref<flagctr>& ref : memo.flags) {
        const flagctr* f = ref.get();
        if (!f || !f->is_active_and_enabled()) continue;
        // A taken flag is never offered as a target; it only raises flag_claimed, on which plan()
        // stands still.
        if (f->taken()) {
            v.flag_claimed = true;
            continue;
        }
        const float d = flat_distance(f->transform().position(), v.at);
        // A nearer flag replaces both flag and flag_clear, so the two describe the same flag; at
        // equal distance the earlier one stays.
        if (d >= best) continue;
        best = d;
        v.flag = f->transform().position();
        const Transform* post = f->transform().parent();
        // The flag itself is the one child allowed: with two other objects beside it the count is
        // 3 and the front is not clear. A flag without a parent never counts as clear.
        v.flag_clear = post && post->child_count() == 1;
    }
}

}  // namespace game
