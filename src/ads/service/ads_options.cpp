#include "ads/service/ads_options.h"

#include "ads/notices/ads_page.h"
#include "ads/notices/store_screen.h"
#include "ads/service/channel.h"
#include "ads/service/desktop_store_sdk.h"
#include "ads/service/vanto_ad_manager.h"
#include "engine/app/command_line.h"
#include "engine/core/world.h"
#include "engine/platform/java_interop.h"
#include "engine/ui/toast.h"

#include <memory>

namespace ads {

void add_ads_options() {
    ff::add_usage_line("       flagfront ads check|simulate ...   (ad rule data tools)");
    ff::add_option({"--channel", "NONE|OPPO|VIVO|XIAOMI|HUAWEI", "the ad manager's store channel",
                    "a channel", [](const std::string& v) -> std::string {
                        // The store folder names ("XM", "HW") are for data files, not the command line.
                        const bool known =
                            v == "NONE" || v == "OPPO" || v == "VIVO" || v == "XIAOMI" || v == "HUAWEI";
                        return known ? "" : "expected NONE, OPPO, VIVO, XIAOMI or HUAWEI, got '" + v + "'";
                    }});
    ff::add_option({"--ad-fail", "", "the desktop store stand-in fails every advert", "", {}});
    ff::add_option(
        {"--test-ads", "", "open the test ad overlay with its controls (F2 shows and hides them)", "", {}});
}

std::string ads_options_problem(const ff::Options& o) {
    const std::string* channel = o.extra_value("--channel");
    if (o.has("--ad-fail") && (!channel || *channel == "NONE"))
        return "--ad-fail: needs --channel OPPO, VIVO, XIAOMI or HUAWEI (without a store channel no store "
               "stand-in answers adverts, so nothing would fail)";
    return {};
}

void apply_ads_options(ff::World& world, const ff::Options& o) {
    const std::string* channel = o.extra_value("--channel");
    AdOverrides overrides;
    if (channel) overrides.channel = channel_from_name(*channel);
    if (o.log) overrides.isLog = true;
    VantoAdManager::set_overrides(overrides);
    world.system<AdWatch>();  // the ad inspector's record, from the first scene on
    world.system<TestAdsSwitch>().open_at_start = o.has("--test-ads");
    if (!channel || *channel == "NONE") return;
    // On a desktop, a store channel is played by the store stand-in: it answers
    // adverts like a store SDK, and its toasts show on the game's screen.
    DesktopStoreSdk::Options sdk;
    sdk.fail = o.has("--ad-fail");
    if (!o.headless) {
        // In a window the player watches: a video plays long enough to be
        // seen, and an interstitial stays until the player closes it.
        sdk.reward_watch_seconds = 5;
        sdk.interstitial_seconds = 0;
    }
    auto stand_in = std::make_unique<DesktopStoreSdk>(sdk);
    stand_in->on_toast = [&world](const std::string& text) { ff::ui::show_toast(world, text); };
    if (!o.headless) show_store_adverts_on_screen(world, *stand_in);
    ff::platform::set_java(std::move(stand_in));
}

}  // namespace ads
