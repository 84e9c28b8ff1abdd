// The request pipeline: which calls of a placement key really show an advert,
// when the request is made, how the game pause ends, and when the caller's
// completion action runs.

#include "ads_fixture.h"
#include "engine/data/reflection.h"

namespace ads {

using namespace adstest;
using nlohmann::json;

namespace {

// Drives one manager through written rule files, stepped frames and simulated SDK events, and
// reads the outcome from the recorded Java calls, the log and the game's time scale. A call of
// ShowAD only settles the first-call and interval rules and queues a request; the request itself,
// with its cool-down, pause and Java call, runs in a later frame. So a test has to step frames
// before it looks at the calls. The rule file is written before the manager that uses it is made.
class Pipeline : public AdsTest {
protected:
    // One rule for key "k" showing the native patch of slot 3, plus `extra`.
    VantoAdManager& with_rule(json extra) {
        json r = {{"key", "k"}, {"showAdType", "showNativePatch"}, {"param", 3}};
        // Fields in `extra` replace the ones above, so a test can change the operation or the slot
        // as well as add conditions.
        r.update(extra);
        rule("OPPO", "k", r);
        return manager(Channel::OPPO);
    }
    // Calls "k" and runs the frame in which its request is made: true when the
    // advert was shown.
    bool call(VantoAdManager& m, VantoAdManager::Action action = {}) {
        // Empties the recorded calls, so that the count below covers this call alone. An exact
        // count of 1 also makes a doubled request return false.
        java->take();
        m.ShowAD("k", std::move(action));
        frames(1);
        return java->count("showNativePatch(3)") == 1;
    }
};

// ===== Worked examples ========================================================

struct Example {
    const char* name;
    json rule;
    // Gaps, not clock times: 0, 10, 19, 2 means calls at 0, 10, 29 and 31 s.
    std::vector<float> waits;  // seconds before each call
    std::vector<int> shown;    // 1-based calls that show
};

// With interval 2 a shown call sets the count to 2, the next two calls use it up, and the fourth
// shows. A skipped first call also uses up one: 2 to 1 on call 1, 1 to 0 on call 2, and call 3
// shows. stopInterval switches the counting off once it has let a call through, here at call 4. In
// the cool-down row, the show at 31 s starts a new 30 s, so 40 s is refused and 63 s shows.
TEST_F(Pipeline, WorkedExamples) {
    const std::vector<float> nine(9, 0.0f);
    const Example examples[] = {
        {"first call shows, then every third", {{"isInterval", true}, {"interval", 2}}, nine, {1, 4, 7}},
        {"first call skipped, then every third",
         {{"isFirst", false}, {"isInterval", true}, {"interval", 2}},
         nine,
         {3, 6, 9}},
        {"stopInterval ends the counting",
         {{"isInterval", true}, {"interval", 2}, {"stopInterval", true}},
         nine,
         {1, 4, 5, 6, 7, 8, 9}},
        {"first call skipped, no interval", {{"isFirst", false}}, nine, {2, 3, 4, 5, 6, 7, 8, 9}},
        // calls at 0, 10, 29, 31, 40, 63 s
        {"cool-down of 30 s", {{"isCD", true}, {"CDTime", 30}}, {0, 10, 19, 2, 9, 23}, {1, 4, 6}},
        // calls at 0, 10, 31, 32, 33 s
        {"stopCDTime ends the cool-down checks",
         {{"isCD", true}, {"CDTime", 30}, {"stopCDTime", true}},
         {0, 10, 21, 1, 1},
         {1, 3, 4, 5}},
        // calls at 0, 10, 31 s: the skipped first call starts the cool-down
        {"skipped first call starts the cool-down",
         {{"isFirst", false}, {"isCD", true}, {"CDTime", 30}},
         {0, 10, 21},
         {3}},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.name);
        // Counts, cool-downs and working copies live in the manager, so each example needs a new
        // world; otherwise the second example's first call would not be a first call.
        world = std::make_unique<ff::World>();
        VantoAdManager& m = with_rule(e.rule);
        std::vector<int> shown;
        for (size_t i = 0; i < e.waits.size(); ++i) {
            seconds(e.waits[i]);
            if (call(m)) shown.push_back(static_cast<int>(i) + 1);
        }
        EXPECT_EQ(shown, e.shown);
    }
}

// The interval count is spent even when the request is refused afterwards. Call 1 is skipped,
// takes the count from 1 to 0 and starts the cool-down. Call 2 finds 0, passes and sets the count
// back to 1, and only then does its request meet the cool-down.
TEST_F(Pipeline, CountIsDecidedAtCallTimeAndCoolDownAtRequestTime) {
    VantoAdManager& m = with_rule(
        {{"isFirst", false}, {"isInterval", true}, {"interval", 1}, {"isCD", true}, {"CDTime", 30}});
    log.clear();
    EXPECT_FALSE(call(m));
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"kvx:::首次不弹出 , 下次调用弹出", "kvx:::存在间隔 , 间隔次数 - 1",
                                        "kvx:::存在时间间隔 ，开启计时"}));
    log.clear();
    EXPECT_FALSE(call(m));  // the count lets it through, the cool-down refuses it
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "kvx:::无间隔 , 间隔次数 - 1");
    // Matches only the start of the number, since the frame run after the first call has already
    // taken a little off the 30 s.
    EXPECT_TRUE(log.lines[1].starts_with("kvx:::存在间隔剩余间隔29.9")) << log.lines[1];
    EXPECT_TRUE(log.lines[1].ends_with("秒"));
    EXPECT_EQ(m.intervalPool.at("k"), 1);  // counting again from interval
}

TEST_F(Pipeline, KeysWithoutAUsableRule) {
    // CDTime is text, so this record cannot be used. Its file name sorts before b_k, which puts it
    // in the way of every search, including the one for the valid key "k".
    rule("OPPO", "a_broken", {{"key", "x"}, {"CDTime", "soon"}});
    rule("OPPO", "b_k", {{"key", "k"}});
    VantoAdManager& m = manager(Channel::OPPO);
    int ran = 0;
    for (int i = 0; i < 2; ++i) {
        m.ShowAD("nokey", [&] { ++ran; });
        m.ShowAD("k", [&] { ++ran; });  // behind the unusable record: the search fails
    }
    frames(2);
    EXPECT_EQ(log.count("kvx:::error!!!!! 未找到对应key的广告"), 0);  // the broken record comes first
    // Two calls in each of two rounds. A failed search keeps no working copy, so the next call
    // searches and fails again instead of finding a cached result.
    EXPECT_EQ(log.count("kvx:::error!!!!! 广告请求丢失"), 4);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(m.adParamPool.empty());

    // With the broken file gone, a new manager can search the list to its end, so a missing key
    // now gives the not-found line instead of the lost-request line.
    world = std::make_unique<ff::World>();
    std::filesystem::remove(data.path() / "Ad/Req/OPPO/a_broken.json");
    VantoAdManager& fresh = manager(Channel::OPPO);
    log.clear();
    fresh.ShowAD("nokey", [&] { ++ran; });
    fresh.ShowAD("nokey");
    EXPECT_EQ(log.count("kvx:::error!!!!! 未找到对应key的广告"), 2);  // at every call
    fresh.RequestAd(nullptr, 0, [&] { ++ran; });
    // This text differs from the lost-request line counted earlier, with a space and one more
    // exclamation mark, so the two counts do not mix.
    EXPECT_EQ(log.count("kvx:::error !!!!!! 广告请求丢失"), 1);
    EXPECT_EQ(ran, 0);
}

// Records are searched in file name order, so "a" with param 1 hides "b" with param 2.
TEST_F(Pipeline, FirstRuleOfARepeatedKeyWins) {
    rule("OPPO", "a", {{"key", "k"}, {"param", 1}});
    rule("OPPO", "b", {{"key", "k"}, {"param", 2}});
    VantoAdManager& m = manager(Channel::OPPO);
    const auto copy = m.SearchAdParam("k", &m.oppoShowAd);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->param, 1);
    EXPECT_NE(copy.get(), m.oppoShowAd[0].get());  // a fresh copy, never the shared record
    // A missing list is an error of its own kind, not the empty result of a key that was not
    // found.
    EXPECT_THROW(m.SearchAdParam("k", nullptr), RuleSearchError);
}

TEST_F(Pipeline, WorkingCopyChangesLeaveTheSharedRuleAlone) {
    VantoAdManager& m =
        with_rule({{"isFirst", false}, {"isInterval", true}, {"interval", 1}, {"stopInterval", true}});
    // Call 1 turns isFirst to true and takes the count from 1 to 0. Call 2 passes the count, and
    // stopInterval then turns isInterval off. Both changes belong to the copy in adParamPool;
    // written to the shared record, they would reach later copies too.
    call(m);
    call(m);
    ASSERT_TRUE(m.adParamPool.contains("k"));
    EXPECT_TRUE(m.adParamPool.at("k")->isFirst);
    EXPECT_FALSE(m.adParamPool.at("k")->isInterval);
    EXPECT_FALSE(m.oppoShowAd[0]->isFirst);
    EXPECT_TRUE(m.oppoShowAd[0]->isInterval);
}

// ===== Delays ===================================================================

TEST_F(Pipeline, RequestsAreMadeOnlyWhenTheRoutineResumes) {
    VantoAdManager& m = with_rule({{"isDealyTime", true}, {"delayTime", 3}});
    m.ShowAD("k");
    EXPECT_TRUE(java->calls.empty());  // never inside the call
    seconds(2.9f);
    EXPECT_EQ(java->count("showNativePatch(3)"), 0);
    // 2.9 of the 3 s have passed. The 5 s at scale 0 add nothing, so the 0.2 s after the scale
    // returns to 1 complete the delay; a delay in real time would have ended during the stop.
    w().time.time_scale = 0;  // the delay counts game time
    seconds(5);
    EXPECT_EQ(java->count("showNativePatch(3)"), 0);
    w().time.time_scale = 1;
    seconds(0.2f);
    EXPECT_EQ(java->count("showNativePatch(3)"), 1);

    java->take();
    VantoAdManager& now = m;
    // Later calls of the key read the working copy, so changing it here takes effect without a new
    // rule file.
    now.adParamPool.at("k")->isDealyTime = false;
    now.ShowAD("k");
    EXPECT_TRUE(java->calls.empty());  // delay 0: still the next frame
    frames(1);
    EXPECT_EQ(java->count("showNativePatch(3)"), 1);
}

// ===== Refreshes ================================================================

TEST_F(Pipeline, RefreshRepeatsTheKeyWithTheSharedRulesPeriod) {
    VantoAdManager& m = with_rule({{"isRefresh", true}, {"refreshTime", 5}});
    m.ShowAD("k");
    frames(1);
    seconds(5.1f);
    EXPECT_EQ(java->count("showNativePatch(3)"), 2);
    // If the refresh took its period from the copy, the next request would be 100 s away and the
    // entry below would hold far more than 5 s.
    m.adParamPool.at("k")->refreshTime = 100;  // the working copy's period is not used
    seconds(5);
    EXPECT_EQ(java->count("showNativePatch(3)"), 3);
    ASSERT_EQ(m.refresh_pool().size(), 1u);
    EXPECT_LE(m.refresh_pool()[0].second, 5.0f);
}

TEST_F(Pipeline, RefreshTimeZeroRequestsEveryFrame) {
    VantoAdManager& m = with_rule({{"isRefresh", true}, {"refreshTime", 0}});
    m.ShowAD("k");
    frames(10);
    // Exactly ten: a period of 0 is due again in each frame, but never repeats within one.
    EXPECT_EQ(java->count("showNativePatch(3)"), 10);
}

TEST_F(Pipeline, SwallowedFirstCallStillStartsTheRefresh) {
    VantoAdManager& m = with_rule({{"isFirst", false}, {"isRefresh", true}, {"refreshTime", 5}});
    EXPECT_FALSE(call(m));
    // The entry is made by the call, whether or not an advert follows. Without it a key with
    // isFirst false would wait for the game to call it a second time.
    ASSERT_EQ(m.refresh_pool().size(), 1u);
    EXPECT_EQ(m.refresh_pool()[0].first, "k");
    seconds(5.1f);
    EXPECT_EQ(java->count("showNativePatch(3)"), 1);  // the refresh call shows
}

TEST_F(Pipeline, ARequestRemovesAnotherKeysRefreshUntilItsNextCall) {
    rule("OPPO", "pat",
         {{"key", "pat"},
          {"showAdType", "showNativePatch"},
          {"param", 3},
          {"isRefresh", true},
          {"refreshTime", 5}});
    rule("OPPO", "nat1",
         {{"key", "nat1"}, {"showAdType", "showSplashAd"}, {"isRemoveKey", true}, {"removeKey", "pat"}});
    VantoAdManager& m = manager(Channel::OPPO);
    m.ShowAD("pat");
    // Both requests fall into the same frame. The patch is still requested once, and only its
    // repetition is taken away.
    m.ShowAD("nat1");
    frames(1);
    EXPECT_TRUE(m.refresh_pool().empty());  // removed even though the splash shows nothing
    seconds(6);
    EXPECT_EQ(java->count("showNativePatch(3)"), 1);
    m.ShowAD("pat");
    // No frame has run since the call, so the call itself puts the entry back, not the request.
    EXPECT_EQ(m.refresh_pool().size(), 1u);
}

// ===== Pause ====================================================================

struct CloseWay {
    const char* name;
    std::function<void()> close;
};

class PauseTest : public Pipeline {
protected:
    VantoAdManager& interstitial_rule(json extra = json::object()) {
        json r = {{"key", "k"}, {"showAdType", "showNativeInterstitialAd"}, {"param", 2}, {"isPause", true}};
        r.update(extra);
        rule("OPPO", "k", r);
        return manager(Channel::OPPO);
    }
    // Type 61 is the native interstitial's event and 2 is the slot from the rule; both have to
    // match for the waiting pause to end.
    void close_interstitial() { sdk_event("onAdClose", "61", "2"); }
};

// The action must see scale 0, because it runs before the restore. Starting from 0.5 tells a
// restored scale from one simply set to 1, and -1 would show that the action never ran.
TEST_F(PauseTest, InterstitialCloseRunsTheActionWhilePausedThenRestores) {
    const CloseWay ways[] = {
        {"onAdClose 61", [this] { sdk_event("onAdClose", "61", "2"); }},
        {"onAdFailed 61", [this] { sdk_event("onAdFailed", "61", "2"); }},
        {"test overlay message", [this] { w().send_message("AdManager", "NativeInterstitialClose", "2"); }},
    };
    for (const CloseWay& way : ways) {
        SCOPED_TRACE(way.name);
        world = std::make_unique<ff::World>();
        java->take();
        log.clear();
        VantoAdManager& m = interstitial_rule();
        w().time.time_scale = 0.5f;
        float scale_in_action = -1;
        m.ShowAD("k", [&] { scale_in_action = w().time.time_scale; });
        frames(1);
        EXPECT_EQ(java->count("showNativeInterstitialAd(2)"), 1);
        EXPECT_EQ(w().time.time_scale, 0.0f);
        EXPECT_TRUE(log.contains("kvx:::游戏暂停"));
        way.close();
        EXPECT_EQ(scale_in_action, 0.0f);
        EXPECT_EQ(w().time.time_scale, 0.5f);
        EXPECT_TRUE(log.contains("kvx:::游戏恢复 : timeScale = 0.5"));
        EXPECT_TRUE(m.nativeInterstitialCloseDict.empty());
        EXPECT_TRUE(m.nativeInterstitialClosePauseDict.empty());
    }
}

// Only a native interstitial that was really asked for leaves an entry in
// nativeInterstitialClosePauseDict. In these three cases no close event will come, so a pause left
// waiting would hold the game at scale 0.
TEST_F(PauseTest, PausedRequestsWithoutAnInterstitialToWaitForRestoreAtOnce) {
    {
        SCOPED_TRACE("an operation other than the native interstitial");
        VantoAdManager& m = with_rule({{"isPause", true}});
        w().time.time_scale = 0.5f;
        EXPECT_TRUE(call(m));
        EXPECT_EQ(w().time.time_scale, 0.5f);
        EXPECT_TRUE(m.nativeInterstitialClosePauseDict.empty());
    }
    {
        SCOPED_TRACE("refused by its cool-down");
        world = std::make_unique<ff::World>();
        VantoAdManager& m = interstitial_rule({{"isCD", true}, {"CDTime", 30}});
        m.ShowAD("k");
        frames(1);
        close_interstitial();
        m.ShowAD("k");
        frames(1);
        EXPECT_EQ(java->count("showNativeInterstitialAd(2)"), 1);
        EXPECT_EQ(w().time.time_scale, 1.0f);
        EXPECT_TRUE(m.nativeInterstitialClosePauseDict.empty());
    }
    {
        SCOPED_TRACE("no Java side to show the interstitial");
        world = std::make_unique<ff::World>();
        ff::platform::set_java(nullptr);
        // The fake that this pointer referred to has just been replaced, so the pointer must not
        // be used again.
        java = nullptr;
        VantoAdManager& m = interstitial_rule();
        m.ShowAD("k");
        frames(1);
        EXPECT_EQ(w().time.time_scale, 1.0f);
    }
}

// A show the Java side does not take (no such method, it threw, no current
// activity) has no close to wait for: the pause ends at once and the action runs.
TEST_F(PauseTest, AFailedShowEndsThePauseAtOnce) {
    VantoAdManager& m = interstitial_rule();
    java->failing = {"showNativeInterstitialAd"};
    w().time.time_scale = 0.5f;
    int ran = 0;
    m.ShowAD("k", [&] { ++ran; });
    frames(1);
    // The fake records the call even when it fails, so this proves that the show was tried and not
    // skipped.
    EXPECT_EQ(java->count("showNativeInterstitialAd(2)"), 1);
    EXPECT_EQ(w().time.time_scale, 0.5f);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(m.nativeInterstitialCloseDict.empty());
    EXPECT_TRUE(m.nativeInterstitialClosePauseDict.empty());
    close_interstitial();  // a late event finds nothing to do
    EXPECT_EQ(ran, 1);
}

// A close that never comes: the game runs again after the manager's time
// limit of real time (the game's own time stands still meanwhile), with one line.
TEST_F(PauseTest, APauseWithoutItsCloseEndsAfterTheTimeLimit) {
    struct Case {
        float limit;
        float waited;
        bool still_paused;
    };
    for (const Case c : {Case{60, 59, true}, Case{60, 61, false}, Case{5, 6, false}, Case{0, 200, true}}) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", waited " << c.waited);
        world = std::make_unique<ff::World>();
        log.clear();
        VantoAdManager& m = interstitial_rule();
        // The 60 s cases leave the field alone, so they also pin the manager's default. A limit of
        // 0 means no limit: the game is still paused after 200 s.
        if (c.limit != 60) m.pauseTimeLimit = c.limit;
        w().time.time_scale = 0.5f;
        m.ShowAD("k");
        frames(1);
        ASSERT_EQ(w().time.time_scale, 0.0f);
        seconds(c.waited);
        EXPECT_EQ(w().time.time_scale, c.still_paused ? 0.0f : 0.5f);
        EXPECT_EQ(log.count("kvx: no close of the native interstitial (slot 2) came within"),
                  c.still_paused ? 0 : 1);
    }
}

// The second request finds the scale already at 0. Remembering that value would make the close
// restore 0 and leave the game standing, so the 0.5 from the first request has to stay.
TEST_F(PauseTest, SecondPausedRequestKeepsTheFirstRememberedTimeScale) {
    VantoAdManager& m = interstitial_rule();
    rule("OPPO", "k2", {{"key", "k2"}, {"showAdType", "showNativePatch"}, {"param", 3}, {"isPause", true}});
    w().time.time_scale = 0.5f;
    m.ShowAD("k");
    frames(1);
    m.ShowAD("k");  // the same slot, before the first closes
    frames(1);
    EXPECT_EQ(w().time.time_scale, 0.0f);
    close_interstitial();
    EXPECT_EQ(w().time.time_scale, 0.5f);
    // Compares whole lines, because the correct line ending in 0.5 begins with this same text.
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "kvx:::游戏恢复 : timeScale = 0"), 0);

    world = std::make_unique<ff::World>();
    VantoAdManager& m2 = manager(Channel::OPPO);
    m2.ShowAD("k");
    frames(1);
    m2.ShowAD("k2");  // another paused request ends while the interstitial still shows
    frames(1);
    EXPECT_EQ(w().time.time_scale, 0.0f);
    close_interstitial();
    EXPECT_EQ(w().time.time_scale, 1.0f);
}

// ===== Completion actions =========================================================

TEST_F(Pipeline, RewardIsPaidOnlyAfterCompleteTypeFortyAndOnce) {
    rule("OPPO", "video", {{"key", "video"}, {"showAdType", "showRewardVideo"}, {"param", 4}});
    VantoAdManager& m = manager(Channel::OPPO);
    int paid = 0;
    m.ShowAD("video", [&] { ++paid; });
    frames(1);
    EXPECT_EQ(java->count("showRewardVideo(4)"), 1);
    // A failure shows a message but keeps the action, which is why the completion further down can
    // still pay.
    sdk_event("onAdFailed", "40", "4");
    EXPECT_EQ(java->count("showToast(\"广告加载失败\")"), 1);
    // None of these three may pay: a wrong type, another slot, and a slot that is not a number.
    sdk_event("onAdComplete", "61", "4");
    sdk_event("onAdComplete", "40", "5");
    sdk_event("onAdComplete", "40", "four");
    EXPECT_EQ(paid, 0);
    sdk_event("onAdComplete", "40", "4");
    sdk_event("onAdComplete", "40", "4");
    EXPECT_EQ(paid, 1);

    int first = 0, second = 0;
    m.ShowAD("video", [&] { ++first; });
    // Actions are kept by slot, one for each, so the second call's action takes the place of the
    // first's in slot 4.
    m.ShowAD("video", [&] { ++second; });
    frames(1);
    sdk_event("onAdComplete", "40", "4");
    EXPECT_EQ(first, 0);  // replaced before it completed
    EXPECT_EQ(second, 1);
}

// A Java side that answers inside the call that shows the advert: the video
// completes, the interstitial closes, before the call returns.
class AnsweringJava : public FakeJava {
public:
    // Borrowed, not owned. While it is null the class only records calls, as FakeJava does.
    ff::World* world = nullptr;
    bool call_void(const std::string& method, const std::vector<ff::platform::JavaArg>& args) override {
        FakeJava::call_void(method, args);
        const bool video = method == "showRewardVideo", interstitial = method == "showNativeInterstitialAd";
        if (world && (video || interstitial))
            world->send_message(
                "SDKManager", video ? "onAdComplete" : "onAdClose",
                json{{"type", video ? "40" : "61"}, {"param", std::to_string(std::get<int32_t>(args.at(0)))}}
                    .dump());
        return true;
    }
};

// Fixes the order of two steps that matters only when the answer arrives inside the call. A
// video's action is stored after the Java call, so an early completion finds nothing and the
// action stays in rewardCompleteDict. An interstitial's action is stored before it, so an early
// close can run and remove it.
TEST_F(Pipeline, VideoKeepsItsActionAfterAskingTheBridgeAndInterstitialBefore) {
    auto owned = std::make_unique<AnsweringJava>();
    AnsweringJava* answering = owned.get();
    ff::platform::set_java(std::move(owned));
    java = answering;
    rule("OPPO", "video", {{"key", "video"}, {"showAdType", "showRewardVideo"}, {"param", 4}});
    rule("OPPO", "nat", {{"key", "nat"}, {"showAdType", "showNativeInterstitialAd"}, {"param", 2}});
    VantoAdManager& m = manager(Channel::OPPO);
    answering->world = &w();
    int paid = 0, closed = 0;
    m.ShowAD("video", [&] { ++paid; });
    m.ShowAD("nat", [&] { ++closed; });
    frames(1);
    EXPECT_EQ(answering->count("showRewardVideo(4)"), 1);
    EXPECT_EQ(paid, 0);  // the completion came before the action was kept
    EXPECT_TRUE(m.rewardCompleteDict.contains(4));
    EXPECT_EQ(closed, 1);  // kept first, so the close found it
    EXPECT_FALSE(m.nativeInterstitialCloseDict.contains(2));
    answering->world = nullptr;
}

TEST_F(Pipeline, ActionsRunOnlyForVideosAndInterstitials) {
    int ran = 0;
    VantoAdManager& m = with_rule({{"isFirst", false}});
    EXPECT_FALSE(call(m, [&] { ++ran; }));  // swallowed
    EXPECT_TRUE(call(m, [&] { ++ran; }));   // shown, but a patch has no completion
    // Slot 3 is the patch's own slot, so these events would run the action if the patch had stored
    // one under either the video's or the interstitial's type.
    sdk_event("onAdClose", "60", "3");
    sdk_event("onAdComplete", "40", "3");
    sdk_event("onAdClose", "61", "3");
    EXPECT_EQ(ran, 0);
}
}  // namespace

}  // namespace ads
