// The ad module's command line: --channel picks the manager's store and, for a
// store, installs the desktop stand-in; --ad-fail makes it fail every advert.

#include "ads_fixture.h"

#include "ads/service/ads_options.h"
#include "ads/service/desktop_store_sdk.h"
#include "engine/app/command_line.h"
#include "engine/platform/java_message_pump.h"
#include "engine/ui/toast.h"

namespace ads {

using namespace adstest;

namespace {

class AdsOptions : public AdsTest {
protected:
    ff::Options parse(const std::vector<std::string>& args) {
        add_ads_options();
        return ff::parse_command_line(args);
    }
};

}  // namespace

TEST_F(AdsOptions, BadChannelsGiveOneLineReasons) {
    const std::string expected = "expected NONE, OPPO, VIVO, XIAOMI or HUAWEI, got ";
    EXPECT_EQ(parse({"--channel", "APPLE"}).error, "--channel: " + expected + "'APPLE'");
    EXPECT_EQ(parse({"--channel", "XM"}).error,
              "--channel: " + expected + "'XM'");  // folder names are not channels
    EXPECT_EQ(parse({"--channel"}).error, "--channel: missing a channel");
    EXPECT_NE(ff::usage().find("  --channel NONE|OPPO|VIVO|XIAOMI|HUAWEI   the ad manager's store channel\n"),
              std::string::npos);
    EXPECT_NE(
        ff::usage().find("  --ad-fail                    the desktop store stand-in fails every advert\n"),
        std::string::npos);
}

TEST_F(AdsOptions, AStoreChannelPlaysTheDesktopStandIn) {
    const ff::Options o = parse({"--headless", "--channel", "VIVO", "--ad-fail"});
    ASSERT_EQ(o.error, "");
    apply_ads_options(w(), o);
    auto* store = dynamic_cast<DesktopStoreSdk*>(ff::platform::java());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->options().fail);
    EXPECT_EQ(manager(Channel::NONE).channel, Channel::VIVO);  // the command line wins over the scene's value
}

// A failed reward video on the desktop: the toast shows, and the log has it once.
TEST_F(AdsOptions, TheFailureToastIsLoggedOnce) {
    rule("VIVO", "video", {{"key", "video"}, {"showAdType", "showRewardVideo"}, {"param", 4}});
    apply_ads_options(w(), parse({"--channel", "VIVO", "--ad-fail"}));
    w().system<ff::platform::JavaMessagePump>();  // the SDK's answers reach the scene
    VantoAdManager& m = manager(Channel::NONE);
    log.clear();
    m.ShowAD("video");
    frames(3);
    ASSERT_NE(ff::ui::current_toast(w()), nullptr);
    EXPECT_EQ(*ff::ui::current_toast(w()), "广告加载失败");
    EXPECT_EQ(log.count("广告加载失败"), 1) << testing::PrintToString(log.lines);
}

TEST_F(AdsOptions, AdFailWithoutAStoreChannelIsRefused) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--ad-fail"},
          std::vector<std::string>{"--channel", "NONE", "--ad-fail"}}) {
        const ff::Options o = parse(args);
        ASSERT_EQ(o.error, "");
        EXPECT_TRUE(
            ads_options_problem(o).starts_with("--ad-fail: needs --channel OPPO, VIVO, XIAOMI or HUAWEI"))
            << ads_options_problem(o);
    }
    EXPECT_EQ(ads_options_problem(parse({"--channel", "OPPO", "--ad-fail"})), "");
    EXPECT_EQ(ads_options_problem(parse({"--channel", "NONE"})), "");
}

TEST_F(AdsOptions, ChannelNoneInstallsNoStandIn) {
    ff::platform::JavaInterop* before = ff::platform::java();
    apply_ads_options(w(), parse({"--channel", "NONE"}));
    EXPECT_EQ(ff::platform::java(), before);
    EXPECT_EQ(manager(Channel::OPPO).channel, Channel::NONE);

    apply_ads_options(w(), parse({}));  // no --channel: the scene's value stays
    EXPECT_EQ(ff::platform::java(), before);
}

}  // namespace ads
