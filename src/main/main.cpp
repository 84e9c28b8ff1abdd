// flagfront: the game's program. `flagfront ads ...` runs the ad rule tools.

#include "engine/app/command_line.h"
#include "engine/app/runner.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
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
    return ff::run_game(options, hooks);
}
