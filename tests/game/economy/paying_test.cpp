// The commander's economy through real contacts: coins picked up into the
// stacks, paid into build sites and the soldier-level site at five a second,
// the reveal of what a site builds, the heal and fight zones and the first
// level's coin hint.

#include "economy_world.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

#include <gtest/gtest.h>

using namespace fftest;

namespace {

constexpr int kFramesPerCoin = 12;  // 0.2 s at 60 frames a second
const glm::vec3 kSite{4, 0, 0};
const glm::vec3 kAway{0, 0, -30};

// Runs frames until the grey or gold stack shrinks (at most 1 s); true if it did.
bool until_paid(EconomyWorld& e, Transform& stack) {
    const int before = stack.child_count();
    for (int i = 0; i < 60; ++i) {
        e.w.step(kStep);
        if (stack.child_count() < before) return true;
    }
    return false;
}

std::string text(const Ref<Text>& t) { return t ? t->text : "<none>"; }

TEST(Paying, OneCoinOnEntryThenOneEveryFifthOfASecondWhileInside) {
    EconomyWorld e;
    e.carry("griscoin", 10);
    instantbox& site = e.site("25", kSite);
    e.w.step(kStep);
    EXPECT_EQ(site.numbercointag, 25);
    EXPECT_EQ(site.numbertag->text, "25");  // the label keeps its text
    e.teleport(kSite);
    ASSERT_TRUE(until_paid(e, e.grey_stack()));
    EXPECT_EQ(e.grey_stack().child_count(), 9);
    EXPECT_EQ(site.numbercointag, 24);
    EXPECT_EQ(site.numbertag->text, "24");
    EXPECT_EQ(text(e.ui().griscount), "9");
    // The paid coin now belongs to the site's target and has no collider.
    ASSERT_EQ(site.tagbug->child_count(), 1);
    EXPECT_FALSE(site.tagbug->child(0).game_object().get_component<Collider>()->enabled());
    e.w.run_frames(kFramesPerCoin * 3 + kFramesPerCoin / 2, kStep);  // 0.7 s: three more
    EXPECT_EQ(site.numbercointag, 21);
    EXPECT_EQ(e.grey_stack().child_count(), 6);
    EXPECT_EQ(text(e.ui().griscount), "6");
}

TEST(Paying, LeavingMidPaymentTakesNoFurtherCoinAndTheSiteKeepsItsReducedPrice) {
    EconomyWorld e;
    e.carry("griscoin", 10);
    instantbox& site = e.site("8", kSite);
    e.teleport(kSite);
    ASSERT_TRUE(until_paid(e, e.grey_stack()));
    e.w.run_frames(kFramesPerCoin + kFramesPerCoin / 2, kStep);
    EXPECT_EQ(site.numbercointag, 6);
    e.put(kAway);
    e.w.run_frames(kFramesPerCoin * 5, kStep);
    EXPECT_TRUE(e.economy().stopped());
    EXPECT_EQ(site.numbercointag, 6);
    EXPECT_EQ(e.grey_stack().child_count(), 8);
    // A new visit goes on from the reduced price, at the same rate.
    e.teleport(kSite);
    ASSERT_TRUE(until_paid(e, e.grey_stack()));
    e.w.run_frames(kFramesPerCoin + kFramesPerCoin / 2, kStep);
    EXPECT_EQ(site.numbercointag, 4);
    // Out and straight back in: the earlier visit's routine ends, the rate stays five a second.
    e.put(kAway);
    e.teleport(kSite);
    ASSERT_TRUE(until_paid(e, e.grey_stack()));
    const int after_entry = site.numbercointag;
    e.w.run_frames(kFramesPerCoin - 2, kStep);
    EXPECT_EQ(site.numbercointag, after_entry);
}

TEST(Paying, ThePaidSiteShowsWhatItBuildsAtTheSamePlaceAndGoesTheNextFrame) {
    log::Memory log;
    EconomyWorld e;
    e.carry("griscoin", 3);  // the last coin is also the last unit of the price
    instantbox& site = e.site("3", kSite);
    Ref<GameObject> site_object(&site.game_object());
    Ref<GameObject> tent = site.gm;
    const glm::vec3 tent_at = tent->transform().position();
    e.teleport(kSite);
    ASSERT_TRUE(until_paid(e, e.grey_stack()));
    bool revealed = false;
    for (int i = 0; i < kFramesPerCoin * 3 && site_object; ++i) {
        e.w.step(kStep);
        if (site_object && site.numbercointag == 0) {
            EXPECT_TRUE(site.instantobject) << "set in the step that paid the last unit";
            EXPECT_FALSE(tent->active_self());
            e.w.step(kStep);  // the reveal, then the destroy at the frame's end
            revealed = true;
        }
    }
    EXPECT_TRUE(revealed);
    EXPECT_FALSE(site_object);
    ASSERT_TRUE(tent);
    EXPECT_TRUE(tent->active_in_hierarchy());
    EXPECT_EQ(tent->transform().parent(), nullptr);
    EXPECT_LT(glm::length(tent->transform().position() - tent_at), 1e-4f);
    EXPECT_EQ(e.grey_stack().child_count(), 0);
    EXPECT_TRUE(e.economy().stopped());
    EXPECT_EQ(log.count("广告调用 : → nat"), 1);
    e.w.run_frames(30, kStep);
    EXPECT_EQ(log.count("广告调用 : → nat"), 1);
}

TEST(Paying, EachSiteTakesOnlyItsOwnKindOfCoin) {
    EconomyWorld e;
    e.carry("goldcoin", 5);
    instantbox& site = e.site("4", kSite);
    e.put(kSite);
    e.w.run_frames(30, kStep);
    EXPECT_EQ(site.numbercointag, 4);
    EXPECT_EQ(e.gold_stack().child_count(), 5);

    EconomyWorld f;
    f.carry("griscoin", 5);
    solidlvlup& soldiers = f.soldier_site(kSite);
    f.put(kSite);
    f.w.run_frames(30, kStep);
    EXPECT_EQ(soldiers.numbercointag, 30);
    EXPECT_EQ(f.grey_stack().child_count(), 5);
}

TEST(Paying, SitesWithoutAPriceAreIgnoredAndTheStopFlagStays) {
    for (const char* label : {"0", "", "abc", "12a", "1.5", "-3", "99999999999"}) {
        EconomyWorld e;
        e.carry("griscoin", 4);
        instantbox& site = e.site(label, kSite);
        e.w.step(kStep);
        EXPECT_LE(site.numbercointag, 0) << label;
        // A visit to a priced site leaves the stop flag set.
        Ref<GameObject> other(&e.site("1", {-4, 0, 0}).game_object());
        e.put({-4, 0, 0});
        e.put(kAway);
        ASSERT_TRUE(e.economy().stopped());
        ASSERT_FALSE(other);  // paid and gone
        e.put(kSite);
        e.w.run_frames(30, kStep);
        EXPECT_TRUE(e.economy().stopped()) << label << ": the flag stays as it was";
        EXPECT_EQ(e.grey_stack().child_count(), 3) << label;
        EXPECT_FALSE(site.gm->active_self()) << label;
    }
}

TEST(Paying, PricesReadFromLabels) {
    struct Case {
        const char* text;
        std::optional<int> price;
    };
    for (Case c : {Case{"12", 12},
                   {" 7 ", 7},
                   {"+5", 5},
                   {"0", 0},
                   {"-2", -2},
                   {"", std::nullopt},
                   {"12a", std::nullopt},
                   {"1.5", std::nullopt},
                   {"十", std::nullopt},
                   {"99999999999", std::nullopt}})
        EXPECT_EQ(parse_price(c.text), c.price) << "'" << c.text << "'";
}

TEST(Paying, EnteringWithAnEmptyStackClearsTheStopFlagAndStartsNothing) {
    EconomyWorld e;
    e.carry("griscoin", 1);
    e.site("1", {-4, 0, 0});  // paying the only coin sets the stop flag
    e.put({-4, 0, 0});
    e.put(kAway);
    ASSERT_TRUE(e.economy().stopped());
    instantbox& site = e.site("5", kSite);
    e.put(kSite);
    e.w.run_frames(30, kStep);
    EXPECT_FALSE(e.economy().stopped());
    EXPECT_EQ(site.numbercointag, 5);
}

TEST(SoldierLevel, PricesRiseByTenSlotsOpenTwoAtATimeAndEachLevelNeedsANewEntry) {
    log::Memory log;
    EconomyWorld e;
    dotmanager& slots = e.formation();
    solidlvlup& site = e.soldier_site(kSite);
    e.w.step(kStep);
    EXPECT_EQ(site.numbercointag, 30);
    EXPECT_EQ(site.numbertag->text, "30");
    EXPECT_EQ(e.open_slots(slots), 8);
    e.carry("goldcoin", 80);
    e.teleport(kSite);
    ASSERT_TRUE(until_paid(e, e.gold_stack()));
    e.w.run_frames(kFramesPerCoin * 31, kStep);
    EXPECT_EQ(prefs().get_int("solidlvl"), 1);
    EXPECT_EQ(site.numbercointag, 40);
    EXPECT_EQ(site.numbertag->text, "40");
    EXPECT_EQ(slots.dotlvl, 10);
    EXPECT_EQ(e.open_slots(slots), 10);
    EXPECT_EQ(e.gold_stack().child_count(), 50);  // the routine stopped at the purchase
    EXPECT_EQ(text(e.ui().goldcount), "50");
    EXPECT_EQ(log.count("广告调用 : → nat"), 1);
    // Leave and enter again for the next level.
    e.put(kAway);
    e.teleport(kSite);
    ASSERT_TRUE(until_paid(e, e.gold_stack()));
    e.w.run_frames(kFramesPerCoin * 41, kStep);
    EXPECT_EQ(prefs().get_int("solidlvl"), 2);
    EXPECT_EQ(site.numbercointag, 50);
    EXPECT_EQ(e.open_slots(slots), 12);
    EXPECT_EQ(e.gold_stack().child_count(), 10);
    // The level survives a reload: a fresh site asks the next price.
    e.w.load_scene_now(0);
    solidlvlup& again = e.soldier_site(kSite);
    dotmanager& fresh = e.formation();
    e.w.step(kStep);
    EXPECT_EQ(again.numbercointag, 50);
    EXPECT_EQ(e.open_slots(fresh), 12);
}

TEST(Pickup, TouchedCoinsJoinTheirStackAndTheCountsFollow) {
    EconomyWorld e;
    Ref<GameObject> grey(&e.coin("griscoin", {0, 0, 2}));
    Ref<GameObject> gold(&e.coin("goldcoin", {0, 0, 4}, true));
    e.put({0, 0, 2});
    e.w.run_frames(3, kStep);
    e.put({0, 0, 4});
    e.w.run_frames(3, kStep);
    ASSERT_TRUE(grey && gold);
    EXPECT_EQ(grey->transform().parent(), &e.grey_stack());
    EXPECT_EQ(gold->transform().parent(), &e.gold_stack());
    EXPECT_EQ(text(e.ui().griscount), "1");
    EXPECT_EQ(text(e.ui().goldcount), "1");
    EXPECT_TRUE(e.effect("tag").is_playing());
}

TEST(Pickup, TheFirstGreyCoinThroughTheTriggerMovesTheFirstLevelsHintOnce) {
    struct Case {
        int level;
        const char* kind;
        bool trigger;
        bool hint;
    };
    for (Case c : {Case{0, "griscoin", true, true},
                   {0, "griscoin", false, false},
                   {0, "goldcoin", true, false},
                   {1, "griscoin", true, false}}) {
        EconomyWorld e(c.level);
        GameObject* sahm1 = e.ui().sahm1.get();
        e.coin(c.kind, {0, 0, 2}, c.trigger);
        e.put({0, 0, 2});
        e.w.run_frames(3, kStep);
        const std::string what = std::string(c.kind) + (c.trigger ? " by trigger" : " by contact") +
                                 " on level " + std::to_string(c.level);
        EXPECT_EQ(e.ui().coing, c.hint) << what;
        if (c.level == 0) {
            EXPECT_EQ(sahm1->active_self(), !c.hint) << what;
            EXPECT_EQ(e.ui().sahm2->active_self(), c.hint) << what;
        }
    }
    // Once per scene load: a hint shown again by hand stays.
    EconomyWorld e;
    e.coin("griscoin", {0, 0, 2}, true);
    e.put({0, 0, 2});
    e.w.run_frames(3, kStep);
    e.ui().sahm1->set_active(true);
    e.coin("griscoin", {0, 0, 6}, true);
    e.put({0, 0, 6});
    e.w.run_frames(3, kStep);
    EXPECT_EQ(e.grey_stack().child_count(), 2);
    EXPECT_TRUE(e.ui().sahm1->active_self());
}

TEST(Zones, TheHealZoneHealsOnePointAFrameUpToFullOnlyWhenEnteredBelowIt) {
    struct Case {
        int start;
        int frames;
        int after;  // health `frames` frames after the entry
    };
    for (Case c :
         {Case{290, 5, 295}, {290, 30, 300}, {299, 3, 300}, {300, 30, 300}, {340, 30, 340}, {1, 10, 11}}) {
        EconomyWorld e;
        e.zone("heal", kSite);
        e.set_health(c.start);
        e.put(kSite);
        int frames = 1;
        for (; frames < 10 && e.health() == c.start; ++frames) e.w.step(kStep);  // the entry heals its frame
        if (c.start >= 300) frames = 0;
        e.w.run_frames(c.frames - frames, kStep);
        EXPECT_EQ(e.health(), c.after) << "from " << c.start;
        EXPECT_EQ(e.economy().startheal, c.start < 300) << "from " << c.start;
    }
    // Entered at full health: a later wound in the same visit is not healed;
    // a new visit heals it.
    EconomyWorld e;
    e.zone("heal", kSite);
    e.put(kSite);
    e.w.run_frames(5, kStep);
    e.set_health(250);
    e.w.run_frames(20, kStep);
    EXPECT_EQ(e.health(), 250);
    e.put(kAway);
    e.put(kSite);
    e.w.run_frames(20, kStep);
    EXPECT_GT(e.health(), 250);
    e.put(kAway);
    const int left = e.health();
    e.w.run_frames(10, kStep);
    EXPECT_EQ(e.health(), left);
    EXPECT_FALSE(e.economy().startheal);
}

TEST(Zones, TheFightButtonShowsOnlyInsideTheFightZone) {
    EconomyWorld e;
    e.zone("fight", kSite);
    e.put(kSite);
    e.w.run_frames(2, kStep);
    EXPECT_TRUE(e.ui().buttonfight->active_self());
    e.ui().fight = true;
    e.put(kAway);
    e.w.run_frames(2, kStep);
    EXPECT_FALSE(e.ui().buttonfight->active_self());
}

}  // namespace
