#pragma once
// The game's command line (README.md lists every option).
//
// parse_command_line never exits: a bad argument gives `error` set to a
// one-line reason, and the program exits with 2.
//
// The engine knows its own options (window, run length, scene, prefs, input
// scripts, ...). The modules above it add theirs with add_option() before the
// command line is read; their values land in Options::extra by name:
//
//   ff::add_option({"--mode", "NAME", "what the mode does", "a mode name", check_mode});
//   ...
//   if (const std::string* mode = options.extra_value("--mode")) ...

#include <functional>
#include <map>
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
    std::string input;       // input script to replay
    std::string record;      // input script to write
    std::string dump;        // scene dump written at exit
    std::string screenshot;  // PNG written at `screenshot_at`
    double screenshot_at = 0;
    int width = 540, height = 960;
    double step = 1.0 / 60.0;  // headless frame step, seconds
    bool log = false;          // debug log on standard output
    bool help = false;
    // The options added by the modules above the engine that the command line
    // gave: name -> value ("" for a flag).
    std::map<std::string, std::string> extra;

    std::string error;  // set when the arguments are wrong

    bool has(const std::string& name) const { return extra.count(name) != 0; }
    // The value given to an added option, or nullptr when it was not given.
    const std::string* extra_value(const std::string& name) const;
};

// An option a module above the engine adds to the command line.
struct ExtraOption {
    std::string name;        // "--channel"
    std::string value_name;  // as the help shows it ("NONE|OPPO|..."); empty: a flag without value
    std::string help;        // one line
    std::string missing;     // what a missing value is called ("a channel"); empty: value_name
    // Checks a value; returns the reason it is wrong ("expected ..., got 'x'"),
    // or "" when it is fine. Unset: every value is fine.
    std::function<std::string(const std::string& value)> check;
};

// Adds (or, under the same name, replaces) an option. Main thread, before
// parse_command_line; options show in the help in the order added.
void add_option(ExtraOption option);
// Adds a line to the help's usage lines ("       flagfront tool ...").
void add_usage_line(std::string line);

Options parse_command_line(const std::vector<std::string>& args);
std::string usage();

}  // namespace ff
