#pragma once
// The rule data checker behind `flagfront ads check`: reads one store's slot
// data (Ad/Init/<store>) and placement rules (Ad/Req/<store>) from the ad data
// root and lists what would go wrong on a phone.

#include "ads/service/ad_store.h"

#include <string>
#include <vector>

namespace ads {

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
