// The SDK bridge: the Java methods it calls and the events it raises for the
// SDK's messages.

#include "ads_fixture.h"
#include "engine/data/reflection.h"

namespace ads {

using namespace adstest;

namespace {

// Each subscriber puts its event's name before the param, so one vector shows which events fired,
// with what text and in what order.
class Bridge : public AdsTest {
protected:
    // A bridge on its own, with a subscriber on each event writing to `raised`.
    KVXBridge& bridge() {
        // The object is created as "Bridge", yet the tests reach the component through
        // "SDKManager"; the manager tests expect the bridge's object to carry that name.
        KVXBridge& b = w().create("Bridge").add_component<KVXBridge>();
        b.RewardCompleteCallBack.add([this](const std::string& p) { raised.push_back("reward " + p); });
        b.NativeBannerCloseCallBack.add([this](const std::string& p) { raised.push_back("banner " + p); });
        b.NativeInterstitialCloseCallBack.add(
            [this](const std::string& p) { raised.push_back("interstitial " + p); });
        b.NativePatchCloseCallBack.add([this](const std::string& p) { raised.push_back("patch " + p); });
        return b;
    }
    std::vector<std::string> raised;
};

// Type "60" is shared by banners and patches, so its close raises both events, patch first, and a
// subscriber has only the param to tell whether its own slot is meant.
TEST_F(Bridge, EventsPerMessageAndType) {
    struct Case {
        const char* message;
        const char* type;
        std::vector<std::string> raised;
        std::vector<std::string> calls;
    };
    // A failed interstitial raises the close event, so code waiting for its end hears of it either
    // way. A failed reward video raises no event and only shows a toast.
    const Case cases[] = {
        {"onAdClose", "60", {"patch 3", "banner 3"}, {}},
        {"onAdClose", "61", {"interstitial 3"}, {}},
        {"onAdClose", "40", {}, {}},
        {"onAdFailed", "61", {"interstitial 3"}, {}},
        {"onAdFailed", "40", {}, {"showToast(\"广告加载失败\")"}},
        {"onAdFailed", "60", {}, {}},
        {"onAdComplete", "40", {"reward 3"}, {}},
        {"onAdComplete", "61", {}, {}},
        {"onAdComplete", "60", {}, {}},
        {"onAdReady", "40", {}, {}},
        {"onAdShow", "61", {}, {}},
        {"onAdClick", "60", {}, {}},
    };
    bridge();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " " + c.type);
        raised.clear();
        // Both records are emptied before each message, so an empty expected list really means
        // silence.
        java->take();
        sdk_event(c.message, c.type, "3");
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(java->calls, c.calls);
    }
    raised.clear();
    w().send_message("SDKManager", "onAdComplete", "{\"type\":\"40\"}");  // absent param: empty text
    w().send_message("SDKManager", "onAdComplete", "not json");
    w().send_message("SDKManager", "onAdComplete", "{\"type\":\"40\",\"param\":5,\"extra\":[1]}");
    // Three messages give two events: the missing param is passed on as empty text, the text that
    // is not JSON raises nothing, and the number 5 arrives as the text "5" with the extra field
    // ignored.
    EXPECT_EQ(raised, (std::vector<std::string>{"reward ", "reward 5"}));
    EXPECT_TRUE(log.contains("onAdComplete: ignored, not a JSON object: not json"));

    // Hostile texts: 10 MB of SDK text is quoted by its start and length; a
    // record nested 60,000 deep is not a record.
    log.clear();
    raised.clear();
    w().send_message("SDKManager", "onAdClose", std::string(10'000'000, 'x'));
    // The brackets balance, so depth is what makes this input hard: the parse must end in a log
    // line, not in a stack overflow.
    w().send_message("SDKManager", "onAdClose", std::string(60000, '[') + std::string(60000, ']'));
    EXPECT_TRUE(raised.empty());
    // Asserted rather than expected, because the failure text below reads log.lines[0].
    ASSERT_EQ(log.lines.size(), 2u);
    for (const std::string& line : log.lines) EXPECT_LT(line.size(), 1000u);
    EXPECT_TRUE(log.contains("onAdClose: ignored, not a JSON object: xxx")) << log.lines[0].substr(0, 200);
    EXPECT_TRUE(log.contains("... (10000000 bytes)"));
}

// The wrappers pass their arguments on unchanged and in order. Ids such as "NativeBanner1_n" go in
// complete, because the style prefix is put on by the manager's InitAd and not here.
TEST_F(Bridge, JavaCallsWithTheirArguments) {
    KVXBridge& b = bridge();
    b.InitBanner("b", "o", 1, -1);
    b.ShowBanner(1);
    b.CloseBanner(1);
    b.InitInterstitialAd("i", "", 2, 0);
    b.ShowInterstitialAd(2);
    b.InitRewardVideo("v", "", 4, 2);
    b.ShowRewardVideo(4);
    b.InitNativeBanner("NativeBanner1_n", "", 5, -1);
    b.InitNativePatch("NativePatch1_p", "", 6, -1);
    b.ShowNativePatch(6);
    b.CloseNativePatch(6);
    b.ShowNativeBanner(5);
    b.CloseNativeBanner(5);
    b.InitNativeInterstitialAd("NativeStyle2_s", "", 7, 3);
    b.ShowNativeInterstitialAd(7);
    b.CloseNativeInterstitialAd(7);
    b.OnQuitGame();
    b.ShowToast("广告加载失败");
    EXPECT_EQ(java->calls,
              (std::vector<std::string>{
                  "initBanner(\"b\", \"o\", 1, -1)", "showBanner(1)", "closeBanner(1)",
                  "initInterstitialAd(\"i\", \"\", 2, 0)", "showInterstitialAd(2)",
                  "initRewardVideo(\"v\", \"\", 4, 2)", "showRewardVideo(4)",
                  "initNativeBanner(\"NativeBanner1_n\", \"\", 5, -1)",
                  "initNativePatch(\"NativePatch1_p\", \"\", 6, -1)", "showNativePatch(6)",
                  "closeNativePatch(6)", "showNativeBanner(5)", "closeNativeBanner(5)",
                  "initNativeInterstitialAd(\"NativeStyle2_s\", \"\", 7, 3)", "showNativeInterstitialAd(7)",
                  "closeNativeInterstitialAd(7)", "onQuitGame()", "showToast(\"广告加载失败\")"}));
}

TEST_F(Bridge, WithoutAJavaSideEveryCallIsSkipped) {
    ff::platform::set_java(nullptr);
    KVXBridge& b = bridge();
    // The bridge looks for the Java side when it is made and keeps the result in ao, so installing
    // one afterwards does not revive this bridge.
    EXPECT_FALSE(b.ao);
    auto fake = std::make_unique<FakeJava>();
    FakeJava* later = fake.get();
    ff::platform::set_java(std::move(fake));  // installed after the bridge was made
    b.ShowRewardVideo(4);
    b.ShowToast("x");
    EXPECT_TRUE(later->calls.empty());
    java = later;
}

TEST_F(Bridge, EventsWithoutSubscribersAndRemovedSubscribers) {
    KVXBridge& b = w().create("Bridge").add_component<KVXBridge>();
    sdk_event("onAdComplete", "40", "1");  // nobody listens: nothing happens
    int n = 0;
    const int id = b.RewardCompleteCallBack.add([&](const std::string&) { ++n; });
    b.RewardCompleteCallBack.add([&](const std::string&) { n += 10; });
    b.RewardCompleteCallBack.remove(id);
    sdk_event("onAdComplete", "40", "1");
    // Only the second subscriber is left, so one message adds 10; a result of 1 or 11 would mean
    // that remove took out the wrong one or none.
    EXPECT_EQ(n, 10);
}

}  // namespace

}  // namespace ads
