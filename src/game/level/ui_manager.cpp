/*
 * Runs a level's labels, buttons and outcome. A death travels by flag: losegm sets die, the next
 * update turns it into one diereld routine, and that reloads the scene after a delay. The reward
 * buttons share reward, which greys them, requests a video and spawns an object on completion; the
 * completion, the store's listener or the time limit in update ends the wait. Scene reloads carry
 * no level number, so progress has to be stored before one is started.
 */
#include "game/level/ui_manager.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/prefs/pref_store.h"
#include "game/level/gamemanager.h"
#include "game/level/materailctr.h"
#include "game/level/placement.h"
#include "game/level/progress.h"
#include "game/level/progress_keys.h"
#include "game/level/sound_manager.h"

#include <string>

namespace game {

namespace {

constexpr float kDeathReloadDelay = 4.0f;  // seconds from the death to the reload

// Without a gamemanager this is 0, which makes nextlvl store the new level without reloading.
int level_content_count() {
    return gamemanager::instance ? static_cast<int>(gamemanager::instance->LevelsContenu.size()) : 0;
}

void play(const char* name) {
    if (SoundManager::instance) SoundManager::instance->Play(name);
}

void set_active(const Ref<GameObject>& go, bool on) {
    if (go) go->set_active(on);
}

}  // namespace

// ===== Lifecycle ===========================================================

void UiManager::awake() {
    // The first controller to wake keeps the slot. Registration after a reload relies on the
    // reference reading as empty once the old controller is destroyed.
    if (!instance) instance = this;
}

void UiManager::start() {
    show_placement("pat");
    show_banner(true);
    const int level = stored_level();
    // Shown counted from 1, in 64 bits: the stored number is not limited.
    if (LevelText) LevelText->text = "关卡 " + std::to_string(static_cast<long long>(level) + 1);
    if (flaglvl) flaglvl->text = std::to_string(stored_flags());
    // These objects are kept for stored level 0 alone. Later code tests sahm3 before using it, so
    // it may be gone by then.
    if (level >= 1) {
        for (Ref<GameObject>* hint : {&sahm1, &sahm2, &sahm3, &sahm4})
            if (*hint) world().destroy(**hint);
    }
}

// The id is still 0 if no listener was ever registered, and stopping 0 does nothing.
void UiManager::on_destroy() { stop_reward_video_end(video_end_listener_); }

void UiManager::update() {
    // Unscaled time lets the wait run out even while game time is slowed or stopped.
    if (reward_showing_ && world().time.unscaled_time() - reward_since_ > kRewardWaitLimit)
        set_reward_showing(false);
    if (die) {
        // Cleared before the routine starts; otherwise every frame of the delay would start
        // another reload.
        die = false;
        start_routine(diereld());
    }
}

Routine UiManager::diereld() {
    co_await wait_seconds(kDeathReloadDelay);
    btn_retry();
}

// ===== Controls ============================================================

void UiManager::fightstart() {
    // The sounds mark only the change into a fight, whereas the placement request below goes out
    // on every call.
    if (!fight) {
        play("charge");
        play("alarm");
    }
    show_placement("nat1");
    fight = true;
    // chargeg makes this a one-time step: later charges at level 0 leave sahm3 alone.
    if (stored_level() == 0 && !chargeg) {
        chargeg = true;
        set_active(sahm3, false);
    }
}

void UiManager::losegm() {
    play("hurt");
    // Detached before plr is destroyed, because an effect placed under the player would be
    // destroyed along with it and could not be shown below.
    if (effectlose) effectlose->transform().set_parent(nullptr);
    if (plr) world().destroy(*plr);
    set_active(effectlose, true);
    play("lose");
    // Only a flag is raised here, so several calls before the next update still lead to one
    // reload.
    die = true;
}

// Loads the same scene index again; the level played comes from stored progress, which lets retry
// and next level share this call.
void UiManager::btn_retry() { world().load_scene(world().scene_index()); }

void UiManager::nextlvl() {
    const int level = one_more(stored_level());
    store_level(level);
    // With content for 9 levels, finishing level 7 stores 8 and reloads, while finishing level 8
    // stores 9 and does not reload from here.
    if (level < level_content_count()) btn_retry();
}

void UiManager::AddJ() { reward(&UiManager::AdJ); }
void UiManager::AddY() { reward(&UiManager::AdY); }

// While a reward video shows, the buttons are greyed and a press does
// nothing: a second request would replace the first one's reward. The video
// ends with its reward, or when the store reports it closed or failed, or
// after kRewardWaitLimit seconds without word. The completion may come after
// this controller is gone (a store's video can outlast the scene); then there
// is nowhere to put the reward.
void UiManager::reward(TemplateRef UiManager::*which) {
    if (reward_showing_) return;
    Ref<UiManager> self(this);
    // Must precede the request: an ad channel of NONE runs the completion inside show_placement,
    // and greying the buttons after that would leave them locked until the time limit. Without an
    // ad service they stay usable.
    if (placements_available()) set_reward_showing(true);
    // The completion does not test reward_showing_, so a reward that arrives after the time limit,
    // or after the store reported the video closed, is still given.
    show_placement("video", [self, which] {
        if (!self) return;
        self->set_reward_showing(false);
        // which points to a member, so the template is read at completion, not when the button was
        // pressed.
        const TemplateRef& tpl = (*self).*which;
        if (!tpl || !self->Pla) return;
        // glm takes w first here, so 1, 0, 0, 0 means no rotation.
        self->world().instantiate(*tpl, self->Pla->transform().position(), glm::quat(1, 0, 0, 0));
    });
}

void UiManager::set_reward_showing(bool on) {
    reward_showing_ = on;
    // Also stamped when switching off, which is harmless since update reads it only while a video
    // shows.
    reward_since_ = world().time.unscaled_time();
    for (const Ref<Button>& b : rewardButtons)
        if (b) b->interactable = !on;
    // Registered at the first showing and kept until on_destroy, so repeated videos do not pile up
    // listeners. Without a store bridge the id stays 0 and the next showing tries again.
    if (on && !video_end_listener_) {
        Ref<UiManager> self(this);
        video_end_listener_ = on_reward_video_end([self] {
            if (self) self->set_reward_showing(false);
        });
    }
}

void UiManager::OpenYinsi() { set_active(yinsiPanel, true); }
void UiManager::CloseYinsi() { set_active(yinsiPanel, false); }
void UiManager::OpenShiling() { set_active(shilingPanel, true); }
void UiManager::CloseShiling() { set_active(shilingPanel, false); }

// The reward wait and the listener id are not registered as fields, so they begin at their
// defaults in each new controller.
void UiManager::fields(FieldList<UiManager>& f) {
    f.field("yinsiPanel", &UiManager::yinsiPanel)
        .field("shilingPanel", &UiManager::shilingPanel)
        .field("AdJ", &UiManager::AdJ)
        .field("AdY", &UiManager::AdY)
        .field("Pla", &UiManager::Pla)
        .field("LevelText", &UiManager::LevelText)
        .field("flaglvl", &UiManager::flaglvl)
        .field("sahm1", &UiManager::sahm1)
        .field("sahm2", &UiManager::sahm2)
        .field("sahm3", &UiManager::sahm3)
        .field("sahm4", &UiManager::sahm4)
        .field("fight", &UiManager::fight)
        .field("buttonfight", &UiManager::buttonfight)
        .field("griscount", &UiManager::griscount)
        .field("goldcount", &UiManager::goldcount)
        .field("flagcount", &UiManager::flagcount)
        .field("flapenempos", &UiManager::flapenempos)
        .field("allmaterial", &UiManager::allmaterial)
        .field("green", &UiManager::green)
        .field("flagdown", &UiManager::flagdown)
        .field("wineffect", &UiManager::wineffect)
        .field("plr", &UiManager::plr)
        .field("effectlose", &UiManager::effectlose)
        .field("coing", &UiManager::coing)
        .field("tentg", &UiManager::tentg)
        .field("chargeg", &UiManager::chargeg)
        .field("rewardButtons", &UiManager::rewardButtons)
        .method("fightstart", &UiManager::fightstart)
        .method("losegm", &UiManager::losegm)
        .method("btn_retry", &UiManager::btn_retry)
        .method("nextlvl", &UiManager::nextlvl)
        .method("AddJ", &UiManager::AddJ)
        .method("AddY", &UiManager::AddY)
        .method("OpenYinsi", &UiManager::OpenYinsi)
        .method("CloseYinsi", &UiManager::CloseYinsi)
        .method("OpenShiling", &UiManager::OpenShiling)
        .method("CloseShiling", &UiManager::CloseShiling);
}

}  // namespace game
