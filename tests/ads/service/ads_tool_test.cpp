// `flagfront ads check` and `flagfront ads simulate`, called as the program
// calls them.

#include "ads_fixture.h"

#include "ads/service/ads_tool.h"
#include "engine/data/reflection.h"

#include <sstream>

namespace ads {

using namespace adstest;
using nlohmann::json;

namespace {

// Runs the ads command-line tool inside the test process and checks its exit code, normal output
// and error output. Tests either leave the tool on the shipped data or first write slot and rule
// files to the fixture's temporary folder and then pass that folder with --data. The exit codes
// checked are 0 for a run without problems, 1 for problems found in the data and 2 for refused
// arguments. One test skips the tool and reads the shipped records directly, to match the rules
// against the slots.
struct ToolRun {
    int code;
    std::string out, err;
};

// Takes the words that follow the program's name; the tests pass them both with and without a
// leading "ads". Both streams are kept apart, so a test can also require that one of them stayed
// empty.
ToolRun tool(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = ads_tool_main(args, out, err);
    return {code, out.str(), err.str()};
}

class AdsTool : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // The base set-up has just pointed the root at the empty temporary folder, so this reset
        // must come after it. The test that loads the shipped records directly relies on it too.
        set_ad_data_root({});  // the tool chooses its data itself
    }
    std::string dir() const { return data.path().string(); }
};

TEST_F(AdsTool, ShippedDataOfEveryStoreHasNoProblems) {
    const ToolRun r = tool({"check"});
    EXPECT_EQ(r.code, 0) << r.out;
    for (const char* store : {"OPPO", "VIVO", "XM", "HW"})
        EXPECT_NE(r.out.find(std::string(store) + ": 5 slot records, 7 rule records, no problems"),
                  std::string::npos)
            << r.out;
    // The whole output is compared, so --store must leave the other stores out. It accepts the
    // channel name XIAOMI, while the report uses the folder name XM; the folder name HW is
    // accepted as well, further down.
    EXPECT_EQ(tool({"ads", "check", "--store", "XIAOMI"}).out,
              "XM: 5 slot records, 7 rule records, no problems\n");
}

// Each store answers the game's keys with an operation whose slot is
// initialised for it, and the reward button's "video" pays on every press.
TEST_F(AdsTool, ShippedRulesFitTheGamesKeysInEveryStore) {
    // Show and close operations of one kind share a slot type, because a close acts on the same
    // slot as its show. An operation without a slot type here gives nullopt, which fails the test
    // for any key that uses it.
    auto fitting_slot = [](ShowAdType op) -> std::optional<InitAdType> {
        switch (op) {
            case ShowAdType::showBanner:
            case ShowAdType::closeBanner:
                return InitAdType::initBanner;
            case ShowAdType::showNativeBanner:
            case ShowAdType::closeNativeBanner:
                return InitAdType::initNativeBanner;
            case ShowAdType::showRewardVideo:
                return InitAdType::initRewardVideo;
            case ShowAdType::showNativeInterstitialAd:
                return InitAdType::initNativeInterstitialAd;
            case ShowAdType::showNativePatch:
            case ShowAdType::closeNativePatch:
                return InitAdType::initNativePatch;
            default:
                return std::nullopt;
        }
    };
    for (const char* store : {"OPPO", "VIVO", "XM", "HW"}) {
        SCOPED_TRACE(store);
        const auto rules = load_ad_records<KVXShowAD>(std::string("Ad/Req/") + store);
        const auto slots = load_ad_records<AdData>(std::string("Ad/Init/") + store);
        for (const char* key : {"pat", "nat1", "nat", "video"}) {
            SCOPED_TRACE(key);
            // An unusable file leaves a null entry in the list, hence the test of r before its
            // key. The first match is taken, since a later rule with the same key is never used.
            const auto rule = std::find_if(rules.records.begin(), rules.records.end(),
                                           [&](const auto& r) { return r && r->key == key; });
            ASSERT_NE(rule, rules.records.end());
            const auto type = fitting_slot((*rule)->showAdType);
            ASSERT_TRUE(type) << show_ad_type_name((*rule)->showAdType);
            // Number and type must match in the same slot record: a slot with the right number but
            // initialised for another kind of advert does not count.
            EXPECT_TRUE(std::any_of(
                slots.records.begin(), slots.records.end(),
                [&](const auto& s) { return s && s->param == (*rule)->param && s->adType == *type; }))
                << "slot " << (*rule)->param;
        }
        const auto video = std::find_if(rules.records.begin(), rules.records.end(),
                                        [](const auto& r) { return r && r->key == "video"; });
        // The search result needs no check of its own: the loop above has asserted that "video"
        // exists, and a failed assertion there leaves the test.
        EXPECT_EQ((*video)->showAdType, ShowAdType::showRewardVideo);
        // Together these flags mean that no press is lost: the first call is not skipped, no count
        // of calls is swallowed and no cool-down refuses one.
        EXPECT_TRUE((*video)->isFirst && !(*video)->isInterval && !(*video)->isCD && !(*video)->isRemoveKey);
    }
}

// The file names matter, because records are taken in name order: b repeats a, and f is cut off by
// the unusable e before it. Renaming a file can change which problems are reported. Every file
// except the first slot gives exactly one problem, so 1 slot and 8 rules make 9.
TEST_F(AdsTool, CheckListsEveryKindOfProblem) {
    slot("OPPO", "1", {{"adType", "initNativeInterstitialAd"}, {"param", 2}});
    slot("OPPO", "2", {{"adType", "initRewardVideo"}, {"param", 2}});
    rule("OPPO", "a", {{"key", "nat1"}, {"param", 2}, {"isRemoveKey", true}, {"removeKey", "pat"}});
    rule("OPPO", "b", {{"key", "nat1"}, {"param", 2}});
    rule("OPPO", "c", {{"key", "video"}, {"param", 9}});
    // The interval is switched on but its count is left out, so it stays 0, which is reported
    // together with isFirst false.
    rule("OPPO", "d", {{"key", "x"}, {"isFirst", false}, {"isInterval", true}, {"param", 2}});
    // "showVideo" is not an operation name, so this record is unusable. A search that gets this
    // far stops here, which is what hides "late" in the next file.
    rule("OPPO", "e", {{"key", "nat"}, {"showAdType", "showVideo"}});
    rule("OPPO", "f", {{"key", "late"}, {"param", 2}});
    // Values the game refuses too: these rules are unusable entries.
    rule("OPPO", "g", {{"key", "cool"}, {"param", 2}, {"CDTime", -5}});
    rule("OPPO", "h", {{"key", "count"}, {"param", 2}, {"interval", -1}});
    const ToolRun r = tool({"check", "--store", "OPPO", "--data", dir()});
    EXPECT_EQ(r.code, 1);
    const char* problems[] = {
        "Ad/Init/OPPO/2.json: param 2: slot initialised again (first by Ad/Init/OPPO/1.json)",
        "Ad/Req/OPPO/a.json: removeKey \"pat\": no rule with isRefresh has this key",
        "Ad/Req/OPPO/b.json: key \"nat1\" repeats Ad/Req/OPPO/a.json: this rule is never used",
        "Ad/Req/OPPO/c.json: param 9: no slot of Ad/Init/OPPO has this slot number",
        "Ad/Req/OPPO/d.json: field interval: 0 with isFirst false",
        "Ad/Req/OPPO/e.json: field showAdType: expected one of",
        "Ad/Req/OPPO/f.json: key \"late\" is never found: the unusable Ad/Req/OPPO/e.json comes before it",
        "Ad/Req/OPPO/g.json: field CDTime: negative time -5",
        "Ad/Req/OPPO/h.json: field interval: negative count -1",
    };
    for (const char* p : problems) EXPECT_NE(r.out.find(p), std::string::npos) << p << "\n" << r.out;
    EXPECT_NE(r.out.find("OPPO: 2 slot records, 8 rule records, 9 problems"), std::string::npos) << r.out;

    // Nothing was written for HW. Missing records count as a problem in the data, so the code is 1
    // and not the 2 of a bad argument.
    const ToolRun empty = tool({"check", "--store", "HW", "--data", dir()});
    EXPECT_EQ(empty.code, 1);
    EXPECT_NE(empty.out.find("Ad/Init/HW: no slot records"), std::string::npos) << empty.out;
    EXPECT_NE(empty.out.find("Ad/Req/HW: no rule records"), std::string::npos) << empty.out;
}

TEST_F(AdsTool, BadArgumentsExitWithTwoAndOneLine) {
    // The cases cover a missing or unknown command, a bad or missing option value, an option of
    // the other command, a missing required option, and call lists with malformed, negative or no
    // entries. In the last group 86401 is one second more than 24 * 3600 = 86400.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"check", "--store", "NOKIA"},
        {"check", "--store"},
        {"check", "--data", "/no/such/folder"},
        {"check", "--calls", "pat"},
        {"simulate", "--calls", "pat"},
        {"simulate", "--store", "OPPO"},
        {"simulate", "--store", "OPPO", "--calls", "pat +x"},
        {"simulate", "--store", "OPPO", "--calls", "+-3"},
        {"simulate", "--store", "OPPO", "--calls", "  "},
        // Waits beyond a day, or not finite: refused before any frame runs.
        {"simulate", "--store", "OPPO", "--calls", "pat +1e308"},
        {"simulate", "--store", "OPPO", "--calls", "pat +inf"},
        {"simulate", "--store", "OPPO", "--calls", "pat +nan"},
        {"simulate", "--store", "OPPO", "--calls", "pat +86401"},
    };
    for (const auto& args : cases) {
        const ToolRun r = tool(args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_TRUE(r.err.starts_with("flagfront ads: "));
        // One newline means one line of reason: a usage text printed after it would fail here.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Help that was asked for goes to the normal output with code 0, unlike the empty command line
// above, which is an error.
TEST_F(AdsTool, HelpPrintsTheUsage) {
    for (const char* word : {"--help", "-h", "help"}) {
        const ToolRun r = tool({word});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.out.starts_with("usage: flagfront ads check")) << r.out;
        EXPECT_TRUE(r.err.empty());
    }
}

// Counts and delays are whole numbers in the pipeline and are printed as such,
// beyond the 24 bits a float holds exactly.
TEST_F(AdsTool, SimulatePrintsTheExactCountsAndDelays) {
    // Each swallowed call takes one off the count: 16777219 leaves 16777218, then 16777217. A
    // float would spoil these numbers, as 16777217 would become 16777216 and 16777219 would become
    // 16777220.
    slot("VIVO", "1", {{"adType", "initNativeBanner"}, {"param", 1}});
    rule("VIVO", "k",
         {{"key", "k"},
          {"showAdType", "showNativeBanner"},
          {"param", 1},
          {"isInterval", true},
          {"interval", 16777219}});
    rule("VIVO", "d",
         {{"key", "d"},
          {"showAdType", "showNativeBanner"},
          {"param", 1},
          {"isDealyTime", true},
          {"delayTime", 16777217}});
    const ToolRun r =
        tool({"simulate", "--store", "VIVO", "--data", dir(), "--calls", "k k k d +1.00000001"});
    EXPECT_NE(r.out.find("k: swallowed by the interval (16777218 more to swallow)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("k: swallowed by the interval (16777217 more to swallow)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("d: let through: showNativeBanner slot 1, request in 16777217 s"), std::string::npos)
        << r.out;
    // The wait needs nine significant digits; a float, or a stream's default six digits, would
    // print it as 1.
    EXPECT_NE(r.out.find("wait 1.00000001 s"), std::string::npos) << r.out;
}

TEST_F(AdsTool, SimulateShowsWhatThePipelineDecides) {
    // Shipped OPPO rules: "nat1" skips its first call, which starts its 30 s
    // cool-down; it shows 1 s after a call, paused, as a native interstitial.
    const ToolRun r = tool({"simulate", "--store", "OPPO", "--calls", "pat nat1 nat1 +31 nat1 video"});
    EXPECT_EQ(r.code, 0) << r.out;
    // Waits are not numbered, so the three nat1 calls are 2, 3 and 4 and the video is 5. Call 3
    // passes the first checks but meets the cool-down when its delay ends: about 30 - 1.03 = 28.97
    // s remain, and the game is resumed without an advert. After the 31 s wait the cool-down is
    // over and call 4 shows.
    const char* expected[] = {
        "OPPO: 5 slot records, 7 rule records",
        "slot initRewardVideo(\"oppo-reward-video-01\", \"\", 4, -1)",
        "call 1: pat",
        "pat: shown: showNativePatch slot 3",
        "nat1: swallowed: first call of the key in a run",
        "nat1: let through: showNativeInterstitialAd slot 2, request in 1 s",
        "wait 31 s",
        "[   1.03 s] nat1: game paused (time scale 0)",
        "nat1: refused by cool-down: 28.9",
        "] game resumed (time scale 1)",
        "call 4: nat1",
        "video: shown: showRewardVideo slot 4",
        "nat1: game paused (time scale 0)",
        "nat1: shown: showNativeInterstitialAd slot 2",
        "video: completion action of call 5 ran",
        "nat1: completion action of call 4 ran",
        "] game resumed (time scale 1)",
        "end; time scale 1",
    };
    // Each search starts where the last match began, so the lines must appear in this order, with
    // other output allowed between them. That also makes the second "game resumed" a later one
    // than the first. After a miss the position stays, so the remaining lines are still checked.
    size_t at = 0;
    for (const char* line : expected) {
        const size_t found = r.out.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << r.out;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(r.out.find("completion action of call 3"), std::string::npos);  // refused: never runs
}

TEST_F(AdsTool, SimulateWithOwnDataPrintsItsProblemsAndTheLog) {
    // The unknown field makes the record unusable, so key "k" has no rule to find. The simulation
    // still runs to show this, and the problem alone turns the exit code to 1.
    rule("VIVO", "k", {{"key", "k"}, {"showAdType", "showSplashAd"}, {"bogus", 1}});
    const ToolRun r = tool({"simulate", "--store", "VIVO", "--data", dir(), "--calls", "k", "--log"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("problem: Ad/Req/VIVO/k.json: field bogus: no such field"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("k: rule search fails"), std::string::npos) << r.out;
    // The game's own log line appears in the output because of --log, marked with the prefix "log:
    // ".
    EXPECT_NE(r.out.find("log: kvx:::error!!!!! 广告请求丢失"), std::string::npos) << r.out;
}

}  // namespace

}  // namespace ads
