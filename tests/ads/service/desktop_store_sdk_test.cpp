// The desktop store stand-in answers like a store SDK: recorded calls, the
// reward video's show/complete/close on the unscaled clock, interstitials
// closed by the player or by time, fail mode, and delivery in order.

#include "ads/service/desktop_store_sdk.h"
#include "engine/core/log.h"
#include "engine/data/reflection.h"
#include "engine/platform/java_message_pump.h"
#include "engine/platform/sdk_recorder.h"

#include <gtest/gtest.h>

using namespace ff::platform;
using ads::DesktopStoreSdk;
using fftest::SdkScene;
using Strings = std::vector<std::string>;

namespace {

// Tests that need a timed effect leave at least a few frames of this length on either side of the
// due time.
constexpr float kFrame = 1.0f / 60.0f;

struct DesktopStore : ::testing::Test {
    SdkScene scene;
    DesktopStoreSdk::Options options;
    std::unique_ptr<DesktopStoreSdk> store;
    ff::log::Memory log;

    void SetUp() override { make(); }
    void make() { store = std::make_unique<DesktopStoreSdk>(options); }
    // One frame whose input step pumps the stand-in.
    void frame() {
        // The world steps first, so the pump sees the new time and a message that falls due in
        // this frame is delivered in it.
        scene.world.step(kFrame);
        store->pump(scene.world);
    }
    void frames_for(double seconds) {
        // Whole frames are run until the unscaled clock has moved on by the given seconds. The
        // scaled clock would stand still in tests that set time_scale to 0, and the loop would
        // never end. The 1e-9 keeps a rounding error from costing an extra frame.
        const double until = scene.world.time.unscaled_time() + seconds;
        while (scene.world.time.unscaled_time() < until - 1e-9) frame();
    }
    Strings events() const { return scene.sdk->events(); }
};

}  // namespace

// Hello world: a reward video is shown, watched to the end and closed.
TEST_F(DesktopStore, RewardVideoShowsCompletesAndClosesAfterTheWatch) {
    frame();
    const double asked = scene.world.time.unscaled_time();
    scene.world.time.time_scale = 0;  // the game pauses while the video plays
    EXPECT_TRUE(store->call_void("showRewardVideo", {3}));
    EXPECT_TRUE(log.contains("store: showRewardVideo(3)"));

    frame();
    // The call itself delivers nothing; even the show message waits for the next pump.
    EXPECT_EQ(events(), (Strings{"onAdShow 40 3"}));
    frames_for(1.9);
    EXPECT_EQ(events(), (Strings{"onAdShow 40 3"})) << "the video is still playing";
    // With the single frame above, about 1.92 s had passed after the first wait and about 2.12 s
    // after this one, so the 2 s watch ends in between.
    frames_for(0.2);
    ASSERT_EQ(events(), (Strings{"onAdShow 40 3", "onAdComplete 40 3", "onAdClose 40 3"}));
    const double completed = scene.sdk->got[1].at;
    EXPECT_GE(completed - asked, 2.0 - 1e-6);
    // Messages leave only when pumped, so the completion may come up to one frame late: between
    // 2.0 and about 2.017 s after the request.
    EXPECT_LT(completed - asked, 2.0 + kFrame + 1e-6) << "delivered at the first pump after the watch";
    // Complete and close fall due together and go out in one pump, with complete first, so the
    // reward is known before the close is heard.
    EXPECT_EQ(scene.sdk->got[2].at, completed);
    EXPECT_EQ(scene.sdk->got[1].arg, R"({"type":"40","param":"3","msg":""})");
}

TEST_F(DesktopStore, ASecondVideoWhileOneIsPlayingIsIgnored) {
    frame();
    store->call_void("showRewardVideo", {3});
    frames_for(1.0);
    // The second request is dropped, not queued and not failed. The first video ends at 2 s, and
    // the remaining 2 s of waiting would reveal a queued one.
    store->call_void("showRewardVideo", {4});
    frames_for(3.0);
    EXPECT_EQ(events(), (Strings{"onAdShow 40 3", "onAdComplete 40 3", "onAdClose 40 3"}));
    store->call_void("showRewardVideo", {4});
    frames_for(2.1);
    EXPECT_EQ(events().size(), 6u) << "a video after the first has ended plays";
}

TEST_F(DesktopStore, NativeInterstitialClosesWhenDismissed) {
    // Zero seconds switches the closing by time off, as the 30 s wait below confirms.
    options.interstitial_seconds = 0;  // only the player closes it
    make();
    frame();
    EXPECT_FALSE(store->dismiss_interstitial()) << "nothing on screen yet";
    store->call_void("showNativeInterstitialAd", {2});
    frame();
    EXPECT_EQ(events(), (Strings{"onAdShow 61 2"}));
    EXPECT_EQ(store->open_interstitial(), 2);
    frames_for(30);
    EXPECT_EQ(events().size(), 1u) << "no close by time";

    // Dismissing clears the screen state at once but only queues the message, so open_interstitial
    // is already empty while the game has not yet heard of the close. A second dismissal finds
    // nothing and returns false.
    EXPECT_TRUE(store->dismiss_interstitial());
    EXPECT_FALSE(store->open_interstitial());
    EXPECT_EQ(events().size(), 1u) << "the close arrives with the next pump";
    frame();
    EXPECT_EQ(events(), (Strings{"onAdShow 61 2", "onAdClose 61 2"}));
    EXPECT_FALSE(store->dismiss_interstitial());
}

TEST_F(DesktopStore, NativeInterstitialClosesByItselfOnTheUnscaledClock) {
    options.interstitial_seconds = 3;
    make();
    frame();
    // With the game paused the scaled clock is frozen, so a close after 3 s can only come from the
    // unscaled one.
    scene.world.time.time_scale = 0;
    store->call_void("showNativeInterstitialAd", {2});
    frames_for(2.9);
    EXPECT_EQ(events(), (Strings{"onAdShow 61 2"}));
    frames_for(0.2);
    EXPECT_EQ(events(), (Strings{"onAdShow 61 2", "onAdClose 61 2"}));
    EXPECT_FALSE(store->open_interstitial());
    // The timed close must not stay armed after it has fired, or a second onAdClose would follow
    // here.
    frames_for(5);
    EXPECT_EQ(events().size(), 2u) << "closed once";
}

TEST_F(DesktopStore, ANewInterstitialReplacesTheOneOnScreen) {
    frame();
    store->call_void("showNativeInterstitialAd", {1});
    store->call_void("showNativeInterstitialAd", {2});
    frame();
    // Both requests were made between two pumps, yet the first slot still gets its show and its
    // close before the second one's show, so each show is paired with a close.
    EXPECT_EQ(events(), (Strings{"onAdShow 61 1", "onAdClose 61 1", "onAdShow 61 2"}));
    EXPECT_EQ(store->open_interstitial(), 2);
    store->call_void("closeNativeInterstitialAd", {1});  // not on screen: nothing
    store->call_void("closeNativeInterstitialAd", {2});
    frame();
    EXPECT_EQ(events().back(), "onAdClose 61 2");
    EXPECT_EQ(events().size(), 4u);
}

TEST_F(DesktopStore, BannersAndPatchesCloseOnlyWhenClosed) {
    frame();
    store->call_void("showBanner", {5});
    store->call_void("showNativeBanner", {6});
    store->call_void("showNativePatch", {7});
    frames_for(20);
    EXPECT_EQ(events(), (Strings{"onAdShow 60 5", "onAdShow 60 6", "onAdShow 60 7"}));
    store->call_void("closeNativePatch", {7});
    store->call_void("closeNativePatch", {7});  // already closed
    store->call_void("closeBanner", {6});       // slot 6 is a native banner, not a banner
    store->call_void("closeNativeBanner", {6});
    frame();
    EXPECT_EQ(events(), (Strings{"onAdShow 60 5", "onAdShow 60 6", "onAdShow 60 7", "onAdClose 60 7",
                                 "onAdClose 60 6"}));
}

TEST_F(DesktopStore, FailModeAnswersEveryShowWithAFailureOfItsKind) {
    store->set_fail(true);
    frame();
    store->call_void("showRewardVideo", {3});
    store->call_void("showNativeInterstitialAd", {2});
    store->call_void("showBanner", {5});
    store->call_void("showNativePatch", {7});
    // Ten seconds are far more than the watch needs, so a completion or close scheduled in spite
    // of the failure would show up.
    frames_for(10);
    EXPECT_EQ(events(),
              (Strings{"onAdFailed 40 3", "onAdFailed 61 2", "onAdFailed 60 5", "onAdFailed 60 7"}));
    // A failed show must not count as being on screen, or a later dismissal would report a close
    // without a show.
    EXPECT_FALSE(store->open_interstitial());

    store->set_fail(false);
    store->call_void("showBanner", {5});
    frame();
    EXPECT_EQ(events().back(), "onAdShow 60 5");
}

TEST_F(DesktopStore, InitsAnswerReadyWithTheirKindAndSlot) {
    // The slot reported back is the third argument, after the two id texts; the fourth does not
    // appear in the answer.
    store->call_void("initRewardVideo", {std::string("945123"), std::string("open"), 3, 1});
    store->call_void("initNativeInterstitialAd", {std::string("NativeStyle1_77"), std::string(""), 2, 0});
    store->call_void("initNativeBanner", {std::string("NativeBanner1_78"), std::string(""), 6, 0});
    store->call_void("initNativePatch", {std::string("NativePatch1_79"), std::string(""), 7, 0});
    store->call_void("initBanner", {std::string("80"), std::string(""), 5, 0});
    frame();
    EXPECT_EQ(events(), (Strings{"onAdReady 40 3", "onAdReady 61 2", "onAdReady 60 6", "onAdReady 60 7",
                                 "onAdReady 60 5"}));
}

TEST_F(DesktopStore, MessagesArriveInTheOrderTheyFellDue) {
    frame();
    store->call_void("showRewardVideo", {3});  // complete and close fall due 2 s later
    frames_for(1.0);
    store->call_void("showBanner", {5});
    store->call_void("initBanner", {std::string("80"), std::string(""), 5, 0});
    store->call_void("showNativeInterstitialAd", {2});
    frames_for(1.5);
    // Delivery follows due time and not the order of the calls: the video's complete and close
    // were caused first but fall due at 2 s, after the messages requested at 1 s.
    EXPECT_EQ(events(), (Strings{"onAdShow 40 3", "onAdShow 60 5", "onAdReady 60 5", "onAdShow 61 2",
                                 "onAdComplete 40 3", "onAdClose 40 3"}));
}

TEST_F(DesktopStore, ALatePumpDeliversEverythingDueInTimeOrder) {
    frame();
    store->call_void("showRewardVideo", {3});
    store->call_void("showBanner", {5});
    // The clock moves on while messages pile up. The single pump that follows must sort them by
    // due time, so the banner's show at 0 s comes before the completion at 2 s.
    scene.world.run_frames(150);  // 2.5 s without a pump (a long stall)
    store->pump(scene.world);
    EXPECT_EQ(events(), (Strings{"onAdShow 40 3", "onAdShow 60 5", "onAdComplete 40 3", "onAdClose 40 3"}));
}

TEST_F(DesktopStore, CallsBeforeTheFirstPumpCountFromTheWorldsClock) {
    scene.world.run_frames(600);  // 10 s of world time before the stand-in is first pumped
    store->call_void("showRewardVideo", {3});
    frame();
    // Had the request been stamped with time 0 for want of a pump, its watch would have ended at 2
    // s, and this pump at about 10 s would have delivered all three messages together.
    EXPECT_EQ(events(), (Strings{"onAdShow 40 3"})) << "the watch is not over at once";
    frames_for(2.1);
    EXPECT_EQ(events().size(), 3u);
}

TEST_F(DesktopStore, ToastQuitAndUnknownMethods) {
    std::vector<std::string> toasts;
    int quits = 0;
    store->on_toast = [&](const std::string& t) { toasts.push_back(t); };
    store->on_quit = [&] { ++quits; };

    EXPECT_TRUE(store->call_void("showToast", {std::string("广告加载失败")}));
    EXPECT_TRUE(store->call_void("onQuitGame", {}));
    // Both hooks run inside call_void, so no pump is needed for a toast or a quit.
    EXPECT_EQ(toasts, (Strings{"广告加载失败"}));
    EXPECT_EQ(quits, 1);
    // The screen that shows the toast logs it; the stand-in adds no line of its own.
    EXPECT_EQ(log.count("广告加载失败"), 0);

    // A name or argument list the store activity lacks fails like a missing Java method.
    EXPECT_FALSE(store->call_void("showSplashAd", {1}));
    EXPECT_FALSE(store->call_void("showRewardVideo", {std::string("3")}));
    // The repeated call fails again and is recorded again; only the warning is limited to one per
    // signature.
    EXPECT_FALSE(store->call_void("showRewardVideo", {std::string("3")}));
    EXPECT_EQ(log.count("has no method void showRewardVideo(Ljava/lang/String;)V"), 1) << "warned once";
    EXPECT_EQ(log.count("has no method void showSplashAd(I)V"), 1);

    const std::vector<DesktopStoreSdk::Call> expected{
        {"showToast", {std::string("广告加载失败")}},
        {"onQuitGame", {}},
        {"showSplashAd", {1}},
        {"showRewardVideo", {std::string("3")}},
        {"showRewardVideo", {std::string("3")}},
    };
    // Refused calls are recorded as well, so the list shows what the game asked for and not what
    // succeeded.
    EXPECT_EQ(store->calls(), expected);
    frame();
    EXPECT_TRUE(events().empty());
}

// A receiver that asks for a toast while the messages are delivered: the
// stand-in stays consistent, and the answer to a new show waits for the next pump.
TEST_F(DesktopStore, ReceiversMayCallBackWhileMessagesAreDelivered) {
    struct Reacting : ff::Behaviour {
        DesktopStoreSdk* store = nullptr;
        void onAdFailed(const std::string&) {
            store->call_void("showToast", {std::string("广告加载失败")});
            store->call_void("showBanner", {9});
        }
        // The method has to be registered by name, since messages find their receiver through that
        // text.
        static void fields(ff::FieldList<Reacting>& f) { f.method("onAdFailed", &Reacting::onAdFailed); }
    };
    ff::register_component<Reacting>("Reacting");
    // A raw pointer is handed over, so the store must not be rebuilt with make() after this.
    scene.sdk->game_object().add_component<Reacting>().store = store.get();
    store->set_fail(true);
    store->call_void("showRewardVideo", {3});
    frame();
    EXPECT_EQ(events(), (Strings{"onAdFailed 40 3"}));
    EXPECT_TRUE(log.contains("toast: 广告加载失败"));
    // The new failure is queued but held back. Each failure makes Reacting ask for another banner,
    // so delivering it in the same pump would never come to an end.
    EXPECT_EQ(store->pending(), 1u);
    frame();
    EXPECT_EQ(events(), (Strings{"onAdFailed 40 3", "onAdFailed 60 9"}));
}

// The System: the app adds it once and the installed interop is pumped at
// every input step, before any behaviour runs.
TEST(JavaMessagePump, PumpsTheInstalledInteropEachInputStep) {
    SdkScene scene;
    scene.world.system<JavaMessagePump>();
    scene.world.run_frames(2);  // nothing installed: nothing happens

    auto owned = std::make_unique<DesktopStoreSdk>();
    // The pointer is taken before the move, because set_java receives the ownership.
    DesktopStoreSdk* store = owned.get();
    set_java(std::move(owned));
    ASSERT_EQ(java(), store);
    java()->call_void("showBanner", {5});
    scene.world.step(kFrame);
    EXPECT_EQ(scene.sdk->events(), (Strings{"onAdShow 60 5"}));

    java()->call_void("closeBanner", {5});
    // The close is still queued when the interop is removed, so its message never arrives and the
    // count stays at 1.
    set_java(nullptr);
    EXPECT_EQ(java(), nullptr);
    scene.world.run_frames(2);
    EXPECT_EQ(scene.sdk->events().size(), 1u) << "removed: no longer pumped";
}
