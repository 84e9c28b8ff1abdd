// The level controller: labels and hints at the start, the fight button, the
// death and its timed reload, retry and next level, rewards and panels.

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/level_scene.h"

#include <gtest/gtest.h>

#include <limits>

using namespace fftest;

// Hello world: on a fresh store the caption reads "关卡 1", the flag label
// the stored flag count, and the level 0 hints stay.
TEST(LevelController, FreshStoreShowsLevelOne) {
    LevelWorld lw;
    EXPECT_EQ(lw.ui().LevelText->text, "关卡 1");
    EXPECT_EQ(lw.ui().flaglvl->text, "0");
    EXPECT_TRUE(lw.ui().sahm1);
    EXPECT_TRUE(lw.ui().sahm4);
    EXPECT_FALSE(lw.ui().fight);
}

TEST(LevelController, CaptionFlagLabelAndHintsFollowTheStore) {
    struct Case {
        int level, flags;
        const char* caption;
        bool hints_kept;
    };
    for (const Case& c : {Case{0, 3, "关卡 1", true}, Case{1, 0, "关卡 2", false},
                          Case{4, 17, "关卡 5", false}, Case{2147483647, 0, "关卡 2147483648", false}}) {
        SCOPED_TRACE(c.level);
        open_prefs_in_memory();
        prefs().set_int("firsttime", 0);
        prefs().set_int("level", c.level);
        prefs().set_int("flaglvl", c.flags);
        World w;
        w.system<AudioSystem>().use_silent(true);
        w.set_scene_source(std::make_shared<LevelScene>());
        w.load_scene_now(0);
        w.step(kStep);
        UiManager& ui = *UiManager::instance;
        EXPECT_EQ(ui.LevelText->text, c.caption);
        EXPECT_EQ(ui.flaglvl->text, std::to_string(c.flags));
        w.step(kStep);  // the destroys are done at the end of the first frame
        for (auto* hint : {&ui.sahm1, &ui.sahm2, &ui.sahm3, &ui.sahm4}) EXPECT_EQ(bool(*hint), c.hints_kept);
        close_prefs();
    }
}

TEST(LevelController, AsksForThePatchAndSwitchesTheBannerOnAtTheStart) {
    open_prefs_in_memory();
    log::Memory log;
    World w;
    w.system<AudioSystem>().use_silent(true);
    w.set_scene_source(std::make_shared<LevelScene>());
    w.load_scene_now(0);
    EXPECT_FALSE(VantoAdManager::Instance()->ShowBannerAble());
    w.step(kStep);
    EXPECT_EQ(log.count("广告调用 : → pat"), 1);
    EXPECT_TRUE(VantoAdManager::Instance()->ShowBannerAble());
    close_prefs();
}

TEST(LevelController, FightButtonTwicePlaysTheHornOnceAndAsksTwice) {
    LevelWorld lw;
    log::Memory log;
    lw.ui().fightstart();
    EXPECT_TRUE(lw.ui().fight);
    EXPECT_TRUE(lw.effect("charge").is_playing());
    EXPECT_TRUE(lw.effect("alarm").is_playing());
    lw.wait(0.5f);
    lw.ui().fightstart();
    lw.w.step(kStep);
    // Neither effect was started again: both are still half a second in.
    EXPECT_GT(lw.effect("charge").time(), 0.4f);
    EXPECT_GT(lw.effect("alarm").time(), 0.4f);
    EXPECT_EQ(log.count("广告调用 : → nat1"), 2);
    // Level 0: the first fight start ends the third hint.
    EXPECT_TRUE(lw.ui().chargeg);
    EXPECT_FALSE(lw.ui().sahm3->active_self());
}

TEST(LevelController, FightStartAfterTheFightEndedSoundsAgain) {
    LevelWorld lw;
    lw.ui().fightstart();
    lw.wait(0.5f);
    lw.ui().fight = false;  // the tents end the fight
    lw.ui().fightstart();
    lw.w.step(kStep);
    EXPECT_LT(lw.effect("charge").time(), 0.1f);
}

TEST(LevelController, DeathDetachesTheEffectAndReloadsTheSameLevelFourSecondsLater) {
    LevelWorld lw(5, 2);
    prefs().set_int("flaglvl", 6);
    Ref<GameObject> commander = lw.ui().plr;
    Ref<GameObject> effect = lw.ui().effectlose;
    lw.ui().losegm();
    EXPECT_TRUE(lw.effect("hurt").is_playing());
    EXPECT_TRUE(lw.effect("lose").is_playing());
    EXPECT_EQ(effect->transform().parent(), nullptr);
    EXPECT_TRUE(effect->active_self());
    lw.w.step(kStep);
    EXPECT_FALSE(commander);
    EXPECT_TRUE(effect);

    lw.wait(3.9f);
    EXPECT_EQ(lw.scene->loads, 1);
    lw.wait(0.2f);
    EXPECT_EQ(lw.scene->loads, 2);
    EXPECT_EQ(prefs().get_int("level"), 2);
    EXPECT_EQ(prefs().get_int("flaglvl"), 6);
    EXPECT_FALSE(effect);  // it went with the old scene
}

TEST(LevelController, RetryReloadsAndNextLevelReloadsOnlyWhileContentRemains) {
    struct Case {
        int level;
        int stored_after;
        bool reloads;
    };
    // A level at the end of the store's integers stays there instead of wrapping negative.
    const int last = std::numeric_limits<int>::max();
    for (const Case& c : {Case{1, 2, true}, Case{3, 4, true}, Case{4, 5, false}, Case{last, last, false}}) {
        SCOPED_TRACE(c.level);
        LevelWorld lw(5, c.level);
        lw.ui().nextlvl();
        lw.w.step(kStep);
        EXPECT_EQ(prefs().get_int("level"), c.stored_after);
        EXPECT_EQ(lw.scene->loads, c.reloads ? 2 : 1);
    }
    LevelWorld lw;
    lw.ui().btn_retry();
    lw.w.step(kStep);
    EXPECT_EQ(lw.scene->loads, 2);
    EXPECT_EQ(prefs().get_int("level"), 0);
}

TEST(LevelController, RewardsAppearAtThePlaceWhenTheVideoCompletes) {
    LevelWorld lw;
    lw.ui().Pla->transform().set_position({3, 0, 7});
    // Without a store the reward exists before the request is logged.
    int logged_after_reward = 0;
    auto previous = log::set_sink([&](log::Level, std::string_view line) {
        if (line.find("广告调用 : → video") != std::string_view::npos)
            logged_after_reward += lw.w.find("RewardJ") != nullptr;
    });
    lw.ui().AddJ();
    log::set_sink(previous);
    EXPECT_EQ(logged_after_reward, 1);
    lw.ui().AddY();
    GameObject* j = lw.w.find("RewardJ");
    GameObject* y = lw.w.find("RewardY");
    ASSERT_NE(j, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(j->transform().position(), glm::vec3(3, 0, 7));
    EXPECT_EQ(y->transform().position(), glm::vec3(3, 0, 7));
}

TEST(LevelController, ARewardWhoseVideoNeverCompletesCreatesNothing) {
    LevelWorld lw;
    VantoAdManager::Instance()->channel = Channel::OPPO;  // no rules loaded: no video
    lw.ui().AddJ();
    lw.wait(1.0f);
    EXPECT_EQ(lw.w.find("RewardJ"), nullptr);
}

// While a reward video shows, both reward buttons are greyed and a press asks
// for nothing (a second request would replace the first video's reward). The
// store's close or failure of the video, or a long silence, brings them back.
TEST(LevelController, RewardButtonsRestWhileARewardVideoShows) {
    LevelWorld lw;
    UiManager& ui = lw.ui();
    GameObject& canvas = *lw.w.find("Canvas");
    for (const char* name : {"RewardJButton", "RewardYButton"})
        ui.rewardButtons.push_back(lw.w.create(name, &canvas.transform()).add_component<Button>());
    VantoAdManager& ads = *VantoAdManager::Instance();
    int asked = 0;
    ads.onDecision = [&](const AdDecision& d) { asked += d.key == "video"; };
    ads.channel = Channel::OPPO;  // a store: the video's end comes later, or never
    ui.AddJ();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ui.reward_showing());
    for (const Ref<Button>& b : ui.rewardButtons) EXPECT_FALSE(b->interactable);
    ui.AddY();
    ui.AddJ();
    EXPECT_EQ(asked, 1);
    // The store reports the video closed (or failed): the buttons come back.
    for (const char* event : {"onAdClose", "onAdFailed"}) {
        ASSERT_TRUE(lw.w.send_message("SDKManager", event, R"({"type":"40","param":"3","msg":""})"));
        EXPECT_FALSE(ui.reward_showing()) << event;
        for (const Ref<Button>& b : ui.rewardButtons) EXPECT_TRUE(b->interactable) << event;
        ui.AddY();
        EXPECT_TRUE(ui.reward_showing()) << event;
    }
    EXPECT_EQ(asked, 3);
    // Without word from the store they come back after the wait limit.
    lw.wait(static_cast<float>(UiManager::kRewardWaitLimit) - 1);
    EXPECT_TRUE(ui.reward_showing());
    lw.wait(2);
    EXPECT_FALSE(ui.reward_showing());
    EXPECT_TRUE(ui.rewardButtons[0]->interactable);
    // Without a store the reward comes at once and the buttons never rest.
    ads.channel = Channel::NONE;
    ui.AddJ();
    EXPECT_FALSE(ui.reward_showing());
    EXPECT_TRUE(ui.rewardButtons[1]->interactable);
    EXPECT_NE(lw.w.find("RewardJ"), nullptr);
}

TEST(LevelController, NoticePanelsOpenAndClose) {
    LevelWorld lw;
    UiManager& ui = lw.ui();
    ui.OpenYinsi();
    EXPECT_TRUE(ui.yinsiPanel->active_self());
    EXPECT_FALSE(ui.shilingPanel->active_self());
    ui.CloseYinsi();
    ui.OpenShiling();
    EXPECT_FALSE(ui.yinsiPanel->active_self());
    EXPECT_TRUE(ui.shilingPanel->active_self());
    ui.CloseShiling();
    EXPECT_FALSE(ui.shilingPanel->active_self());
}

TEST(LevelController, TheFirstControllerOfASceneStaysRegistered) {
    LevelWorld lw;
    Ref<UiManager> first = UiManager::instance;
    GameObject& other = lw.w.create("Second");
    other.add_component<UiManager>();
    EXPECT_EQ(UiManager::instance, first);
    lw.ui().btn_retry();
    lw.w.step(kStep);
    EXPECT_NE(UiManager::instance, first);  // the reloaded scene's controller
    EXPECT_TRUE(UiManager::instance);
}
