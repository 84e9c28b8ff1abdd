/*
 * Replays a list of ad calls against one store's data on a simulated clock and prints a timeline.
 * parse_ad_calls() turns the text into steps; simulate_ad_calls() installs a desktop SDK and a log
 * sink, builds a world with the bridge and the ad manager, and steps it frame by frame. The
 * manager's decisions feed both the printed lines and the count of outstanding requests, which
 * helps decide when the run may end. The SDK and the sink are global, so both are taken out again
 * after the world is gone.
 */
#include "ads/service/ad_simulation.h"

#include "ads/service/ad_records.h"
#include "ads/service/ads_types.h"
#include "ads/service/desktop_store_sdk.h"
#include "ads/service/kvx_bridge.h"
#include "ads/service/vanto_ad_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/java_message_pump.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string_view>

namespace ads {

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::string clock_text(const ff::World& world) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%7.2f s]", world.time.unscaled_time());
    return buf;
}

std::string decision_text(const AdDecision& d) {
    using K = AdDecision::Kind;
    const std::string op = show_ad_type_name(d.op);
    switch (d.kind) {
        case K::NoRule:
            return "no rule answers this key: nothing happens";
        case K::RulesBroken:
            return "rule search fails (an unusable rule record comes first): nothing happens";
        case K::FirstCallSkipped:
            return "swallowed: first call of the key in a run";
        case K::IntervalSwallowed:
            return "swallowed by the interval (" + std::to_string(d.count) + " more to swallow)";
        case K::Scheduled:
            return "let through: " + op + " slot " + std::to_string(d.param) +
                   (d.count > 0 ? ", request in " + std::to_string(d.count) + " s" : ", request next frame");
        case K::Refreshed:
            return "refresh period ran out: asked for again";
        case K::RequestLost:
            return "request without a rule: nothing happens";
        case K::Paused:
            return "game paused (time scale 0)";
        case K::CoolDownRefused:
            return "refused by cool-down: " + ad_decimal(d.value) + " s left";
        case K::Requested:
            return "shown: " + op + " slot " + std::to_string(d.param);
        case K::Resumed:
            return "game resumed (time scale " + ad_decimal(d.value) + ")";
    }
    return "?";
}

// Counts requests scheduled and not yet made.
struct Outstanding {
    int scheduled = 0;
    // Each scheduled request ends as requested, refused or lost. The floor at zero absorbs an
    // ending that had no Scheduled decision before it; a negative count would cancel out the next
    // request and upset the test that ends the run.
    void note(const AdDecision& d) {
        if (d.kind == AdDecision::Kind::Scheduled) ++scheduled;
        if (d.kind == AdDecision::Kind::Requested || d.kind == AdDecision::Kind::CoolDownRefused ||
            d.kind == AdDecision::Kind::RequestLost)
            scheduled = std::max(scheduled - 1, 0);
    }
};

}  // namespace

bool parse_ad_calls(const std::string& text, std::vector<AdSimStep>& steps, std::string& error) {
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        // Extraction with >> yields no empty words, so w[0] exists. A word without a leading + is
        // taken as a key unchanged.
        if (w[0] != '+') {
            steps.push_back({w, 0});
            continue;
        }
        double s = -1;
        // Comparing `ptr` with the end rejects trailing text such as "+30s". The range test below
        // is written as a negation so that "+nan", which fails every comparison, is refused too.
        const auto [ptr, ec] = std::from_chars(w.data() + 1, w.data() + w.size(), s);
        // A finite number of seconds up to a day: the run steps through every frame.
        if (ec != std::errc() || ptr != w.data() + w.size() || !(s >= 0 && s <= kMaxAdWait)) {
            error = "bad wait '" + ff::log::excerpt(w, 40) +
                    "' (expected +S with S seconds from 0 to 86400, e.g. +30)";
            return false;
        }
        steps.push_back({{}, s});
    }
    if (steps.empty()) {
        error = "--calls names no call";
        return false;
    }
    return true;
}

int simulate_ad_calls(const AdStore& store, const std::vector<AdSimStep>& steps, const AdSimOptions& options,
                      std::ostream& out) {
    register_ads_types();
    const AdStoreReport report = check_ad_store(store);
    for (const std::string& p : report.problems) out << "problem: " << p << "\n";

    auto owned_sdk = std::make_unique<DesktopStoreSdk>();
    // Ownership moves to the platform on the next line; this plain pointer is good only until
    // set_java(nullptr) at the end.
    DesktopStoreSdk* sdk = owned_sdk.get();
    ff::platform::set_java(std::move(owned_sdk));

    std::vector<std::string> log_lines;
    // Lines are collected instead of printed at once, so that flush_log() can place them under the
    // decision or call that caused them. The sink refers to locals of this function and must be
    // replaced before it returns.
    const ff::log::Sink previous = ff::log::set_sink([&](ff::log::Level, std::string_view line) {
        if (options.show_log && line.starts_with("kvx:::")) log_lines.emplace_back(line);
    });

    {
        // The enclosing block destroys the world before the sink and the SDK are taken away, so
        // components still have both while they are torn down.
        ff::World world;
        world.system<ff::platform::JavaMessagePump>();
        std::string current_key;  // the call being made, for the lines it causes
        Outstanding outstanding;
        auto flush_log = [&] {
            for (const std::string& l : log_lines) out << "             log: " << l << "\n";
            log_lines.clear();
        };

        world.begin_batch();
        world.create("SDKManager").add_component<KVXBridge>();
        VantoAdManager& m = world.create("AdManager").add_component<VantoAdManager>();
        // Set inside the batch, before the slot calls listed below are read; no frame has run by
        // then.
        m.channel = store.channel;
        m.isLog = true;
        world.end_batch();

        out << channel_name(store.channel) << ": " << report.slots << " slot records, " << report.rules
            << " rule records\n";
        for (const auto& c : sdk->calls())
            out << "  slot " << ff::platform::describe_call(c.method, c.args) << "\n";
        flush_log();

        // Installed after start-up, so it sees only what the steps cause. A decision without a key
        // borrows the key of the call in progress.
        m.onDecision = [&](const AdDecision& d) {
            outstanding.note(d);
            const std::string key = d.key.empty() ? current_key : d.key;
            out << clock_text(world) << " " << (key.empty() ? "" : key + ": ") << decision_text(d) << "\n";
            flush_log();
        };
        auto run_frame = [&] {
            // Cleared first, so a keyless decision made during a frame is not credited to the last
            // call.
            current_key.clear();
            world.step(kFrame);
            flush_log();
        };

        int call_number = 0;
        for (const AdSimStep& s : steps) {
            if (s.key.empty()) {
                char text[32];
                const auto end = std::to_chars(text, text + sizeof text, s.seconds).ptr;  // as given
                out << clock_text(world) << " wait " << std::string_view(text, end - text) << " s\n";
                // Rounded because the float frame length is slightly above 1/60: 30 s comes out
                // just under 1800 frames, which truncation would make 1799. A wait shorter than
                // half a frame, such as +0.005, runs none.
                const int frames = static_cast<int>(std::lround(s.seconds / kFrame));
                for (int i = 0; i < frames; ++i) run_frame();
                continue;
            }
            const int n = ++call_number;
            out << clock_text(world) << " call " << n << ": " << s.key << "\n";
            current_key = s.key;
            // The number and key are captured by value because the action may run in a later
            // frame, after this loop pass has ended.
            m.ShowAD(s.key, [&, n, key = s.key] {
                out << clock_text(world) << " " << key << ": completion action of call " << n << " ran\n";
            });
            flush_log();
            // One frame follows each call, so two keys written side by side are made 1/60 s apart.
            run_frame();
        }
        // Lets requests, SDK events and an open interstitial finish. The limit of 7200 frames, 120
        // simulated seconds, ends the run even if one of them never does.
        for (int i = 0; i < 120 * 60; ++i) {
            if (outstanding.scheduled == 0 && sdk->pending() == 0 && !sdk->open_interstitial()) break;
            run_frame();
        }
        out << clock_text(world) << " end; time scale " << ad_decimal(world.time.time_scale) << "\n";
        // The callback refers to locals declared after the world, which are destroyed before it,
        // so it is removed while they still exist.
        m.onDecision = nullptr;
    }
    ff::log::set_sink(previous);
    ff::platform::set_java(nullptr);
    return static_cast<int>(report.problems.size());
}

}  // namespace ads
