#pragma once
// UiManager: the level controller. It runs one attempt at one level, from the
// scene load to the win, the death or a retry, and holds the attempt's shared
// state, which units and spawners poll every frame:
//   fight     the player's units attack (set by the fight button, cleared by
//             the soldier tents when the player has no unit left)
//   flagdown  the pause after an intermediate flag is taken
// It also writes the on-screen labels, owns the first-level tutorial hints and
// answers the level's controls: fight, retry, next level, the two reward
// videos and the two notice panels.
//
// There is no scene per level: every ending reloads the current scene, and
// the level it shows comes from the progress store (gamemanager).

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/data/fields.h"
#include "engine/render/material.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/game.h"

#include <memory>
#include <vector>

namespace game {

class materailctr;

class UiManager : public Behaviour {
public:
    static inline Ref<UiManager> instance;  // the registered level controller

    Ref<GameObject> yinsiPanel;                  // privacy-policy notice panel
    Ref<GameObject> shilingPanel;                // age-appropriateness notice panel
    TemplateRef AdJ;                             // the reward of AddJ
    TemplateRef AdY;                             // the reward of AddY
    Ref<GameObject> Pla;                         // rewards appear at its position
    Ref<Text> LevelText;                         // level caption: "关卡 " + (level + 1)
    Ref<Text> flaglvl;                           // flags taken over all levels
    Ref<GameObject> sahm1, sahm2, sahm3, sahm4;  // the first level's tutorial hints
    bool fight = false;                          // the player's units attack
    Ref<GameObject> buttonfight;                 // the fight button, shown inside the fight zone
    Ref<Text> griscount;                         // grey coins the commander carries
    Ref<Text> goldcount;                         // gold coins the commander carries
    int flagcount = 0;                           // flags taken since this scene load
    std::vector<Ref<GameObject>> flapenempos;    // further enemy fronts, one per flag
    Ref<materailctr> allmaterial;                // the player's base
    std::shared_ptr<Material> green;             // colour of a taken flag
    bool flagdown = false;                       // the pause after an intermediate flag
    Ref<GameObject> wineffect;                   // shown when the level is won
    Ref<GameObject> plr;                         // the commander; destroyed when it dies
    Ref<GameObject> effectlose;                  // the death effect
    bool coing = false;                          // hint step "first grey coin" done
    bool tentg = false;                          // hint step "first soldier tent" done
    bool chargeg = false;                        // hint step "first fight start" done
    // The two reward-video buttons: greyed and deaf while a reward video shows.
    std::vector<Ref<Button>> rewardButtons;
    static constexpr double kRewardWaitLimit = 40;  // seconds (unscaled) before the buttons come back anyway

    // --- Controls ------------------------------------------------------------
    void fightstart();  // starts the fight; asks for "nat1" every time
    void losegm();      // the commander's death; the scene reloads 4 s later
    void btn_retry();   // reloads the current scene
    void nextlvl();     // raises the stored level; reloads while content remains
    void AddJ();        // reward video; its completion creates AdJ at Pla
    void AddY();        // reward video; its completion creates AdY at Pla
    bool reward_showing() const { return reward_showing_; }
    void OpenYinsi();
    void CloseYinsi();
    void OpenShiling();
    void CloseShiling();

    static void fields(FieldList<UiManager>& f);

protected:
    void awake() override;
    void on_destroy() override;
    void start() override;
    void update() override;

private:
    Routine diereld();  // waits 4 s, then retries
    void reward(TemplateRef UiManager::*which);
    void set_reward_showing(bool on);
    bool die = false;              // set by the death, consumed on the next frame
    bool reward_showing_ = false;  // a reward video was asked for and has not ended
    double reward_since_ = 0;      // unscaled time of that request
    int video_end_listener_ = 0;
};

}  // namespace game
