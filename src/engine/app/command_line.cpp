#include "engine/app/command_line.h"

#include <charconv>
#include <cmath>

namespace ff {

namespace {

template <class T> bool parse_number(const std::string& s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            size_t used = 0;
            out = static_cast<T>(std::stod(s, &used));
            return used == s.size() && std::isfinite(out);
        } catch (...) {
            return false;
        }
    } else {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    }
}

}  // namespace

std::string usage() {
    return "usage: flagfront [options]\n"
           "       flagfront ads check|simulate ...   (ad rule data tools)\n"
           "  --headless                   no window, no GPU, no audio device\n"
           "  --frames N | --seconds S     stop after N frames / S seconds\n"
           "  --step S                     headless frame step in seconds (default 1/60)\n"
           "  --seed N                     random seed (reproducible headless runs)\n"
           "  --scene NAME                 scene to start (default: build index 0)\n"
           "  --prefs PATH                 preference store file\n"
           "  --channel NONE|OPPO|VIVO|XIAOMI|HUAWEI   the ad manager's store channel\n"
           "  --ad-fail                    the desktop store stand-in fails every advert\n"
           "  --input FILE                 replay an input script\n"
           "  --record FILE                write the session's input as an input script\n"
           "  --dump FILE                  write the live scene at exit\n"
           "  --screenshot FILE [--at S]   save a PNG of the frame at S seconds (windowed)\n"
           "  --size WxH                   window size in pixels (default 540x960)\n"
           "  --log                        print the debug log to standard output\n"
           "  --dev-keys                   developer keys: A resets all progress, N skips a level\n"
           "  --help                       this text\n";
}

Options parse_command_line(const std::vector<std::string>& args) {
    Options o;
    auto fail = [&o](std::string why) {
        if (o.error.empty()) o.error = std::move(why);
    };
    for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= args.size()) {
                fail(a + ": missing " + what);
                return {};
            }
            return args[++i];
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--log") o.log = true;
        else if (a == "--ad-fail") o.ad_fail = true;
        else if (a == "--dev-keys") o.dev_keys = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--frames") {
            long long n = 0;
            const std::string v = value("a frame count");
            if (o.error.empty() && (!parse_number(v, n) || n < 0))
                fail("--frames: expected a whole number >= 0, got '" + v + "'");
            o.frames = n;
        } else if (a == "--seconds" || a == "--at" || a == "--step") {
            double s = 0;
            const std::string v = value("a number of seconds");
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
            const size_t x = v.find('x');
            int w = 0, h = 0;
            if (o.error.empty() &&
                (x == std::string::npos || !parse_number(v.substr(0, x), w) ||
                 !parse_number(v.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192))
                fail("--size: expected WIDTHxHEIGHT in pixels (64..8192), got '" + v + "'");
            o.width = w;
            o.height = h;
        } else if (a == "--channel") {
            const std::string v = value("a channel");
            if (o.error.empty() && v != "NONE" && v != "OPPO" && v != "VIVO" && v != "XIAOMI" &&
                v != "HUAWEI")
                fail("--channel: expected NONE, OPPO, VIVO, XIAOMI or HUAWEI, got '" + v + "'");
            o.channel = v;
        } else if (a == "--scene") o.scene = value("a scene name");
        else if (a == "--prefs") o.prefs = value("a file path");
        else if (a == "--input") o.input = value("an input script");
        else if (a == "--record") o.record = value("a file path");
        else if (a == "--dump") o.dump = value("a file path");
        else if (a == "--screenshot") o.screenshot = value("a PNG file path");
        else fail("unknown argument '" + a + "' (see --help)");
    }
    if (o.error.empty() && o.frames && o.seconds) fail("--frames and --seconds: give one of them");
    if (o.error.empty() && !o.screenshot.empty() && o.headless)
        fail("--screenshot: needs a window; drop --headless");
    return o;
}

}  // namespace ff
