// The test ad overlay: shows and closes, the close report to the ad manager,
// the landscape banner, one overlay per run; the desktop store stand-in's
// adverts on screen; the ad inspector.

#include "notices_fixture.h"

#include "ads/notices/ads_page.h"
#include "ads/notices/kvx_test_ads.h"
#include "ads/notices/kvx_test_video.h"
#include "ads/notices/store_screen.h"
#include "ads/service/desktop_store_sdk.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/platform/java_message_pump.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include <algorithm>

using namespace ads;
using namespace ads::noticetest;

namespace {

// Checks the on-screen test adverts by stepping a World frame by frame and reading object states,
// logged lines and the manager's callbacks. Tests on TestOverlay work on KVXTestAds directly, with
// or without an ad manager behind it. StoreScreen installs a DesktopStoreSdk as the Java side
// instead, so a request runs from ShowAD through the store to the screen, and the answers come
// back to the manager. Tests that need a manager write their rules before they make it, and step
// frames between a request and the checks on its outcome.
class TestOverlay : public NoticesTest {
protected:
    // Tests that expect the store or the scene start to have made the overlay call test_overlay
    // without the second argument instead, so that a missing overlay shows up as null.
    KVXTestAds& overlay() {
        KVXTestAds* o = test_overlay(w(), true);
        EXPECT_NE(o, nullptr);
        return *o;
    }
    // Two interstitial placements, slot 1 and slot 2, each pausing the game.
    void interstitial_rules() {
        // Only "two" sets isPause itself; "one" leaves it at the record's default.
        rule("OPPO", "one", {{"key", "one"}, {"showAdType", "showNativeInterstitialAd"}, {"param", 1}});
        rule("OPPO", "two",
             {{"key", "two"}, {"showAdType", "showNativeInterstitialAd"}, {"param", 2}, {"isPause", true}});
    }
};

// The second show replaces the first as the open slot, so interstitial_param() is 2 and the single
// close answers slot 2: "two" reaches 1, "one" stays at 0, and the time scale goes from 0 back to
// 1.
TEST_F(TestOverlay, TwoInterstitialsThenOneCloseReportTheLastSlotOnly) {
    interstitial_rules();
    VantoAdManager& m = manager(Channel::OPPO);
    int one = 0, two = 0;
    m.ShowAD("one", [&] { ++one; });
    m.ShowAD("two", [&] { ++two; });
    frames(2);
    EXPECT_EQ(w().time.time_scale, 0);  // "two" paused the game

    KVXTestAds& o = overlay();
    // The test plays the store's part here and opens both interstitials itself, in the order of
    // the requests.
    o.ShowNativeInterstitial(1);
    o.ShowNativeInterstitial(2);
    EXPECT_TRUE(o.nativeInterstitial->active_self());
    EXPECT_EQ(o.interstitial_param(), 2);
    o.CloseNativeInterstitial();
    EXPECT_FALSE(o.nativeInterstitial->active_self());
    EXPECT_EQ(two, 1);
    EXPECT_EQ(one, 0);  // slot 1 still waits for its own close
    EXPECT_EQ(w().time.time_scale, 1);
}

TEST_F(TestOverlay, EveryShowPutsOneOfTheFirstFourPicturesInAndClosingWithoutAManagerOnlyHides) {
    KVXTestAds& o = overlay();
    // An assertion rather than an expectation, because begin() + 4 below would run past the end of
    // a shorter list.
    ASSERT_GE(o.ads.size(), 4u);
    const std::vector<std::shared_ptr<ff::Sprite>> first_four(o.ads.begin(), o.ads.begin() + 4);
    auto picture_of = [](ff::GameObject* go) { return go->get_component<ff::Image>()->sprite; };
    std::vector<std::shared_ptr<ff::Sprite>> seen;
    // The picture changes between shows, so one show proves little. If the four were picked evenly
    // at random, 40 shows would miss one of them with a chance of about 4 * 0.75^40, or 1 in
    // 25,000.
    for (int i = 0; i < 40; ++i) {
        o.ShowNativePatch();
        EXPECT_TRUE(o.nativePatch->active_self());
        const auto shown = picture_of(o.nativePatch.get());
        EXPECT_NE(std::find(first_four.begin(), first_four.end(), shown), first_four.end());
        if (std::find(seen.begin(), seen.end(), shown) == seen.end()) seen.push_back(shown);
    }
    EXPECT_EQ(seen.size(), 4u);  // all four come up
    o.ShowNativeInterstitial(3);
    // The interstitial carries its picture on the child "Panel", while the patch has the Image on
    // its own object.
    EXPECT_NE(picture_of(&o.nativeInterstitial->transform().find("Panel")->game_object()), nullptr);
    o.CloseNativeInterstitial();  // no manager: hidden, nothing reported
    o.CloseNativePatch();
    EXPECT_FALSE(o.nativeInterstitial->active_self());
    EXPECT_FALSE(o.nativePatch->active_self());
    o.PlayVideo();
    EXPECT_EQ(log.lines.back(), "播放");
}

TEST_F(TestOverlay, OnALandscapeScreenTheBannerSitsAtTheMiddleOfTheLowerEdge) {
    struct Case {
        glm::ivec2 screen;
        bool moved;
    };
    for (const Case c : {Case{{1920, 1080}, true}, Case{{1080, 1920}, false}}) {
        // Each case gets a new world and a repeated set-up, so a banner moved in the landscape
        // case cannot carry its anchors over into the portrait one.
        world = std::make_unique<ff::World>();
        SetUp();
        screen(c.screen.x, c.screen.y);
        KVXTestAds& o = overlay();
        auto* rt = o.nativeBanner->get_component<ff::RectTransform>();
        // Taken before the show, these are the values the portrait case must find unchanged
        // afterwards.
        const glm::vec2 anchor_min = rt->anchor_min, anchor_max = rt->anchor_max, size_delta = rt->size_delta;
        o.ShowNativeBanner();
        EXPECT_TRUE(o.nativeBanner->active_self());
        if (c.moved) {
            EXPECT_EQ(rt->anchor_min, glm::vec2(0.5f, 0));
            EXPECT_EQ(rt->anchor_max, glm::vec2(0.5f, 0));
            EXPECT_EQ(rt->rect().size(), glm::vec2(1000, 150));
        } else {
            EXPECT_EQ(rt->anchor_min, anchor_min);
            EXPECT_EQ(rt->anchor_max, anchor_max);
            EXPECT_EQ(rt->size_delta, size_delta);
        }
        o.CloseNativeBanner();
        EXPECT_FALSE(o.nativeBanner->active_self());
    }
}

// The first overlay outlives the reload and the newcomer goes. A count of 1 would also hold if the
// newcomer had replaced the first, so the address is compared as well.
TEST_F(TestOverlay, ASecondOverlayAfterAReloadDestroysItself) {
    KVXTestAds& first = overlay();
    frames(1);
    reload();
    frames(1);
    ff::GameObject& second = w().instantiate(*ff::resources::load_template("KVXTestAds"));
    second.set_name("Copy");  // the copy's own set-up names it
    frames(2);
    EXPECT_EQ(count_of<KVXTestAds>(), 1);
    EXPECT_EQ(w().find("KVXTestAds"), &first.game_object());
}

// The desktop store stand-in with its adverts on screen.
class StoreScreen : public TestOverlay {
protected:
    void SetUp() override {
        TestOverlay::SetUp();
        DesktopStoreSdk::Options options;
        // One second keeps the reward test short and fixes the number its countdown text must
        // show.
        options.reward_watch_seconds = 1;
        options.interstitial_seconds = 0;  // the player closes it
        auto sdk = std::make_unique<DesktopStoreSdk>(options);
        // The plain pointer has to be taken before the move into set_java, which leaves sdk null.
        // It is good only while this SDK stays installed; a repeated SetUp points it at the new
        // one.
        store = sdk.get();
        show_store_adverts_on_screen(w(), *store);
        ff::platform::set_java(std::move(sdk));
        // The SDK's answers reach the scene through this system, so the completion and close
        // checks below depend on it.
        w().system<ff::platform::JavaMessagePump>();
        interstitial_rules();
        rule("OPPO", "video", {{"key", "video"}, {"showAdType", "showRewardVideo"}, {"param", 4}});
        rule("OPPO", "patch", {{"key", "patch"}, {"showAdType", "showNativePatch"}, {"param", 3}});
    }
    // rfind with position 0 matches only at the start of a line, so the argument is a prefix:
    // "onAdClose" counts closes with any content, and a longer text narrows the count to one type
    // and slot. The count covers the whole log so far.
    int delivered(const std::string& message) const {
        return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(), [&](const std::string& l) {
            return l.rfind("store: SDKManager." + message, 0) == 0;
        }));
    }
    DesktopStoreSdk* store = nullptr;
};

TEST_F(StoreScreen, ARewardVideoCoversTheScreenWithItsCountdownUntilTheRewardIsPaid) {
    VantoAdManager& m = manager(Channel::OPPO);
    int paid = 0;
    m.ShowAD("video", [&] { ++paid; });
    frames(2);
    ff::GameObject* video = w().find("KVXTestVideo");
    ASSERT_NE(video, nullptr);
    auto* imitation = video->get_component<KVXTestVideo>();
    EXPECT_EQ(imitation->countdown->text, "奖励将在 1 秒后发放");
    EXPECT_NE(imitation->picture->sprite, nullptr);
    // With the two frames above this makes 72 frames, or 1.2 s at 60 a second, which is past the
    // one-second watch time.
    frames(70);
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(video->active_self());  // gone with the video's close
}

TEST_F(StoreScreen, TheInterstitialStaysUntilThePlayerClosesItAndThatEndsThePausedRequest) {
    VantoAdManager& m = manager(Channel::OPPO);
    int done = 0;
    m.ShowAD("two", [&] { ++done; });
    frames(2);
    KVXTestAds* o = test_overlay(w());
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->transform().find("Controls")->game_object().active_self());  // no developer controls
    EXPECT_TRUE(o->nativeInterstitial->active_self());
    EXPECT_EQ(w().time.time_scale, 0);
    frames(600);  // ten seconds: nothing closes it by itself
    EXPECT_TRUE(o->nativeInterstitial->active_self());
    // This close goes from the overlay to the manager, which runs the callback and restores the
    // time scale. The store must also forget its open interstitial, yet send no onAdClose of its
    // own, or the request would be ended twice.
    o->CloseNativeInterstitial();
    frames(2);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(w().time.time_scale, 1);
    EXPECT_FALSE(store->open_interstitial().has_value());
    EXPECT_EQ(delivered("onAdClose"), 0);  // the overlay told the manager; no second close

    // A patch closed on screen answers "onAdClose" as the SDK does.
    m.ShowAD("patch");
    frames(2);
    EXPECT_TRUE(o->nativePatch->active_self());
    o->CloseNativePatch();
    frames(2);
    EXPECT_EQ(delivered("onAdClose {\"type\":\"60\",\"param\":\"3\""), 1);
}

TEST_F(StoreScreen, TheAdInspectorShowsEachKeysStateAndTheLastSdkEventsAndChangesNothing) {
    // The same calls with the page built every frame and without: the same SDK calls.
    std::vector<DesktopStoreSdk::Call> calls[2];
    // Pass 0 never builds the page and pass 1 builds it before every frame. The watch is attached
    // in both, so the page is the only difference when the recorded calls are compared at the end.
    for (int inspected = 0; inspected < 2; ++inspected) {
        world = std::make_unique<ff::World>();
        // Running the set-up again also installs a new store, so each pass starts with an empty
        // call record and store->calls() belongs to that pass alone.
        SetUp();
        rule("OPPO", "slow",
             {{"key", "slow"},
              {"showAdType", "showNativePatch"},
              {"param", 3},
              {"isDealyTime", true},
              {"delayTime", 5},
              {"isCD", true},
              {"CDTime", 30}});
        AdWatch& watch = w().system<AdWatch>();
        VantoAdManager& m = manager(Channel::OPPO);
        watch.attach();
        m.ShowAD("video");
        m.ShowAD("slow");
        for (int f = 0; f < 120; ++f) {
            if (inspected) ads_page(w());
            frames(1);
        }
        if (inspected) {
            const ff::InspectorPage page = ads_page(w());
            ASSERT_EQ(page.tables.size(), 2u);
            const auto& rows = page.tables[0].rows;
            auto row = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r[0] == "slow"; });
            ASSERT_NE(row, rows.end());
            EXPECT_EQ((*row)[2], "1");  // one call
            EXPECT_NE((*row)[1].find("delay 5 s"), std::string::npos);
            // 120 frames are 2 s, so 5 - 2 = 3.0 s of the delay remain.
            EXPECT_EQ((*row)[6], "in 3.0 s");  // the delayed request is on its way
            auto video =
                std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r[0] == "video"; });
            ASSERT_NE(video, rows.end());
            EXPECT_EQ((*video)[8], "sent showRewardVideo");
            const auto& events = page.tables[1].rows;
            ASSERT_GE(events.size(), 2u);
            EXPECT_EQ(events[0][1], "onAdClose");  // newest first: the video finished at 1 s
            EXPECT_EQ(events[1][1], "onAdComplete");
            EXPECT_EQ(events[1][2], R"({"type":"40","param":"4","msg":""})");
            EXPECT_NE(page.lines[0].find("OPPO"), std::string::npos);
        }
        calls[inspected] = store->calls();
    }
    EXPECT_EQ(calls[0], calls[1]);
}

}  // namespace

namespace {

TEST_F(TestOverlay, F2ShowsAndHidesTheControlsAndTheSwitchCanOpenThemAtStart) {
    // Set before the first scene loads, since the controls are opened at that start only.
    w().system<TestAdsSwitch>().open_at_start = true;
    reload();  // the first scene
    KVXTestAds* o = test_overlay(w());
    ASSERT_NE(o, nullptr);
    auto controls = [&] { return o->transform().find("Controls")->game_object().active_self(); };
    EXPECT_TRUE(controls());
    ff::Input& input = w().system<ff::Input>();
    // Press and release each get a frame of their own, so the next call counts as a new press. The
    // code after F1 stands for F2.
    auto f2 = [&] {
        input.key_event(ff::key::f1 + 1, true);
        frames(1);
        input.key_event(ff::key::f1 + 1, false);
        frames(1);
    };
    f2();
    EXPECT_FALSE(controls());
    reload();  // a later scene does not open them again, and the overlay stays
    frames(1);
    EXPECT_EQ(test_overlay(w()), o);
    EXPECT_FALSE(controls());
    f2();
    EXPECT_TRUE(controls());
}

}  // namespace
