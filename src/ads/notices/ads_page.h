#pragma once
// The ad inspector: a page of the developer panel (F1) that shows the ad
// service at work. Per placement key: its rule, how often it was called, the
// interval count, the cool-down left, the refresh timer, a delayed request
// on its way and a completion action waiting for the SDK; then the banner
// index and the last SDK events with their JSON. It only reads: nothing in it
// changes what the pipeline decides.
//
// What the manager does not keep itself (calls, delayed requests, SDK events)
// the watch records: a System made at start-up that, after each scene load,
// listens to the live manager's decision trace and the bridge's events
// (keeping any listener already there).

#include "ads/service/vanto_ad_manager.h"
#include "engine/core/system.h"
#include "engine/render/developer_panel.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace ads {

class AdWatch : public ff::System {
public:
    struct KeyRecord {
        int calls = 0;            // ShowAD calls that reached the rules
        std::vector<double> due;  // game times of delayed requests on their way
        std::string last;         // the last decision, in words
    };
    struct SdkEvent {
        double time = 0;  // unscaled seconds
        std::string message;
        std::string json;
    };
    static constexpr size_t kEventsKept = 12;

    using System::System;
    // Listens to the live manager and bridge, if not yet (after each scene load).
    void attach();
    void scene_loaded() override { attach(); }

    const std::map<std::string, KeyRecord>& keys() const { return keys_; }
    const std::deque<SdkEvent>& events() const { return events_; }  // oldest first

    // Feeds one decision or event (the listeners call these; tests too).
    void decided(const AdDecision& d);
    void heard(const std::string& message, const std::string& json);

private:
    ff::Ref<ff::Object> manager_;  // the manager listened to
    ff::Ref<ff::Object> bridge_;   // the bridge listened to
    std::map<std::string, KeyRecord> keys_;
    std::deque<SdkEvent> events_;
};

// The page for `world` as it stands now.
ff::InspectorPage ads_page(ff::World& world);
// Adds the page "Ads" to the developer panel (with the module's types).
void add_ads_page();

}  // namespace ads
