#pragma once
// The game's command line (README.md lists every option).
//
// parse_command_line never exits: a bad argument gives `error` set to a
// one-line reason, and the program exits with 2.

#include <optional>
#include <string>
#include <vector>

namespace ff {

struct Options {
    bool headless = false;
    std::optional<long long> frames;  // stop after N frames
    std::optional<double> seconds;    // stop after S seconds of run time
    std::optional<unsigned long long> seed;
    std::string scene;       // scene name; empty: build index 0
    std::string prefs;       // preference store file; empty: the default
    std::string channel;     // the ad manager's store channel; empty: as the scene sets it
    bool ad_fail = false;    // the desktop store stand-in fails every load
    std::string input;       // input script to replay
    std::string record;      // input script to write
    std::string dump;        // scene dump written at exit
    std::string screenshot;  // PNG written at `screenshot_at`
    double screenshot_at = 0;
    int width = 540, height = 960;
    double step = 1.0 / 60.0;  // headless frame step, seconds
    bool log = false;          // debug log on standard output
    bool dev_keys = false;     // developer keys A (reset) and N (skip a level) on
    bool help = false;

    std::string error;  // set when the arguments are wrong
};

Options parse_command_line(const std::vector<std::string>& args);
std::string usage();

}  // namespace ff
