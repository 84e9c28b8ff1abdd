/*
 * Runs a flag's capture as a timed sequence. The trigger handler filters the contact, marks the
 * flag as claimed and picks one of two coroutines by comparing the stored level with the flags
 * taken in this scene. Both lower, recolour and count the flag; the intermediate one then moves
 * the base, opens the next front and removes the flag, while the final one stores the next level
 * and reloads. UiManager carries the shared state between flags.
 */
#include "game/level/flagctr.h"

#include "engine/data/reflection.h"
#include "game/level/progress.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/mesh_renderer.h"
#include "game/level/gamemanager.h"
#include "game/level/materailctr.h"
#include "game/level/placement.h"
#include "game/level/progress_keys.h"
#include "game/level/sound_manager.h"
#include "game/level/ui_manager.h"

#include <string>

namespace game {

namespace {

constexpr int kLastFront = 7;         // from this many flags taken on, the next one is the last
constexpr float kLowering = 1.0f;     // the flag comes down
constexpr float kRecolour = 1.0f;     // it goes up in the player's colour
constexpr float kCounted = 0.5f;      // the count is shown before the base moves
constexpr float kFlagdown = 1.5f;     // the field is cleared of the player's units
constexpr float kWinToReload = 5.0f;  // the win is shown before the next level

void play(const char* name) {
    if (SoundManager::instance) SoundManager::instance->Play(name);
}

// The collider may sit on an untagged child of the commander, so the tag of the rigidbody it
// belongs to is tried as well.
bool is_commander(Collider& other) {
    if (other.game_object().tag() == "Player") return true;
    Rigidbody* body = other.attached_rigidbody();
    return body && body->game_object().tag() == "Player";
}

}  // namespace

bool flagctr::alone() const {
    const Transform* parent = transform().parent();
    return parent && parent->child_count() == 1;
}

void flagctr::update() {
    UiManager* ui = UiManager::instance.get();
    // Polled each frame; the active_self test avoids showing the hint again while it is already
    // up.
    if (ui && ui->sahm4 && !ui->sahm4->active_self() && alone() && stored_level() == 0)
        ui->sahm4->set_active(true);
}

void flagctr::on_trigger_enter(Collider& other) {
    log::info("eeeen");
    if (!is_commander(other)) return;
    if (!alone()) return;
    if (flago) return;
    // Set before either routine starts, so entering again during the waits cannot count the flag
    // twice.
    flago = true;
    show_placement("nat1");
    UiManager* ui = UiManager::instance.get();
    const int level = stored_level();
    const int c = ui ? ui->flagcount : 0;
    // With level 3, c = 0, 1 and 2 are intermediate and c = 3 is final. With level 12, c = 0 to 6
    // are intermediate and c = 7 is final.
    if (level == 0 || level == c || (level > c && c >= kLastFront)) start_routine(final_flag());
    else if (level > c) start_routine(intermediate());
    // level < c: claimed, never taken
}

void flagctr::lower() {
    if (transform().child_count() > 0)
        if (auto* anim = transform().child(0).game_object().get_component<Animator>()) anim->play("flaganim");
    play("flag");
}

void flagctr::paint_green() {
    UiManager* ui = UiManager::instance.get();
    if (!ui || !ui->green || transform().child_count() == 0) return;
    if (auto* r = transform().child(0).game_object().get_component<MeshRenderer>()) r->material = ui->green;
}

void flagctr::count_flag() {
    // The total is stored before the label is touched, so it counts even without a UI.
    const int flags = one_more(stored_flags());
    store_flags(flags);
    UiManager* ui = UiManager::instance.get();
    if (ui && ui->flaglvl) ui->flaglvl->text = std::to_string(flags);
}

Routine flagctr::intermediate() {
    lower();
    co_await wait_seconds(kLowering);
    paint_green();
    co_await wait_seconds(kRecolour);
    count_flag();
    play("win");
    co_await wait_seconds(kCounted);
    // Looked up again after the waits rather than held across them, since the UI may have gone
    // meanwhile.
    if (UiManager* ui = UiManager::instance.get()) {
        if (materailctr* base = ui->allmaterial.get()) {
            base->v = transform().position();
            base->go = true;
        }
        const int c = ui->flagcount;
        // `c` is the count before this flag, so the first flag opens entry 0. A missing entry only
        // logs; the count still advances.
        if (c >= 0 && c < static_cast<int>(ui->flapenempos.size()) && ui->flapenempos[c])
            ui->flapenempos[c]->set_active(true);
        else log::warning("flag: " + describe() + " finds no enemy front " + std::to_string(c) + " to show");
        ui->flagdown = true;
        ui->flagcount = c + 1;
    }
    co_await wait_seconds(kFlagdown);
    // Cleared before the flag destroys itself, as this routine is what raised it.
    if (UiManager* ui = UiManager::instance.get()) ui->flagdown = false;
    world().destroy(game_object());
}

Routine flagctr::final_flag() {
    lower();
    co_await wait_seconds(kLowering);
    paint_green();
    if (UiManager* ui = UiManager::instance.get(); ui && ui->wineffect) ui->wineffect->set_active(true);
    play("wingame");
    count_flag();
    co_await wait_seconds(kWinToReload);
    // Must precede the reload, because the new scene picks its content from the stored level.
    store_level(one_more(stored_level()));
    if (UiManager* ui = UiManager::instance.get()) ui->btn_retry();
    else world().load_scene(world().scene_index());
}

void flagctr::wingm() {
    log::info("win");
    store_level(one_more(stored_level()));
    if (UiManager* ui = UiManager::instance.get()) ui->btn_retry();
    else world().load_scene(world().scene_index());
}

void flagctr::fields(FieldList<flagctr>& f) { f.method("wingm", &flagctr::wingm); }

}  // namespace game
