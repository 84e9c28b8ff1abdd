// flagfront: the game's program. `flagfront ads ...` runs the ad rule tools;
// `flagfront --bake-nav` bakes the scenes' nav meshes into assets/navmesh.

#include "ads/service/ads_options.h"
#include "ads/service/ads_tool.h"
#include "ads/service/ads_types.h"
#include "engine/app/command_line.h"
#include "engine/app/runner.h"
#include "engine/data/scene_file.h"
#include "engine/nav/nav_build_cache.h"
#include "game/game_options.h"
#include "game/game_types.h"
#include "game/level/nav_bake.h"

#include <cstdio>
#include <string>
#include <vector>

// Chooses between the ad tools, the bake and the game. The exit code is 0 after help or a
// successful bake, 1 after a failed bake and 2 for a bad command line; otherwise it is what the ad
// tools or the game return.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Tested before options are registered or parsed, so the tool gets its words unparsed, without
    // "ads" itself.
    if (!args.empty() && args[0] == "ads") return ads::ads_tool_main({args.begin() + 1, args.end()});

    ads::add_ads_options();
    game::add_game_options();
    ff::add_option({"--bake-nav",
                    "",
                    "bake every scene's nav mesh into assets/navmesh (for each level), then exit",
                    "",
                    {}});
    const ff::Options options = ff::parse_command_line(args);
    // Help comes before the error check, so a line that sets both prints the usage and returns 0.
    if (options.help) {
        std::fputs(ff::usage().c_str(), stdout);
        return 0;
    }
    // The ad options are checked only if parsing reported no error.
    const std::string error = options.error.empty() ? ads::ads_options_problem(options) : options.error;
    if (!error.empty()) {
        std::fprintf(stderr, "flagfront: %s\n", error.c_str());
        return 2;
    }
    auto register_types = [] {
        ads::register_ads_types();
        game::register_game_types();
    };
    if (options.has("--bake-nav")) {
        // The bake returns before run_game, so it registers the types itself instead of through
        // the hook.
        ff::register_engine_types();
        register_types();
        ff::install_object_copier();
        std::vector<std::string> report;
        const bool ok = game::bake_nav_meshes(ff::nav_bake_folder(), report);
        // The report is printed for a failed bake too.
        for (const std::string& line : report) std::printf("%s\n", line.c_str());
        return ok ? 0 : 1;
    }
    ff::AppHooks hooks;
    hooks.register_types = register_types;
    hooks.before_first_scene = [](ff::World& world, const ff::Options& o) {
        ads::apply_ads_options(world, o);
        game::apply_game_options(o);
    };
    hooks.before_frame = game::game_before_frame;
    hooks.finished = game::game_run_finished;
    return ff::run_game(options, hooks);
}
