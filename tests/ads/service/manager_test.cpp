// The ad manager's life: creation and slot set-up, the channel NONE entry,
// banners and their timer, per-scene banners, quit keys, and one manager and
// one bridge for the whole run, across scene reloads.

#include "ads_fixture.h"

#include "engine/data/reflection.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"

namespace ads {

using namespace adstest;
using nlohmann::json;

namespace {

// ===== Hello world ============================================================

TEST_F(AdsTest, HelloWorldWithoutAStore) {
    VantoAdManager& m = manager(Channel::NONE);  // the build without a store
    // Instance() gives a handle, so it is compared with a Ref made from the manager's address.
    EXPECT_EQ(VantoAdManager::Instance(), ff::Ref<VantoAdManager>(&m));
    bool paid = false;
    m.ShowAD("video", [&] {
        paid = true;
        ff::log::info("paid");
    });
    EXPECT_TRUE(paid);  // at once
    // The order matters: the action has run, and logged its own line, before ShowAD logs the call.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"paid", "kvx:::广告调用 : → video"}));
}

TEST_F(AdsTest, ChannelNoneWithoutLogAndUnknownChannels) {
    VantoAdManager& m = manager(Channel::NONE, [](VantoAdManager& m) { m.isLog = false; });
    int ran = 0;
    log.clear();
    m.ShowAD("pat", [&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.lines.empty());

    // The value 7 is no known channel. Unlike NONE, it neither runs the action nor logs, even with
    // isLog on; the extra frame would expose work put off until later.
    m.channel = static_cast<Channel>(7);
    m.isLog = true;
    m.ShowAD("pat", [&] { ++ran; });
    frames(1);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.lines.empty());
}

// ===== Creation =================================================================

TEST_F(AdsTest, CreationInitialisesEverySlotAndSkipsUnusableRecords) {
    slot("OPPO", "a",
         {{"adType", "initNativeBanner"}, {"style", "1"}, {"adId", "nb"}, {"openId", "o1"}, {"param", 1}});
    slot("OPPO", "b", {{"adType", "initSplash"}, {"param", 9}});
    slot("OPPO", "c", {{"adType", "initRewardVideo"}, {"adId", "rv"}, {"param", 4}, {"limit", 2}});
    slot("OPPO", "d", json::object());
    VantoAdManager& m = manager(Channel::OPPO);
    // Records are handled in name order. "b" has an unknown adType and makes no call, while the
    // empty "d" falls back to defaults: native banner, no style or id, slot 0 and limit -1.
    EXPECT_EQ(java->calls, (std::vector<std::string>{"initNativeBanner(\"NativeBanner1_nb\", \"o1\", 1, -1)",
                                                     "initRewardVideo(\"rv\", \"\", 4, 2)",
                                                     "initNativeBanner(\"NativeBanner_\", \"\", 0, -1)"}));
    EXPECT_EQ(log.count("kvx:::error !!!!!! 广告参数为丢失"), 1);
    EXPECT_EQ(log.count("Ad/Init/OPPO/b.json: field adType: expected one of initBanner"), 1);
    ASSERT_EQ(m.oppoAdParams.size(), 4u);
    // The unusable record keeps its place as an empty entry, so code that walks oppoAdParams has
    // to test each one before using it.
    EXPECT_FALSE(m.oppoAdParams[1]);
    EXPECT_EQ(m.oppoAdParams[0]->channel, Channel::OPPO);
    ASSERT_TRUE(KVXBridge::instance);
    // The store addresses its messages to this object name, so a bridge under another name would
    // hear nothing.
    EXPECT_EQ(KVXBridge::instance->game_object().name(), "SDKManager");
}

TEST_F(AdsTest, SlotIdsPerInitialisation) {
    struct Case {
        InitAdType type;
        const char* call;
    };
    // Only the native kinds get a prefix, built from the kind, the style and an underscore: style
    // "S" and id "id" give "NativeBannerS_id". The interstitial's prefix is "NativeStyle". Plain
    // banners and reward videos pass the id unchanged.
    const Case cases[] = {
        {InitAdType::initBanner, "initBanner(\"id\", \"o\", 7, 3)"},
        {InitAdType::initNativeBanner, "initNativeBanner(\"NativeBannerS_id\", \"o\", 7, 3)"},
        {InitAdType::initNativeInterstitialAd, "initNativeInterstitialAd(\"NativeStyleS_id\", \"o\", 7, 3)"},
        {InitAdType::initRewardVideo, "initRewardVideo(\"id\", \"o\", 7, 3)"},
        {InitAdType::initNativePatch, "initNativePatch(\"NativePatchS_id\", \"o\", 7, 3)"},
    };
    VantoAdManager& m = manager(Channel::NONE);
    for (const Case& c : cases) {
        java->take();
        m.InitAd(c.type, "id", "o", 7, 3, "S");
        EXPECT_EQ(java->calls, std::vector<std::string>{c.call});
    }
    java->take();
    // A value outside the enum makes no call instead of falling through to some default kind.
    m.InitAd(static_cast<InitAdType>(9), "id", "o", 7, 3, "S");
    EXPECT_TRUE(java->calls.empty());
}

TEST_F(AdsTest, OnlyHuaweiUsesTestIdsInTestMode) {
    struct Case {
        Channel channel;
        const char* folder;
        bool isTest;
        const char* call;
    };
    const Case cases[] = {
        {Channel::HUAWEI, "HW", true, "initRewardVideo(\"test\", \"\", 4, -1)"},
        {Channel::HUAWEI, "HW", false, "initRewardVideo(\"real\", \"\", 4, -1)"},
        {Channel::OPPO, "OPPO", true, "initRewardVideo(\"real\", \"\", 4, -1)"},
        {Channel::VIVO, "VIVO", true, "initRewardVideo(\"real\", \"\", 4, -1)"},
        {Channel::XIAOMI, "XM", true, "initRewardVideo(\"real\", \"\", 4, -1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        slot(c.folder, "v",
             {{"adType", "initRewardVideo"}, {"adId", "real"}, {"testAdId", "test"}, {"param", 4}});
        // A fresh world removes the manager of the case before. Otherwise the new one would count
        // as a duplicate, destroy itself and initialise nothing.
        world = std::make_unique<ff::World>();
        java->take();
        manager(c.channel, [&](VantoAdManager& m) { m.isTest = c.isTest; });
        EXPECT_EQ(java->calls, std::vector<std::string>{c.call});
    }
}

TEST_F(AdsTest, CommandLineOverridesWinOverEditorValues) {
    rule("VIVO", "k", {{"key", "k"}, {"showAdType", "showRewardVideo"}, {"param", 4}});
    // This has to be set before the manager is created. The VIVO rule being loaded below shows
    // that the override takes effect before the channel's records are read, not just in the field.
    VantoAdManager::set_overrides({Channel::VIVO, false});
    VantoAdManager& m = manager(Channel::NONE);
    EXPECT_EQ(m.channel, Channel::VIVO);
    EXPECT_FALSE(m.isLog);
    EXPECT_EQ(m.vivoShowAd.size(), 1u);
}

// ===== Banners ==================================================================

class Banners : public AdsTest {
protected:
    // The list order fixes the indexes the tests use: 0 is the native banner in slot 1, 1 the
    // plain banner in slot 5 and 2 the patch in slot 3. The extra set-up runs last, so it may edit
    // these entries.
    VantoAdManager& with_banners(const std::function<void(VantoAdManager&)>& more = {}) {
        return manager(Channel::NONE, [&](VantoAdManager& m) {
            KVXShowAD native, plain, patch;
            native.showAdType = ShowAdType::showNativeBanner;
            native.param = 1;
            plain.showAdType = ShowAdType::showBanner;
            plain.param = 5;
            patch.showAdType = ShowAdType::showNativePatch;
            patch.param = 3;
            m.bannerParam = {native, plain, patch};
            if (more) more(m);
        });
    }
};

TEST_F(Banners, SwitchOnRequestsAndOffClosesTheCurrentBanner) {
    struct Case {
        int32_t id;
        const char* on;
        const char* off;
    };
    const Case cases[] = {
        {0, "showNativeBanner(1)", "closeNativeBanner(1)"},
        {1, "showBanner(5)", "closeBanner(5)"},
        {2, "showNativePatch(3)", "closeBanner(3)"},
    };
    VantoAdManager& m = with_banners();
    for (const Case& c : cases) {
        m.bannerId = c.id;
        java->take();
        m.ShowBannerAble(true);
        EXPECT_TRUE(m.ShowBannerAble());
        m.ShowBannerAble(false);
        EXPECT_EQ(java->calls, (std::vector<std::string>{c.on, c.off}));
    }
    // Closing needs a different call type from showing. If it were written into the list itself,
    // the next request for this index would close instead of show.
    EXPECT_EQ(m.bannerParam[0].showAdType, ShowAdType::showNativeBanner);  // closing used a copy
}

TEST_F(Banners, TimerReRequestsOnlyWithRefreshOn) {
    VantoAdManager& m = with_banners([](VantoAdManager& m) {
        m.isRefresh = true;
        m.setBannerIntervalTime = 10;
    });
    m.ShowBannerAble(true);
    // With an interval of 10 s, 9.9 s must give no new request and 10.1 s exactly one. The log
    // count of 2 covers the switch-on and this refresh.
    seconds(9.9f);
    EXPECT_EQ(java->count("showNativeBanner(1)"), 1);
    seconds(0.2f);
    EXPECT_EQ(java->count("showNativeBanner(1)"), 2);
    EXPECT_EQ(log.count("kvx:::请求的下标0"), 2);

    m.isRefresh = false;
    seconds(25);
    EXPECT_EQ(java->count("showNativeBanner(1)"), 2);
    // The timer goes back to zero only with a request, so it runs on past the interval while
    // refresh is off.
    EXPECT_GT(m.timer, 20.0f);  // keeps growing
}

TEST_F(Banners, OutOfRangeIndexIsSkippedAndTheSameIndexRequestsAgain) {
    VantoAdManager& m = with_banners([](VantoAdManager& m) {
        m.isRefresh = true;
        m.setBannerIntervalTime = 1;
    });
    m.ShowBannerAble(true);
    java->take();
    // The index is taken over even though no banner has it. Three timer periods of 1 s then pass
    // without a call, and going on to -1 has nothing to close, so the count stays at 1.
    m.SetBannerId(7);
    EXPECT_EQ(java->calls, std::vector<std::string>{"closeNativeBanner(1)"});  // the old one closes
    EXPECT_TRUE(log.contains("kvx:::当前banner下标7"));
    seconds(3);
    m.SetBannerId(-1);
    EXPECT_EQ(java->calls.size(), 1u);

    m.SetBannerId(1);
    // Half a second is below the 1 s interval, so the timer is running but has not fired. The zero
    // checked below can then only come from the repeated SetBannerId.
    seconds(0.5f);
    java->take();
    m.SetBannerId(1);  // the same index: no close, the banner is asked for again
    EXPECT_EQ(java->calls, std::vector<std::string>{"showBanner(5)"});
    EXPECT_EQ(m.timer, 0.0f);
}

TEST_F(Banners, CoolDownRefusesClosingLikeShowing) {
    VantoAdManager& m = with_banners([](VantoAdManager& m) {
        m.bannerParam[1].isCD = true;
        m.bannerParam[1].CDTime = 30;
        m.bannerParam[1].key = "banner";
        m.bannerId = 1;
    });
    m.ShowBannerAble(true);
    // Closing passes through the same cool-down check as showing. The show has just started 30 s
    // for the key "banner", so this close is refused and the banner stays.
    m.ShowBannerAble(false);
    EXPECT_EQ(java->calls, std::vector<std::string>{"showBanner(5)"});
    // The pool holds the time left under the record's key; no frame has run, so nearly all of the
    // 30 s remain.
    EXPECT_GT(m.CDTimePool.at("banner"), 29.0f);
}

// Scenes made in code: each brings an ad manager with per-scene banners and
// a reward target "Pla".
class CodeScenes : public ff::SceneSource {
public:
    int count() const override { return 3; }
    std::string name(int i) const override { return i == 0 ? "Main" : i == 1 ? "Other" : "Third"; }
    // The index is ignored, so the scenes differ only in name. Each load also brings another
    // manager, which has to give way to the one already living.
    void load(ff::World& w, int) override {
        VantoAdManager& m = w.create("AdManager").add_component<VantoAdManager>();
        m.isLog = true;
        m.isRefresh = true;
        KVXShowAD native, plain;
        native.showAdType = ShowAdType::showNativeBanner;
        native.param = 1;
        plain.showAdType = ShowAdType::showBanner;
        plain.param = 5;
        m.bannerParam = {native, plain};
        // An entry holds scene name, banner index and refresh interval. "Main" is listed twice on
        // purpose, to show that matching does not stop at the first hit.
        m.sceneBanners = {{"Main", 1, 20}, {"Other", 0, 5}, {"Main", 0, 7}};
        w.create("Pla");
    }
};

TEST_F(AdsTest, SceneBannersApplyEveryMatchAndTheLastStays) {
    w().set_scene_source(std::make_shared<CodeScenes>());
    w().load_scene_now(0);
    ff::Ref<VantoAdManager> m = VantoAdManager::Instance();
    ASSERT_TRUE(m);
    // Starting from index 0, the first "Main" entry closes the native banner and shows index 1,
    // then the second closes that and returns to index 0. The last entry's interval of 7 s
    // remains.
    EXPECT_EQ(java->calls, (std::vector<std::string>{"closeNativeBanner(1)", "showBanner(5)",
                                                     "closeBanner(5)", "showNativeBanner(1)"}));
    EXPECT_EQ(m->bannerId, 0);
    EXPECT_EQ(m->setBannerIntervalTime, 7.0f);

    java->take();
    w().load_scene_now(1);
    // "Other" asks for index 0, which is already current, so the banner is requested again without
    // a close.
    EXPECT_EQ(java->calls, std::vector<std::string>{"showNativeBanner(1)"});
    EXPECT_EQ(m->setBannerIntervalTime, 5.0f);

    java->take();
    w().load_scene_now(2);  // no entry for this scene
    EXPECT_TRUE(java->calls.empty());
    EXPECT_EQ(m->bannerId, 0);
    EXPECT_EQ(m->setBannerIntervalTime, 5.0f);
}

// ===== Quit keys ================================================================

TEST_F(AdsTest, EscapeAndBackspaceInOneFrameGiveOneQuitRequest) {
    ff::Input& in = w().system<ff::Input>();
    manager(Channel::OPPO);
    frames(1);
    // Creation may have made calls of its own; they are dropped so that only the keys' effect is
    // compared.
    java->take();
    in.key_event(ff::key::escape, true);
    in.key_event(ff::key::backspace, true);
    // The second frame has both keys still held, so this also shows that holding a key does not
    // repeat the request.
    frames(2);
    EXPECT_EQ(java->calls, std::vector<std::string>{"onQuitGame()"});
    in.key_event(ff::key::escape, false);
    frames(1);
    // A request needs a new press, hence the release and the frame in between. The total is 2
    // because the first call was not cleared from the record.
    in.key_event(ff::key::escape, true);
    frames(1);
    EXPECT_EQ(java->count("onQuitGame()"), 2);
}

// ===== One manager, one bridge ===================================================

TEST_F(AdsTest, SecondManagerAndBridgeDestroyThemselves) {
    rule("OPPO", "video", {{"key", "video"}, {"showAdType", "showRewardVideo"}, {"param", 4}});
    VantoAdManager& first = manager(Channel::OPPO);
    first.ShowAD("video");
    frames(1);
    // Kept to prove later that the bridge is the same object, not merely that one exists.
    const ff::Ref<KVXBridge> bridge = KVXBridge::instance;
    java->take();

    // A Ref becomes empty when its object is destroyed, so the second manager can be checked after
    // it is gone, where a plain reference would dangle.
    ff::Ref<VantoAdManager> second(&manager(Channel::OPPO));
    w().instantiate(*ff::resources::load_template("KVXAdBridge"));
    // Destruction takes effect at the end of the frame, so the duplicates can be counted only
    // after one has run.
    frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(VantoAdManager::Instance(), ff::Ref<VantoAdManager>(&first));
    EXPECT_EQ(KVXBridge::instance, bridge);
    EXPECT_EQ(w().find_objects_of_type<KVXBridge>().size(), 1u);
    EXPECT_EQ(w().find_objects_of_type<VantoAdManager>().size(), 1u);
    EXPECT_TRUE(java->calls.empty());  // the copy initialised nothing
    EXPECT_TRUE(first.adParamPool.contains("video"));

    int paid = 0;
    first.ShowAD("video", [&] { ++paid; });
    frames(1);
    // The first manager subscribed to the first bridge. Had the duplicate replaced that bridge or
    // cleared its subscribers, the completion for slot 4 would pay nobody.
    sdk_event("onAdComplete", "40", "4");  // the first bridge keeps its subscribers
    EXPECT_EQ(paid, 1);
}

TEST_F(AdsTest, RewardArrivingAfterASceneReloadDoesNotCrash) {
    rule("OPPO", "video", {{"key", "video"}, {"showAdType", "showRewardVideo"}, {"param", 4}});
    // The managers made by CodeScenes set no channel, so the override is what makes them use the
    // OPPO rule.
    VantoAdManager::set_overrides({Channel::OPPO, true});
    w().set_scene_source(std::make_shared<CodeScenes>());
    w().load_scene_now(0);
    const ff::Ref<VantoAdManager> m = VantoAdManager::Instance();
    int paid_here = 0, target_gone = 0;
    // As the level controller's reward: it keeps a weak handle to its target.
    m->ShowAD("video", [&, pla = ff::Ref<ff::GameObject>(w().find("Pla"))] {
        if (pla) ++paid_here;
        else ++target_gone;
    });
    frames(1);
    w().load_scene(0);
    frames(2);  // the reload, then the end of the frame in which its copy destroys itself
    // The manager outlives the reload, and with it the pending reward action, whose target
    // belonged to the old scene.
    EXPECT_EQ(VantoAdManager::Instance(), m);
    EXPECT_EQ(w().find_objects_of_type<VantoAdManager>().size(), 1u);

    sdk_event("onAdComplete", "40", "4");
    // The action does run, but its handle is empty. The reloaded scene has a new "Pla", which the
    // old handle does not pick up, so paid_here stays 0.
    EXPECT_EQ(target_gone, 1);
    EXPECT_EQ(paid_here, 0);
    m->ShowAD("video", [&, pla = ff::Ref<ff::GameObject>(w().find("Pla"))] {
        if (pla) ++paid_here;
    });
    frames(1);
    sdk_event("onAdComplete", "40", "4");
    EXPECT_EQ(paid_here, 1);

    // An action that throws is reported by the engine; the next reward still pays.
    m->ShowAD("video", [] { throw std::runtime_error("reward target gone"); });
    frames(1);
    sdk_event("onAdComplete", "40", "4");
    EXPECT_TRUE(log.contains("reward target gone"));
    // The entry is removed even though the action threw; if it stayed, the next completion could
    // run the failed action again.
    EXPECT_TRUE(m->rewardCompleteDict.empty());
}

}  // namespace

}  // namespace ads
