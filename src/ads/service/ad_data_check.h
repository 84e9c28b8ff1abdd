#pragma once
// The rule data checker behind `flagfront ads check`: reads one store's slot
// data (Ad/Init/<store>) and placement rules (Ad/Req/<store>) from the ad data
// root and lists what would go wrong on a phone.

#include "ads/service/channel.h"

#include <array>
#include <string>
#include <vector>

namespace ads {

// One store's folders.
struct AdStore {
    Channel channel;
    const char* folder;       // "OPPO", "VIVO", "XM", "HW"
    const char* init_folder;  // "Ad/Init/OPPO"
    const char* req_folder;   // "Ad/Req/OPPO"
};
const std::array<AdStore, 4>& ad_stores();
// The store of a channel or folder name ("OPPO", "XIAOMI", "XM", ...), or nullptr.
const AdStore* ad_store_named(const std::string& name);

struct AdStoreReport {
    int slots = 0;                      // slot records found (usable or not)
    int rules = 0;                      // rule records found (usable or not)
    std::vector<std::string> problems;  // one line each: "<file>: <what>"
};

// Problems found: a folder without records, unreadable records (bad JSON, unknown fields, wrong types,
// unknown enumeration names), an unusable rule record that makes the search of
// every later rule's key fail, a repeated rule key whose later rule is never
// used, a rule whose slot `param` no slot record initialises, a slot number
// initialised twice, negative times and counts, and a removeKey that names no
// refreshing rule.
AdStoreReport check_ad_store(const AdStore& store);

}  // namespace ads
