// Slot data and placement rule records: defaults for absent fields, the
// store written into slot records, and unusable files reported by name.

#include "ads_fixture.h"
#include "engine/data/reflection.h"

namespace ads {

using namespace adstest;

namespace {

// A rule file of "{}" must load as a usable record: it shows on its first call, with no other
// condition switched on. The slot file names HUAWEI but lies in the VIVO folder, and the folder
// decides. A folder that does not exist gives an empty list, not an error.
TEST_F(AdsTest, RecordsWithoutStoredValuesHaveTheirDefaults) {
    write_file(data.path() / "Ad/Req/OPPO/empty.json", "{}");
    write_file(data.path() / "Ad/Init/VIVO/empty.json", "{\"channel\": \"HUAWEI\"}");
    const auto rules = load_ad_records<KVXShowAD>("Ad/Req/OPPO");
    const auto slots = load_ad_records<VIVOData>("Ad/Init/VIVO");
    ASSERT_EQ(rules.records.size(), 1u);
    ASSERT_EQ(slots.records.size(), 1u);
    const KVXShowAD& r = *rules.records[0];
    EXPECT_TRUE(r.isFirst);
    EXPECT_FALSE(r.isInterval || r.stopInterval || r.isPause || r.isCD || r.stopCDTime || r.isDealyTime ||
                 r.isRefresh || r.isRemoveKey);
    EXPECT_EQ(r.showAdType, ShowAdType::showBanner);
    EXPECT_EQ(r.param, 0);
    EXPECT_EQ(r.key, "");
    const AdData& s = *slots.records[0];
    EXPECT_EQ(s.channel, Channel::VIVO);  // the store's own, whatever the file says
    EXPECT_EQ(s.adType, InitAdType::initNativeBanner);
    EXPECT_EQ(s.limit, -1);
    // Joined, so that one comparison fails if any of the four texts is not empty.
    EXPECT_EQ(s.adId + s.openId + s.style + s.testAdId, "");
    EXPECT_TRUE(load_ad_records<KVXShowAD>("Ad/Req/NOWHERE").records.empty());
}

// The broken b.json sits between two good files. It has to leave an empty entry in its own place,
// so that a stays at index 0 and c at index 2, and give exactly one problem line.
TEST_F(AdsTest, UnusableFilesGiveAnEmptyEntryAndNameFileAndField) {
    struct Case {
        std::string text;
        const char* problem;
    };
    // Each expected text is only the start of the line. 4294967298 is 2^32 + 2 and would become
    // slot 2 if cut to 32 bits, so it has to be refused; -2147483649 is one below the smallest
    // 32-bit value.
    const Case cases[] = {
        {"{\"CDTime\": \"30\"}", "Ad/Req/OPPO/b.json: field CDTime: expected an integer, got \"30\""},
        {"{\"showAdType\": \"showPopup\"}",
         "Ad/Req/OPPO/b.json: field showAdType: expected one of showBanner"},
        {"{\"showAdType\": 12}", "Ad/Req/OPPO/b.json: field showAdType: expected one of"},
        {"{\"keyy\": \"nat\"}", "Ad/Req/OPPO/b.json: field keyy: no such field"},
        {"{\"param\": 4294967298}",
         "Ad/Req/OPPO/b.json: field param: expected a 32-bit integer, got 4294967298"},
        {"{\"CDTime\": -2147483649}", "Ad/Req/OPPO/b.json: field CDTime: expected a 32-bit integer"},
        {"{\"isFirst\": 1}", "Ad/Req/OPPO/b.json: field isFirst: expected true or false, got 1"},
        {"{\"key\": \"nat\",", "Ad/Req/OPPO/b.json: not valid JSON"},
        {"[1, 2]", "Ad/Req/OPPO/b.json: expected an object of fields"},
        // Values the pipeline cannot work with: refused by the game as by the checker.
        {"{\"isInterval\": true, \"interval\": -2147483648}",
         "Ad/Req/OPPO/b.json: field interval: negative count -2147483648"},
        {"{\"isCD\": true, \"CDTime\": -5}", "Ad/Req/OPPO/b.json: field CDTime: negative time -5"},
        // Hostile files: a value nested 60,000 deep, a 100,000-byte field name.
        {"{\"key\": " + std::string(60000, '[') + std::string(60000, ']') + "}",
         "Ad/Req/OPPO/b.json: nested deeper than 256 levels (line 1)"},
        {"{\"" + std::string(100000, 'k') + "\": 1}", "Ad/Req/OPPO/b.json: field kkkkkkkk"},
    };
    write_file(data.path() / "Ad/Req/OPPO/a.json", "{\"key\": \"a\"}");
    // The operation may also be given by number: 6 is accepted as showNativeInterstitialAd, while
    // 12 in the cases above is out of range.
    write_file(data.path() / "Ad/Req/OPPO/c.json", "{\"key\": \"c\", \"showAdType\": 6}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        write_file(data.path() / "Ad/Req/OPPO/b.json", c.text);
        const auto rules = load_ad_records<KVXShowAD>("Ad/Req/OPPO");
        ASSERT_EQ(rules.records.size(), 3u);
        EXPECT_EQ(rules.records[0]->key, "a");
        EXPECT_FALSE(rules.records[1]);
        EXPECT_EQ(rules.records[2]->showAdType, ShowAdType::showNativeInterstitialAd);
        ASSERT_EQ(rules.problems.size(), 1u);
        EXPECT_TRUE(rules.problems[0].line().starts_with(c.problem))
            << rules.problems[0].line().substr(0, 300);
        // Keeps the report short even when the field name alone has 100,000 bytes.
        EXPECT_LT(rules.problems[0].line().size(), 400u);
    }
    // One file, two problems: -1.5 is not an integer, and "delay" is not a field. Reading goes on
    // after the first.
    write_file(data.path() / "Ad/Req/OPPO/b.json", "{\"CDTime\": -1.5, \"delay\": 2}");
    EXPECT_EQ(load_ad_records<KVXShowAD>("Ad/Req/OPPO").problems.size(), 2u);  // every bad field is named
}

}  // namespace

}  // namespace ads
