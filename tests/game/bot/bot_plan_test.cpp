// The bot's choices from views of the field written by hand: what it goes
// for, when it presses the fight button, and how it gets out of a zone that
// does nothing.

#include "game/bot/bot_plan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace game;
using Goal = BotPlan::Goal;

namespace {

// A pause on a small field: the commander in the yard, two build sites
// (8 and 16), the soldier-level site, the zones at the gate, a grey and a
// gold coin nearby and an enemy group far ahead.
FieldView pause_view() {
    FieldView v;
    v.now = 100;
    v.commander = true;
    v.at = {0, 0, -40};
    v.health = 300;
    v.max_x = 10.5f;
    v.max_z = 300;
    v.sites = {{{-4, 0, -34}, 16}, {{4, 0, -34}, 8}};
    v.level_site = FieldView::Site{{0, 0, -36}, 30};
    v.coins = {{{2, 0, -38}, false}, {{-2, 0, -37}, true}};
    v.enemies = {{0, 0, 0}, {2, 0, 1}};
    v.fight_zone = glm::vec3(5, 0, -42);
    v.heal_zone = glm::vec3(-5, 0, -42);
    v.flag = glm::vec3(0, 0, -5);
    v.open_slots = 8;
    return v;
}

struct Case {
    std::string name;
    std::function<void(FieldView&)> change;
    Goal goal;
    glm::vec3 target;
};

}  // namespace

TEST(BotPlan, GoesForWhatTheFieldOffers) {
    const Case cases[] = {
        {"StandsWhileAFlagIsBeingTaken", [](FieldView& v) { v.flag_claimed = true; }, Goal::Stand, {0, 0, 0}},
        {"StandsInThePauseAfterAFlag", [](FieldView& v) { v.flagdown = true; }, Goal::Stand, {0, 0, 0}},
        {"HealsWhenHurt", [](FieldView& v) { v.health = 149; }, Goal::Heal, {-5, 0, -42}},
        {"NotYetHurtEnoughToHeal", [](FieldView& v) { v.health = 150; }, Goal::Coin, {2, 0, -38}},
        {"TakesAFlagThatStandsAlone",
         [](FieldView& v) { v.flag_clear = true, v.enemies.clear(); },
         Goal::Flag,
         {0, 0, -5}},
        {"TakesTheFlagAlsoDuringAFight",
         [](FieldView& v) { v.flag_clear = true, v.fight = true, v.enemies.clear(), v.soldiers = 5; },
         Goal::Flag,
         {0, 0, -5}},
        {"PicksUpGreyWhileItCannotPay", [](FieldView& v) { v.grey = 5; }, Goal::Coin, {2, 0, -38}},
        {"PaysTheCheapestSiteOnceItCan", [](FieldView& v) { v.grey = 8; }, Goal::Site, {4, 0, -34}},
        {"PaysWhatItHasWhenNoGreyIsLeft",
         [](FieldView& v) {
             v.grey = 3;
             v.coins.erase(v.coins.begin());
         },
         Goal::Site,
         {4, 0, -34}},
        {"PaysTheSoldierLevelWithGold", [](FieldView& v) { v.gold = 30; }, Goal::SoldierLevel, {0, 0, -36}},
        {"GreyIsOfNoUseOnceTheSitesAreBought",
         [](FieldView& v) {
             v.sites.clear();
             v.coins.pop_back();
         },
         Goal::FightZone,
         {5, 0, -42}},
        {"LeavesCoinsInReachOfEnemyFire",
         [](FieldView& v) {
             v.coins = {{{0, 0, -8}, false}};
             v.grey = 1;
         },
         Goal::Site,
         {4, 0, -34}},
        {"LeavesCoinsWhoseWayPassesEnemyFire",
         [](FieldView& v) {
             v.at = {0, 0, -40};
             v.enemies = {{0, 0, -25}};
             v.sites.clear();
             v.level_site.reset();
             v.coins = {{{0, 0, -10}, false}};
         },
         Goal::FightZone,
         {5, 0, -42}},
        {"LeavesAFieldEdgeCoinBeyondItsBounds",
         [](FieldView& v) {
             v.coins = {{{11, 0, -38}, false}};
             v.gold = 0;
             v.level_site.reset();
         },
         Goal::FightZone,
         {5, 0, -42}},
        {"WithNothingToDoGoesToTheFightZone",
         [](FieldView& v) {
             v.coins.clear();
             v.sites.clear();
             v.level_site.reset();
         },
         Goal::FightZone,
         {5, 0, -42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldView v = pause_view();
        c.change(v);
        BotMemory m;
        const BotPlan p = plan(v, m);
        EXPECT_EQ(p.goal, c.goal);
        if (c.goal != Goal::Stand) {
            EXPECT_EQ(p.target, c.target);
        }
        EXPECT_FALSE(p.press_fight);
    }
}

TEST(BotPlan, HealsUpToNearlyFullOnceStarted) {
    FieldView v = pause_view();
    BotMemory m;
    v.health = 100;
    EXPECT_EQ(plan(v, m).goal, Goal::Heal);
    v.health = 294;
    v.at = *v.heal_zone;
    EXPECT_EQ(plan(v, m).goal, Goal::Heal);
    v.health = 295;
    EXPECT_EQ(plan(v, m).goal, Goal::Coin);
}

// In the fight zone with nothing left to buy: the button is pressed once
// soldiers stand and the formation is full, or no soldier has come for a
// while; never with no soldier (the fight would end at once, or never with no
// tent); not during a fight; not twice within a second.
TEST(BotPlan, PressesTheFightButtonWhenTheArmyIsReady) {
    struct Press {
        std::string name;
        int soldiers, tanks;
        double soldiers_for;  // seconds the count has stood
        bool fight, button, inside;
        bool press;
    };
    const Press cases[] = {
        {"FullFormation", 8, 0, 0, false, true, true, true},
        {"FormationStillFilling", 5, 1, 2, false, true, true, false},
        {"TentsHaveStoppedMakingSoldiers", 5, 0, 6, false, true, true, true},
        {"TanksButNoSoldier", 0, 2, 30, false, true, true, false},
        {"AlreadyFighting", 8, 0, 0, true, true, true, false},
        {"ButtonNotShown", 8, 0, 0, false, false, true, false},
        {"NotYetInTheZone", 8, 0, 0, false, true, false, false},
    };
    for (const Press& c : cases) {
        SCOPED_TRACE(c.name);
        FieldView v = pause_view();
        v.coins.clear();
        v.sites.clear();
        v.level_site.reset();
        v.at = c.inside ? *v.fight_zone : glm::vec3(5, 0, -36);
        v.fight = c.fight;
        v.fight_button = c.button;
        v.tanks = c.tanks;
        BotMemory m;
        m.soldiers = c.soldiers;
        m.soldiers_since = v.now - c.soldiers_for;
        v.soldiers = c.soldiers;
        const BotPlan p = plan(v, m);
        EXPECT_EQ(p.goal, Goal::FightZone);
        EXPECT_EQ(p.press_fight, c.press);
        if (c.press) {
            v.now += 0.5;
            EXPECT_FALSE(plan(v, m).press_fight) << "pressed again within a second";
            v.now += 0.6;
            EXPECT_TRUE(plan(v, m).press_fight) << "a fight that did not start is asked again";
        }
    }
}

// A soldier level bought with gold left over: the site takes no more until
// the commander walks out and in again. After a second in the zone without a
// coin paid the bot steps out sideways, then comes back.
TEST(BotPlan, StepsOutOfAZoneThatDoesNothingAndComesBack) {
    FieldView v = pause_view();
    v.coins.clear();
    v.gold = 12;
    v.at = v.level_site->at;
    BotMemory m;
    EXPECT_EQ(plan(v, m).goal, Goal::SoldierLevel);
    v.now += 0.5;
    v.gold = 11;  // a coin paid: the zone works
    EXPECT_EQ(plan(v, m).goal, Goal::SoldierLevel);
    v.now += 0.9;
    EXPECT_EQ(plan(v, m).goal, Goal::SoldierLevel);
    v.now += 0.2;  // 1.1 s since the last coin
    const BotPlan out = plan(v, m);
    ASSERT_EQ(out.goal, Goal::StepOut);
    EXPECT_GE(glm::length(out.target - v.level_site->at), 3.9f);
    EXPECT_LT(std::abs(out.target.x), std::abs(v.level_site->at.x) + 4.1f)
        << "towards the middle of the field";
    v.now += 0.5;
    v.at = out.target;
    EXPECT_EQ(plan(v, m).goal, Goal::StepOut);
    v.now += 0.6;
    EXPECT_EQ(plan(v, m).goal, Goal::SoldierLevel);
}

// Standing in the fight zone while the button is shown is no stall, however
// long the formation takes; a zone entered without the button showing is.
TEST(BotPlan, WaitsInTheFightZoneOnlyWhileItsButtonShows) {
    FieldView v = pause_view();
    v.coins.clear();
    v.sites.clear();
    v.level_site.reset();
    v.at = *v.fight_zone;
    v.soldiers = 2;
    v.fight_button = true;
    BotMemory m;
    m.soldiers = 2;
    m.soldiers_since = v.now;
    for (int i = 0; i < 40; ++i, v.now += 0.1) ASSERT_EQ(plan(v, m).goal, Goal::FightZone) << i;
    BotMemory entered;  // walked in, and the button did not come up
    v.fight_button = false;
    EXPECT_EQ(plan(v, entered).goal, Goal::FightZone);
    v.now += 0.9;
    EXPECT_EQ(plan(v, entered).goal, Goal::FightZone);
    v.now += 0.2;
    EXPECT_EQ(plan(v, entered).goal, Goal::StepOut);
}

// A flag alone under its parent is taken once no enemy unit stands near it
// any more (the rest of its front would fire on the commander and on the
// base that moves up), or after a minute of waiting for that.
TEST(BotPlan, TakesALoneFlagOnceItsFrontHasFallen) {
    FieldView v = pause_view();
    v.coins.clear();
    v.sites.clear();
    v.level_site.reset();
    v.fight = true;
    v.flag_clear = true;
    v.enemies = {{6, 0, 12}};  // 18 m from the flag
    BotMemory m;
    EXPECT_EQ(plan(v, m).goal, Goal::FightZone);
    v.now += 59;
    EXPECT_EQ(plan(v, m).goal, Goal::FightZone);
    v.now += 1;
    EXPECT_EQ(plan(v, m).goal, Goal::Flag) << "waited a minute";

    BotMemory fresh;
    v.enemies = {{0, 0, 25}};  // 30 m beyond the flag
    EXPECT_EQ(plan(v, fresh).goal, Goal::Flag);
    v.enemies.clear();
    EXPECT_EQ(plan(v, fresh).goal, Goal::Flag);
}
