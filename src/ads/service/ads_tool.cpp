/*
 * Turns the command words into a ToolArgs, then either prints a report per store or plays a call
 * list through the simulator. Wrong words are refused before the data root is switched; the call
 * list is read after that, and the DataRoot object puts the root back on whichever return is
 * taken.
 */
#include "ads/service/ads_tool.h"

#include "ads/service/ad_data_check.h"
#include "ads/service/ad_records.h"
#include "ads/service/ad_simulation.h"

#include <filesystem>
#include <iostream>

namespace ads {

namespace {

const char* const kAdsUsage =
    "usage: flagfront ads check [--store NAME] [--data DIR]\n"
    "       flagfront ads simulate --store NAME --calls \"KEY ... +S ...\" [--data DIR] [--log]\n"
    "  check       lists what would go wrong with each store's slot data and placement rules\n"
    "              (exit 1 when there are problems)\n"
    "  simulate    plays the calls against one store's rules: KEY asks for a placement, +S waits\n"
    "              S seconds (0 to 86400)\n"
    "  --store     OPPO, VIVO, XIAOMI (XM) or HUAWEI (HW)\n"
    "  --data DIR  a folder laid out like Resources (DIR/Ad/Init/OPPO, ...)\n"
    "  --log       simulate: also the ad manager's kvx::: log lines\n";

struct ToolArgs {
    std::string command;  // "check" or "simulate"
    std::string store;
    std::string data;
    std::string calls;
    bool has_calls = false;
    bool log = false;
};

// Fills `a`; returns the reason when the words are wrong.
std::string parse(std::vector<std::string> words, ToolArgs& a) {
    if (!words.empty() && words[0] == "ads") words.erase(words.begin());
    if (words.empty()) return "expected a command: check or simulate";
    a.command = words[0];
    // Help ends the parsing here, so words after it are not checked: "help --bogus" still prints
    // the usage and exits with 0.
    if (a.command == "--help" || a.command == "-h" || a.command == "help") return {};
    if (a.command != "check" && a.command != "simulate")
        return "unknown command '" + a.command + "' (expected check or simulate)";
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Takes the next word as the option's value and moves the loop index past it, so the value
        // is not read as an option. With "check --store XM", i goes from 1 to 2 here and the loop
        // then ends.
        auto value = [&](std::string& into) -> std::string {
            if (i + 1 >= words.size()) return w + " needs a value";
            into = words[++i];
            return {};
        };
        std::string why;
        if (w == "--store") why = value(a.store);
        else if (w == "--data") why = value(a.data);
        else if (w == "--calls" && a.command == "simulate") {
            why = value(a.calls);
            // Kept apart from the text, so that an empty --calls "" counts as given while a
            // left-out option is still refused below.
            a.has_calls = true;
        } else if (w == "--log" && a.command == "simulate") a.log = true;
        else why = "unknown option '" + w + "' for ads " + a.command;
        if (!why.empty()) return why;
    }
    if (!a.store.empty() && !ad_store_named(a.store))
        return "unknown store '" + a.store + "' (expected OPPO, VIVO, XIAOMI, XM, HUAWEI or HW)";
    if (a.command == "simulate" && a.store.empty()) return "simulate needs --store NAME";
    if (a.command == "simulate" && !a.has_calls) return "simulate needs --calls \"KEY ...\"";
    // With an error code is_directory() returns false instead of throwing, so a path that cannot
    // be examined is reported like a missing one.
    std::error_code ec;
    if (!a.data.empty() && !std::filesystem::is_directory(a.data, ec))
        return "--data " + a.data + ": no such folder";
    return {};
}

int check(const ToolArgs& a, std::ostream& out) {
    int problems = 0;
    for (const AdStore& s : ad_stores()) {
        // Lookups point into the same table, so comparing addresses lets "XM" and "XIAOMI" both
        // select the one row.
        if (!a.store.empty() && ad_store_named(a.store) != &s) continue;
        const AdStoreReport r = check_ad_store(s);
        out << s.folder << ": " << r.slots << " slot records, " << r.rules << " rule records, ";
        if (r.problems.empty()) out << "no problems\n";
        else out << r.problems.size() << (r.problems.size() == 1 ? " problem\n" : " problems\n");
        for (const std::string& p : r.problems) out << "  " << p << "\n";
        problems += static_cast<int>(r.problems.size());
    }
    // The count itself is not returned: an exit status often keeps only eight bits, where 256
    // problems would read as 0.
    return problems ? 1 : 0;
}

// Restores the shipped data root when the tool ends.
struct DataRoot {
    explicit DataRoot(const std::string& dir) {
        if (!dir.empty()) set_ad_data_root(dir);
    }
    ~DataRoot() { set_ad_data_root({}); }
};

}  // namespace

int ads_tool_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ToolArgs a;
    if (const std::string why = parse(args, a); !why.empty()) {
        err << "flagfront ads: " << why << "\n";
        return 2;
    }
    if (a.command == "--help" || a.command == "-h" || a.command == "help") {
        out << kAdsUsage;
        return 0;
    }
    // Has to be a named local: a temporary would be destroyed at the end of this statement, and
    // the command would then read from the default root.
    const DataRoot root(a.data);
    if (a.command == "check") return check(a, out);

    std::vector<AdSimStep> steps;
    std::string why;
    if (!parse_ad_calls(a.calls, steps, why)) {
        err << "flagfront ads: " << why << "\n";
        return 2;
    }
    AdSimOptions options;
    options.show_log = a.log;
    // parse() has refused simulate without a known store, so this lookup does not give nullptr.
    return simulate_ad_calls(*ad_store_named(a.store), steps, options, out) ? 1 : 0;
}

int ads_tool_main(const std::vector<std::string>& args) { return ads_tool_main(args, std::cout, std::cerr); }

}  // namespace ads
