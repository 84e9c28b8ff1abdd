// A small level scene, loaded from a scene file, played against the desktop
// store stand-in: the placements of a level log their "kvx:::" lines, the
// banner comes up, a paused interstitial ends, and the reward is paid after
// the simulated video.

#include "ads_fixture.h"

#include "ads/service/desktop_store_sdk.h"
#include "engine/data/scene_file.h"
#include "engine/platform/java_message_pump.h"

namespace ads {

using namespace adstest;

namespace {

// Stands in for the level controller: asks for "pat" and switches the banner
// on when it first runs, as a level start does.
struct LevelStart : ff::Behaviour {
    int awakes = 0;
    void awake() override { ++awakes; }
    void start() override {
        auto ads = VantoAdManager::Instance();
        ASSERT_TRUE(ads);
        ads->ShowAD("pat");
        ads->ShowBannerAble(true);
    }
};

const char* kScene = R"({
  "objects": [
    {"name": "VantoAdManager", "components": [{
      "type": "VantoAdManager", "channel": "NONE", "isRefresh": true, "setBannerIntervalTime": 30,
      "bannerParam": [{"key": "banner", "showAdType": "showNativeBanner", "param": 1},
                      {"key": "banner2", "showAdType": "showBanner", "param": 5}],
      "sceneBanners": [{"sceneName": "Level", "bannerId": 1, "interval": 20}]
    }]},
    {"name": "Level", "components": [{"type": "LevelStart"}]}
  ]
})";

class FileScene : public ff::SceneSource {
public:
    int count() const override { return 1; }
    std::string name(int) const override { return "Level"; }
    void load(ff::World& w, int) override {
        ff::load_objects(w, nlohmann::json::parse(kScene), "scene Level");
    }
};

TEST_F(AdsTest, LevelPlacementsAgainstTheStoreStandIn) {
    ff::register_component<LevelStart>("LevelStart");
    set_ad_data_root({});  // the shipped OPPO data
    auto sdk_owned = std::make_unique<DesktopStoreSdk>();
    DesktopStoreSdk* sdk = sdk_owned.get();
    ff::platform::set_java(std::move(sdk_owned));
    java = nullptr;
    VantoAdManager::set_overrides({Channel::OPPO, true});
    w().system<ff::platform::JavaMessagePump>();
    w().set_scene_source(std::make_shared<FileScene>());
    w().load_scene_now(0);

    const auto ads = VantoAdManager::Instance();
    ASSERT_TRUE(ads);
    EXPECT_EQ(ads->channel, Channel::OPPO);
    EXPECT_EQ(ads->bannerId, 1);  // the scene's banner entry
    EXPECT_EQ(w().find_objects_of_type<LevelStart>().at(0)->awakes, 1);
    EXPECT_EQ(sdk->calls().size(), 5u + 2u);  // five slots, then the scene's banner switch
    frames(2);
    auto called = [&](const std::string& call) {
        for (const auto& c : sdk->calls())
            if (ff::platform::describe_call(c.method, c.args) == call) return true;
        return false;
    };
    EXPECT_TRUE(called("showNativePatch(3)"));
    EXPECT_TRUE(called("showBanner(5)"));

    // The fight starts twice: the first call of the run is skipped, the second
    // is refused by the cool-down the first one started.
    ads->ShowAD("nat1");
    seconds(0.5f);
    ads->ShowAD("nat1");
    seconds(1.5f);
    EXPECT_TRUE(log.contains("kvx:::首次不弹出 , 下次调用弹出"));
    EXPECT_TRUE(log.contains("kvx:::存在间隔剩余间隔"));
    EXPECT_EQ(w().time.time_scale, 1.0f);  // the refused paused request ended its pause

    seconds(30);
    ads->ShowAD("nat1");
    seconds(1.5f);
    EXPECT_TRUE(called("showNativeInterstitialAd(2)"));
    EXPECT_EQ(w().time.time_scale, 0.0f);
    seconds(6);  // the stand-in closes it after 5 s of real time
    EXPECT_EQ(w().time.time_scale, 1.0f);
    EXPECT_TRUE(log.contains("kvx:::游戏恢复 : timeScale = 1"));

    int paid = 0;
    ads->ShowAD("video", [&] { ++paid; });
    seconds(1);
    EXPECT_EQ(paid, 0);
    seconds(1.5f);
    EXPECT_EQ(paid, 1);

    sdk->set_fail(true);
    ads->ShowAD("video", [&] { ++paid; });
    seconds(3);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(called("showToast(\"广告加载失败\")"));
}

}  // namespace

}  // namespace ads
