/*
 * Moves coins by changing their parent: a touched coin goes under a stack anchor, a paid one under
 * the site's tagbug, and the coin's own update then slides or flies it there. Entering a site
 * clears myexit and starts coingo or goldcoingo; leaving, emptying the stack or meeting the price
 * sets it, and the routine sees that at its next step. The purse is counted from the anchors'
 * children, so labels are refreshed after a change of parent. Healing runs apart from this,
 * through startheal and update.
 */
#include "game/economy/coincolid.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/combat/dotmanager.h"
#include "game/economy/instantbox.h"
#include "game/economy/solidlvlup.h"
#include "game/level/placement.h"
#include "game/level/progress.h"
#include "game/level/sound_manager.h"
#include "game/level/ui_manager.h"

#include <string>

namespace game {

namespace {

void play(const char* name) {
    if (SoundManager::instance) SoundManager::instance->Play(name);
}

void set_label(const Ref<Text>& label, int value) {
    if (label) label->text = std::to_string(value);
}

void show(const Ref<GameObject>& go, bool on) {
    if (go) go->set_active(on);
}

// A coin already in a stack or on its way to a site is not picked up again
// (a coin can touch the commander's trigger and body in the same step).
bool free_coin(const GameObject& coin) {
    const Transform* parent = coin.transform().parent();
    if (!parent) return true;
    const GameObject& holder = parent->game_object();
    return holder.name() != "grisbug" && holder.name() != "goldbug" && holder.tag() != "tagneeded";
}

void switch_off_colliders(GameObject& coin) {
    for (Collider* c : coin.get_components<Collider>()) c->set_enabled(false);
}

}  // namespace

// ===== Pickup ==============================================================

void coincolid::on_collision_enter(Collision& contact) {
    if (contact.collider) pick_up(contact.collider->game_object(), false);
}

void coincolid::pick_up(GameObject& coin, bool through_trigger) {
    const bool grey = coin.tag() == "griscoin";
    const bool gold = coin.tag() == "goldcoin";
    if (!grey && !gold) return;
    const Ref<Transform>& stack = grey ? grisbug : goldbug;
    // Checked before anything is changed, so a refused coin keeps its colliders and parent.
    if (!stack || !free_coin(coin)) return;
    // A carried coin moves with the commander's body: its collider would
    // enter every zone the commander enters and pay twice. It takes no part
    // in contacts from now on (paying would switch it off anyway).
    switch_off_colliders(coin);
    coin.transform().set_parent(stack.get(), true);
    show_counts();
    play("tag");
    UiManager* ui = UiManager::instance.get();
    // coing makes this a one-time switch; a coin taken by solid contact passes false and leaves it
    // for a later trigger pickup.
    if (grey && through_trigger && ui && !ui->coing && stored_level() == 0) {
        ui->coing = true;
        show(ui->sahm1, false);
        show(ui->sahm2, true);
    }
}

void coincolid::show_counts() {
    UiManager* ui = UiManager::instance.get();
    if (!ui) return;
    if (grisbug) set_label(ui->griscount, grisbug->child_count());
    if (goldbug) set_label(ui->goldcount, goldbug->child_count());
}

// ===== Zones ===============================================================

void coincolid::on_trigger_enter(Collider& other) {
    GameObject& go = other.game_object();
    const std::string& tag = go.tag();
    if (tag == "instantbox") {
        // A price already at 0 is refused: one more coin would take it to -1, past the == 0 test
        // that finishes a site.
        if (auto* site = go.get_component<instantbox>(); site && site->numbercointag >= 1) {
            myexit = false;
            if (grisbug && grisbug->child_count() > 0) start_paying(coingo(go));
        }
    } else if (tag == "solidlvl") {
        if (auto* site = go.get_component<solidlvlup>(); site && site->numbercointag >= 1) {
            myexit = false;
            if (goldbug && goldbug->child_count() > 0) start_paying(goldcoingo(go));
        }
    } else if (tag == "fight") {
        if (UiManager::instance) show(UiManager::instance->buttonfight, true);
    } else if (tag == "griscoin" || tag == "goldcoin") {
        pick_up(go, true);
    } else if (tag == "heal") {
        const auto* hp = get_component<healthctr>();
        // Tested on entry only: coming in at 300 leaves healing off, even if health drops during
        // the visit.
        if (hp && hp->health < kFullHealth) startheal = true;
    }
}

void coincolid::on_trigger_exit(Collider& other) {
    const std::string& tag = other.game_object().tag();
    if (tag == "instantbox" || tag == "solidlvl") myexit = true;
    else if (tag == "fight") {
        if (UiManager::instance) show(UiManager::instance->buttonfight, false);
    } else if (tag == "heal") startheal = false;
}

void coincolid::update() {
    if (!startheal) return;
    // One point a frame: 240 to 300 takes 60 frames. startheal stays set at 300, so a loss inside
    // the zone is healed again.
    if (auto* hp = get_component<healthctr>(); hp && hp->health < kFullHealth) ++hp->health;
}

// ===== Paying ==============================================================

void coincolid::start_paying(Routine routine) {
    // A routine asleep in its wait would miss a quick exit and re-entry, since myexit is back to
    // false when it wakes; two would then pay side by side.
    if (paying_) stop_routine(paying_);
    paying_ = start_routine(std::move(routine));
}

bool coincolid::pay_one(Transform& stack, const Ref<Transform>& target) {
    if (stack.child_count() == 0 || !target) return false;
    // Taking index 0 moves the coins above down one place each, so the rest of the stack slides
    // down by one spacing.
    GameObject& coin = stack.child(0).game_object();
    switch_off_colliders(coin);
    coin.transform().set_parent(target.get(), true);
    return true;
}

Routine coincolid::coingo(Ref<GameObject> g) {
    while (!myexit) {
        // Looked up anew at each step, because the site can be destroyed during the wait and a
        // pointer kept across it would dangle.
        instantbox* site = g ? g->get_component<instantbox>() : nullptr;
        // The site may be gone (paid by another visit) or the stack emptied
        // by another routine: nothing is left to pay.
        if (!site || !grisbug || !pay_one(*grisbug, site->tagbug)) break;
        // With a price of 5 and 3 coins, the stack empties with 2 left on the site, which the next
        // visit goes on from. With a price of 3 and 5 coins, the third payment finishes it after
        // 0.4 s and 2 coins stay.
        --site->numbercointag;
        set_label(site->numbertag, site->numbercointag);
        if (site->numbercointag == 0) {
            show_placement("nat");
            myexit = true;
            site->instantobject = true;
        }
        if (grisbug->child_count() == 0) myexit = true;
        show_counts();
        play("tagto");
        co_await wait_seconds(kPayInterval);
    }
}

Routine coincolid::goldcoingo(Ref<GameObject> g) {
    while (!myexit) {
        solidlvlup* site = g ? g->get_component<solidlvlup>() : nullptr;
        if (!site || !goldbug || !pay_one(*goldbug, site->tagbug)) break;
        --site->numbercointag;
        if (site->numbertag) site->numbertag->text = std::to_string(site->numbercointag);
        if (site->numbercointag == 0) {
            show_placement("nat");
            myexit = true;
            // Stored before the next two calls, so both run with the raised level in place.
            store_soldier_level(one_more(stored_soldier_level()));
            site->show_price();
            if (auto* slots = world().find_object_of_type<dotmanager>()) slots->editdot();
            site->instantobject = true;
        }
        if (goldbug->child_count() == 0) myexit = true;
        show_counts();
        play("tagto");
        co_await wait_seconds(kPayInterval);
    }
}

void coincolid::fields(FieldList<coincolid>& f) {
    f.field("grisbug", &coincolid::grisbug)
        .field("goldbug", &coincolid::goldbug)
        .field("startheal", &coincolid::startheal);
}

}  // namespace game
