// Notice panel configs (Resources/KVXPanel/<kind>/<store>.json): any text is
// read into a config or refused with a DataError naming the file, and any
// config text gets the publisher's details filled in without a crash.

#include "ads/notices/kvx_panel_config.h"
#include "ads/service/ads_types.h"
#include "engine/app/runner.h"
#include "engine/core/log.h"
#include "engine/data/data_error.h"

#include <cstdint>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        ff::log::set_sink({});
        ff::register_engine_types();  // sprites
        ads::register_ads_types();
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto config = ads::read_panel_config(text, "Resources/KVXPanel/PrivacyPolicy/Fuzz");
        (void)config;
    } catch (const ff::DataError&) {
        // refused with its reason: fine
    }
    const std::map<std::string, std::string> details{{"contact", "${contact}"}, {"publisher", ""}};
    (void)ads::fill_publisher_details(text, details);
    return 0;
}
