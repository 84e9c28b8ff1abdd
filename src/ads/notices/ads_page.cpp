/*
 * Turns the live state of the ad manager, plus a record of its past decisions and SDK events, into
 * the lines and tables of an inspector page. AdWatch::attach() hooks into the manager's and the
 * bridge's callbacks, which then feed decided() and heard(). ads_page() attaches the watch itself
 * before reading, then joins the manager's pools with the watch's records by placement key.
 * Delayed requests are kept as due times in game time, so the page must compare them with that
 * same clock.
 */
#include "ads/notices/ads_page.h"

#include "ads/service/kvx_bridge.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace ads {

namespace {

// One decimal is kept, so 12.34 becomes "12.3 s"; snprintf() cuts anything longer than the buffer
// instead of overrunning it.
std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

// The rule in a few words: "showNativeInterstitialAd slot 2, skip first, every 3rd, cd 30 s, ...".
std::string describe_rule(const KVXShowAD& r) {
    std::string out = std::string(show_ad_type_name(r.showAdType)) + " slot " + std::to_string(r.param);
    if (!r.isFirst) out += ", skips 1st call";
    // The interval is the number of calls swallowed between two shown ones, so an interval of 2
    // reads "then 1 in 3".
    if (r.isInterval)
        out += ", then 1 in " + std::to_string(r.interval + 1) + (r.stopInterval ? " once" : "");
    if (r.isCD) out += ", cool-down " + std::to_string(r.CDTime) + " s" + (r.stopCDTime ? " once" : "");
    if (r.isDealyTime) out += ", delay " + std::to_string(r.delayTime) + " s";
    if (r.isPause) out += ", pauses";
    if (r.isRefresh) out += ", refresh " + std::to_string(r.refreshTime) + " s";
    if (r.isRemoveKey) out += ", stops refresh of " + r.removeKey;
    return out;
}

// The switch has no default, so a compiler can warn when a new Kind lacks a text; the final return
// covers values outside the enumeration.
std::string describe(const AdDecision& d) {
    using K = AdDecision::Kind;
    switch (d.kind) {
        case K::NoRule:
            return "no rule answers the key";
        case K::RulesBroken:
            return "rule list unusable";
        case K::FirstCallSkipped:
            return "first call skipped";
        case K::IntervalSwallowed:
            return "swallowed by the interval";
        case K::Scheduled:
            return "let through";
        case K::Refreshed:
            return "refresh ran out: asked again";
        case K::RequestLost:
            return "request without a rule";
        case K::Paused:
            return "game paused";
        case K::CoolDownRefused:
            return "refused by cool-down";
        case K::Requested:
            return std::string("sent ") + show_ad_type_name(d.op);
        case K::Resumed:
            return "game resumed";
    }
    return {};
}

}  // namespace

// Can be called repeatedly: a manager or bridge already listened to is skipped. Without that check
// each page build would wrap the callback once more, and one call would be counted several times.
void AdWatch::attach() {
    if (auto manager = VantoAdManager::Instance(); manager && manager_.get() != manager.get()) {
        manager_ = ff::Ref<ff::Object>(manager.get());
        // The earlier listener is moved into the new one and runs first, so both hear each
        // decision. It may be empty, hence the test before calling it.
        auto before = std::move(manager->onDecision);
        manager->onDecision = [this, before](const AdDecision& d) {
            if (before) before(d);
            decided(d);
        };
    }
    if (KVXBridge* bridge = KVXBridge::instance.get(); bridge && bridge_.get() != bridge) {
        bridge_ = ff::Ref<ff::Object>(bridge);
        auto before = std::move(bridge->onSdkEvent);
        bridge->onSdkEvent = [this, before](const std::string& message, const std::string& json) {
            if (before) before(message, json);
            heard(message, json);
        };
    }
}

// One ShowAD call can yield several decisions, so only the first-stage outcomes raise calls.
// Scheduled counts the call and notes when its request is due; the later Requested or
// CoolDownRefused settles that entry without counting again.
void AdWatch::decided(const AdDecision& d) {
    using K = AdDecision::Kind;
    if (d.key.empty()) return;  // lost requests and resumes name no key
    KeyRecord& k = keys_[d.key];
    switch (d.kind) {
        case K::NoRule:
        case K::RulesBroken:
        case K::FirstCallSkipped:
        case K::IntervalSwallowed:
            ++k.calls;
            break;
        case K::Scheduled:
            ++k.calls;
            // The value is the delay: scheduled at game time 10 with a delay of 2, the request is
            // due at 12.
            k.due.push_back(world().time.time() + d.value);
            break;
        case K::CoolDownRefused:
        case K::Requested:
            // A request whose scheduling was not recorded, such as one made before the watch
            // attached, finds the list empty and changes only the last decision.
            if (!k.due.empty()) k.due.erase(k.due.begin());  // the oldest delayed request arrived
            break;
        default:
            break;
    }
    // A pause would otherwise hide the more telling decision that came before it.
    if (d.kind != K::Paused) k.last = describe(d);
}

void AdWatch::heard(const std::string& message, const std::string& json) {
    // Unscaled time keeps advancing when the game's time scale is 0, so events during a pause
    // still get distinct times. Once the limit is passed, the oldest entry is dropped.
    events_.push_back({world().time.unscaled_time(), message, json});
    while (events_.size() > kEventsKept) events_.pop_front();
}

ff::InspectorPage ads_page(ff::World& world) {
    ff::InspectorPage page;
    const auto manager = VantoAdManager::Instance();
    if (!manager) {
        page.lines.push_back("no ad manager in this run");
        return page;
    }
    const VantoAdManager& m = *manager;
    AdWatch& watch = world.system<AdWatch>();
    // Catches a manager or bridge that appeared after the last scene load.
    watch.attach();
    page.lines.push_back("channel " + channel_name(m.channel) +
                         (m.channel == Channel::NONE ? ": every placement succeeds at once" : ""));
    page.lines.push_back("time scale " + ad_decimal(world.time.time_scale) + ", game time " +
                         seconds(world.time.time()));
    // Both bounds are tested before bannerParam is indexed: with two banners only 0 and 1 are
    // known, and -1 gives "no such banner".
    const bool banner_known = m.bannerId >= 0 && m.bannerId < static_cast<int32_t>(m.bannerParam.size());
    page.lines.push_back("banner index " + std::to_string(m.bannerId) +
                         (banner_known ? " (" + m.bannerParam[static_cast<size_t>(m.bannerId)].key + ")"
                                       : " (no such banner)") +
                         ", wanted " + (m.ShowBannerAble() ? "yes" : "no") + ", re-request timer " +
                         seconds(m.timer));

    // Every key the manager or the watch knows, in name order.
    std::set<std::string> keys;
    // The set merges duplicates, and a key found in just one pool still gets its row, even when it
    // has no rule.
    for (const auto& [k, v] : m.adParamPool) keys.insert(k);
    for (const auto& [k, v] : m.intervalPool) keys.insert(k);
    for (const auto& [k, v] : m.CDTimePool) keys.insert(k);
    for (const auto& [k, v] : m.refresh_pool()) keys.insert(k);
    for (const auto& [k, v] : watch.keys()) keys.insert(k);

    ff::InspectorTable table{
        "placement keys",
        {"key", "rule", "calls", "interval", "cool-down", "refresh", "delayed", "completion", "last"},
        {}};
    const double now = world.time.time();
    for (const std::string& key : keys) {
        // Nine cells, matching the nine headings in order; a cell that nothing fills stays blank.
        std::vector<std::string> row(9);
        row[0] = key;
        const auto rule = m.adParamPool.find(key);
        // A key whose stored rule is null is treated like a missing key.
        const KVXShowAD* r = rule != m.adParamPool.end() ? rule->second.get() : nullptr;
        row[1] = r ? describe_rule(*r) : "no working rule";
        const auto seen = watch.keys().find(key);
        row[2] = seen != watch.keys().end() ? std::to_string(seen->second.calls) : "-";
        // An entry of 2 reads "swallows 2 more" and an entry of 0 "next call shows"; no entry
        // leaves the cell blank, meaning no count is kept.
        if (const auto i = m.intervalPool.find(key); i != m.intervalPool.end())
            row[3] = i->second > 0 ? "swallows " + std::to_string(i->second) + " more" : "next call shows";
        if (const auto c = m.CDTimePool.find(key); c != m.CDTimePool.end())
            row[4] = c->second > 0 ? seconds(c->second) + " left" : "ready";
        for (const auto& [k, left] : m.refresh_pool())
            if (k == key) row[5] = "in " + seconds(left);
        if (seen != watch.keys().end()) {
            // Due times 12 and 15 at game time 10 read "in 2.0 s, 5.0 s". A request already past
            // its time shows 0.0 s rather than a negative wait.
            for (double due : seen->second.due)
                row[6] += (row[6].empty() ? "in " : ", ") + seconds(std::max(0.0, due - now));
            row[8] = seen->second.last;
        }
        // Completions are stored by slot, not by key, so two keys whose rules share a type and
        // slot both show the same wait.
        if (r) {
            const int32_t slot = r->param;
            if (r->showAdType == ShowAdType::showRewardVideo && m.rewardCompleteDict.count(slot))
                row[7] = "reward waits for slot " + std::to_string(slot);
            if (r->showAdType == ShowAdType::showNativeInterstitialAd) {
                const auto a = m.nativeInterstitialCloseDict.find(slot);
                // An entry may hold an empty action, which is not worth reporting as a wait.
                if (a != m.nativeInterstitialCloseDict.end() && a->second)
                    row[7] = "action waits for close of slot " + std::to_string(slot);
                // This is independent of the action above, so both can apply; the texts are then
                // joined with a semicolon.
                if (m.nativeInterstitialClosePauseDict.count(slot))
                    row[7] += std::string(row[7].empty() ? "" : "; ") + "pause ends on close";
            }
        }
        table.rows.push_back(std::move(row));
    }
    page.tables.push_back(std::move(table));

    ff::InspectorTable events{"last SDK events", {"time", "event", "JSON"}, {}};
    // Walked backwards because the watch keeps the oldest first, while the table puts the newest
    // on top.
    for (auto it = watch.events().rbegin(); it != watch.events().rend(); ++it)
        events.rows.push_back({seconds(it->time), it->message, it->json});
    page.tables.push_back(std::move(events));
    return page;
}

void add_ads_page() { ff::add_inspector_page("Ads", ads_page); }

}  // namespace ads
