/*
 * Turns the argument list into an Options value and builds the help text. Added options sit in one
 * list that both the parser and the help read, so they have to be registered before either runs.
 * The parser goes from left to right and stops at the first error; combinations of options are
 * checked only after the loop. When an option is repeated, the last value counts.
 */
#include "engine/app/command_line.h"

#include <charconv>
#include <cmath>

namespace ff {

namespace {

// Succeeds only when the whole text is a number, so "12x" fails for both kinds. stod throws on
// empty or out-of-range text, hence the catch. from_chars reports errors through ec and takes no
// leading space or '+', nor a '-' for an unsigned type, which is how a negative seed is refused.
template <class T> bool parse_number(const std::string& s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            size_t used = 0;
            out = static_cast<T>(std::stod(s, &used));
            // stod also reads "inf" and "nan", so the length test alone is not enough.
            return used == s.size() && std::isfinite(out);
        } catch (...) {
            return false;
        }
    } else {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    }
}

// A static inside a function is built on first use, so options can be added even while other
// globals are still being initialised.
std::vector<ExtraOption>& extra_options() {
    static std::vector<ExtraOption> options;
    return options;
}

std::vector<std::string>& usage_lines() {
    static std::vector<std::string> lines;
    return lines;
}

const ExtraOption* find_extra(const std::string& name) {
    for (const ExtraOption& e : extra_options())
        if (e.name == name) return &e;
    return nullptr;
}

// "  --name VALUE" padded to the help column, as the engine's own lines are.
std::string help_line(const std::string& left, const std::string& help) {
    constexpr size_t kColumn = 31;
    std::string line = "  " + left;
    // "  --mode NAME" is 13 characters and gets 18 spaces. A left part that reaches the column
    // gets three instead; for a longer one the unsigned subtraction would wrap around.
    line += line.size() < kColumn ? std::string(kColumn - line.size(), ' ') : std::string("   ");
    return line + help + "\n";
}

std::string format_seconds(double s) {
    char buf[32];
    // to_chars writes the shortest text that reads back as the same number, so 2.5 stays "2.5"; 32
    // characters are enough for any double.
    const auto end = std::to_chars(buf, buf + sizeof buf, s).ptr;
    return std::string(buf, end);
}

}  // namespace

const std::string* Options::extra_value(const std::string& name) const {
    auto it = extra.find(name);
    return it == extra.end() ? nullptr : &it->second;
}

void add_option(ExtraOption option) {
    for (ExtraOption& e : extra_options())
        if (e.name == option.name) {
            // Replaced in place, so the option keeps its position in the help.
            e = std::move(option);
            return;
        }
    extra_options().push_back(std::move(option));
}

void add_usage_line(std::string line) {
    for (const std::string& l : usage_lines())
        if (l == line) return;
    usage_lines().push_back(std::move(line));
}

std::string usage() {
    std::string lines;
    for (const std::string& l : usage_lines()) lines += l + "\n";
    std::string added;
    for (const ExtraOption& e : extra_options())
        added += help_line(e.value_name.empty() ? e.name : e.name + " " + e.value_name, e.help);
    return "usage: flagfront [options]\n" + lines +
           "  --headless                   no window, no GPU, no audio device\n"
           "  --frames N | --seconds S     stop after N frames / S seconds\n"
           "  --step S                     headless frame step in seconds (default 1/60)\n"
           "  --seed N                     random seed (reproducible headless runs)\n"
           "  --scene NAME                 scene to start (default: build index 0)\n"
           "  --prefs PATH                 preference store file\n"
           "  --input FILE                 replay an input script\n"
           "  --record FILE                write the session's input as an input script\n"
           "  --dump FILE                  write the live scene at exit\n"
           "  --screenshot FILE [--at S]   save a PNG of the frame at S seconds of run time (windowed)\n"
           "  --size WxH                   window size in pixels (default 540x960)\n"
           "  --log                        print the debug log to standard output\n" +
           added + "  --help                       this text\n";
}

Options parse_command_line(const std::vector<std::string>& args) {
    Options o;
    // Keeps the first reason, so a later failure cannot hide the one that caused it.
    auto fail = [&o](std::string why) {
        if (o.error.empty()) o.error = std::move(why);
    };
    for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so that the loop does not read the value as
        // an option. On failure it returns an empty string with o.error set, which is why the
        // callers look at o.error before they parse.
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= args.size()) {
                fail(a + ": missing " + what);
                return {};
            }
            // "--prefs --log" forgot the path: the next option is not a value.
            if (args[i + 1].starts_with("--")) {
                fail(a + ": missing " + what + " (got the option '" + args[i + 1] + "')");
                return {};
            }
            // A single dash does pass: "--frames -5" yields "-5", which the range check then
            // refuses.
            return args[++i];
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--log") o.log = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--frames") {
            long long n = 0;
            const std::string v = value("a frame count");
            if (o.error.empty() && (!parse_number(v, n) || n < 0))
                fail("--frames: expected a whole number >= 0, got '" + v + "'");
            // Set after a failure too, so the other members mean something only while `error` is
            // empty.
            o.frames = n;
        } else if (a == "--seconds" || a == "--at" || a == "--step") {
            double s = 0;
            const std::string v = value("a number of seconds");
            // Zero is fine for --seconds and --at, but with a step of 0 a headless run limited by
            // --seconds would get no nearer to its end.
            if (o.error.empty() && (!parse_number(v, s) || s < 0 || (a == "--step" && s <= 0)))
                fail(a + ": expected a number of seconds" + (a == "--step" ? " > 0" : " >= 0") + ", got '" +
                     v + "'");
            if (a == "--seconds") o.seconds = s;
            else if (a == "--at") o.screenshot_at = s;
            else o.step = s;
        } else if (a == "--seed") {
            unsigned long long n = 0;
            const std::string v = value("a seed");
            if (o.error.empty() && !parse_number(v, n))
                fail("--seed: expected a whole number >= 0, got '" + v + "'");
            o.seed = n;
        } else if (a == "--size") {
            const std::string v = value("WxH");
            // For "540x960" x is 3 and the halves are "540" and "960"; in "540x960x1" the second
            // half is "960x1", which parse_number() refuses. The npos test comes first below
            // because x + 1 would wrap to 0.
            const size_t x = v.find('x');
            int w = 0, h = 0;
            if (o.error.empty() &&
                (x == std::string::npos || !parse_number(v.substr(0, x), w) ||
                 !parse_number(v.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192))
                fail("--size: expected WIDTHxHEIGHT in pixels (64..8192), got '" + v + "'");
            o.width = w;
            o.height = h;
        } else if (a == "--scene") o.scene = value("a scene name");
        else if (a == "--prefs") o.prefs = value("a file path");
        else if (a == "--input") o.input = value("an input script");
        else if (a == "--record") o.record = value("a file path");
        else if (a == "--dump") o.dump = value("a file path");
        else if (a == "--screenshot") o.screenshot = value("a PNG file path");
        else if (const ExtraOption* e = find_extra(a)) {
            // Reached only when none of the engine's own names matched, so an added option cannot
            // take over one of those.
            std::string v;
            if (!e->value_name.empty()) v = value((e->missing.empty() ? e->value_name : e->missing).c_str());
            // Leaves before check() is handed the empty string of a missing value.
            if (!o.error.empty()) break;
            // Runs for a flag as well, with v empty.
            if (e->check)
                if (std::string why = e->check(v); !why.empty()) fail(a + ": " + why);
            o.extra[a] = v;
        } else fail("unknown argument '" + a + "' (see --help)");
    }
    // Options may come in any order, so pairs can be compared only once all of them are read.
    if (o.error.empty() && o.frames && o.seconds) fail("--frames and --seconds: give one of them");
    if (o.error.empty() && !o.screenshot.empty() && o.headless)
        fail("--screenshot: needs a window; drop --headless");
    // "--seconds 5 --at 8" is refused, while equal times pass. With --frames the run's length in
    // seconds is not known here, so that case is left to the run itself.
    if (o.error.empty() && !o.screenshot.empty() && o.seconds && *o.seconds < o.screenshot_at)
        fail("--screenshot: --at " + format_seconds(o.screenshot_at) +
             " comes after the end of the run (--seconds " + format_seconds(*o.seconds) + ")");
    return o;
}

}  // namespace ff
