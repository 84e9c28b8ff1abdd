// flagfront: the game's program. `flagfront ads ...` runs the ad rule tools.

#include "ads/service/ads_tool.h"
#include "ads/service/ads_types.h"
#include "ads/service/channel.h"
#include "ads/service/vanto_ad_manager.h"
#include "engine/app/command_line.h"
#include "engine/app/runner.h"
#include "engine/platform/desktop_store_sdk.h"
#include "engine/platform/java_interop.h"
#include "engine/ui/toast.h"
#include "game/game_types.h"
#include "game/level/gamemanager.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// On a desktop, a store channel is played by the store stand-in: it answers
// adverts like a store SDK, and its toasts show on the game's screen.
void install_store_stand_in(ff::World& world, const ff::Options& o) {
    ff::platform::DesktopStoreSdk::Options sdk;
    sdk.fail = o.ad_fail;
    auto stand_in = std::make_unique<ff::platform::DesktopStoreSdk>(sdk);
    stand_in->on_toast = [&world](const std::string& text) { ff::ui::show_toast(world, text); };
    ff::platform::set_java(std::move(stand_in));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "ads") return ads::ads_tool_main({args.begin() + 1, args.end()});

    const ff::Options options = ff::parse_command_line(args);
    if (options.help) {
        std::fputs(ff::usage().c_str(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "flagfront: %s\n", options.error.c_str());
        return 2;
    }
    ff::AppHooks hooks;
    hooks.register_types = [] {
        ads::register_ads_types();
        game::register_game_types();
    };
    hooks.before_first_scene = [](ff::World& world, const ff::Options& o) {
        ads::AdOverrides overrides;
        if (!o.channel.empty()) overrides.channel = ads::channel_from_name(o.channel);
        if (o.log) overrides.isLog = true;
        ads::VantoAdManager::set_overrides(overrides);
        game::gamemanager::developer_keys_forced = o.dev_keys;
        if (!o.channel.empty() && o.channel != "NONE") install_store_stand_in(world, o);
    };
    return ff::run_game(options, hooks);
}
