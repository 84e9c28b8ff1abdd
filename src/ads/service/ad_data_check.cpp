/*
 * Loads one store's slots and rules and turns what it finds into report lines: empty folders
 * first, then load problems, then checks across records. An unusable file stays in the loaded list
 * as a null entry, so an index means the same file in `records` and `files`, and file order is
 * kept. The checks depend on that order to tell which record wins and which rules are cut off.
 */
#include "ads/service/ad_data_check.h"

#include "ads/service/ad_data.h"
#include "ads/service/ad_records.h"
#include "ads/service/kvx_show_ad.h"

#include <algorithm>
#include <map>

namespace ads {

namespace {

void check_slots(const AdRecords<AdData>& slots, AdStoreReport& report) {
    std::map<int32_t, std::string> first_file;
    for (size_t i = 0; i < slots.records.size(); ++i) {
        const auto& s = slots.records[i];
        if (!s) continue;
        // emplace leaves an existing entry alone, so three files with param 2 give two problems,
        // both naming the first file.
        auto [it, fresh] = first_file.emplace(s->param, slots.files[i]);
        if (!fresh)
            report.problems.push_back(slots.files[i] + ": param " + std::to_string(s->param) +
                                      ": slot initialised again (first by " + it->second + ")");
    }
}

// Values a rule may hold that still do not do what they seem to (the
// rule's own problems make it unusable and come with the records).
void check_numbers(const KVXShowAD& r, const std::string& file, AdStoreReport& report) {
    if (r.isInterval && !r.isFirst && r.interval == 0)
        report.problems.push_back(file + ": field interval: 0 with isFirst false counts from -1, so the key "
                                         "never shows (use interval 1 or more, or isInterval false)");
}

void check_rules(const AdRecords<KVXShowAD>& rules, const AdRecords<AdData>& slots, const AdStore& store,
                 AdStoreReport& report) {
    std::map<std::string, std::string> first_file;  // rule key -> file of its first rule
    std::vector<std::string> refreshing;
    // Collected before the main loop, because a removeKey may name a rule that comes later in file
    // order.
    for (const auto& r : rules.records)
        if (r && r->isRefresh) refreshing.push_back(r->key);

    const std::string* first_unusable = nullptr;
    for (size_t i = 0; i < rules.records.size(); ++i) {
        const auto& r = rules.records[i];
        const std::string& file = rules.files[i];
        if (!r) {
            // Only the first unusable file matters, as it already blocks every rule after it. With
            // a.json good, b.json unusable and c.json good, only c.json is reported as never
            // found. The pointer stays valid because `rules` is not changed here.
            if (!first_unusable) first_unusable = &file;
            continue;
        }
        if (first_unusable)
            report.problems.push_back(file + ": key \"" + r->key + "\" is never found: the unusable " +
                                      *first_unusable + " comes before it in file-name order");
        auto [it, fresh] = first_file.emplace(r->key, file);
        if (!fresh)
            report.problems.push_back(file + ": key \"" + r->key + "\" repeats " + it->second +
                                      ": this rule is never used");
        check_numbers(*r, file, report);
        // Splash rules are exempt from the slot check. For the others a null slot entry does not
        // count, so a rule whose only slot file is unusable is reported too.
        if (r->showAdType != ShowAdType::showSplashAd) {
            bool has_slot = false;
            for (const auto& s : slots.records) has_slot = has_slot || (s && s->param == r->param);
            if (!has_slot)
                report.problems.push_back(file + ": param " + std::to_string(r->param) + ": no slot of " +
                                          store.init_folder + " has this slot number");
        }
        if (r->isRemoveKey &&
            std::find(refreshing.begin(), refreshing.end(), r->removeKey) == refreshing.end())
            report.problems.push_back(file + ": removeKey \"" + r->removeKey +
                                      "\": no rule with isRefresh has this key");
    }
}

}  // namespace

AdStoreReport check_ad_store(const AdStore& store) {
    AdStoreReport report;
    const AdRecords<AdData> slots = load_ad_records<AdData>(store.init_folder);
    const AdRecords<KVXShowAD> rules = load_ad_records<KVXShowAD>(store.req_folder);
    report.slots = static_cast<int>(slots.records.size());
    report.rules = static_cast<int>(rules.records.size());
    // A missing folder loads as an empty list without a problem of its own, so it has to be
    // reported here.
    if (slots.records.empty())
        report.problems.push_back(std::string(store.init_folder) +
                                  ": no slot records (no slot is initialised)");
    if (rules.records.empty())
        report.problems.push_back(std::string(store.req_folder) +
                                  ": no rule records (every placement key fails)");
    for (const AdRecordProblem& p : slots.problems) report.problems.push_back(p.line());
    for (const AdRecordProblem& p : rules.problems) report.problems.push_back(p.line());
    check_slots(slots, report);
    check_rules(rules, slots, store, report);
    return report;
}

}  // namespace ads
