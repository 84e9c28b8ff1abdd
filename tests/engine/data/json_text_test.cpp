// Outside JSON: nesting refused beyond a sane depth, and error messages that
// quote only a short excerpt of a bad value.

#include "engine/data/data_error.h"
#include "engine/data/json_text.h"
#include "engine/data/reflection.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace ff;

namespace {

std::string arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

TEST(JsonText, NestingBeyondTheLimitIsRefusedWithItsLine) {
    struct Case {
        std::string text;
        const char* why;  // empty: parses
    } cases[] = {
        {arrays(kMaxJsonDepth), ""},
        {"\"[[[[[\" ", ""},     // brackets inside text do not count
        {"[\"\\\"[[[\"]", ""},  // nor after an escaped quote
        {arrays(kMaxJsonDepth + 1), "nested deeper than 256 levels (line 1)"},
        {"{\"a\":\n" + arrays(60000) + "}", "nested deeper than 256 levels (line 2)"},
        {"{\"a\": " + std::string(100000, '1') + "x}", "not valid JSON"},
        {"[1e400]", "not valid JSON"},  // beyond a double: refused, not thrown past the reader
        {"[\"" + std::string(100000, 'a'), "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string why;
        const auto doc = parse_json(c.text, why);
        if (*c.why == 0) {
            EXPECT_TRUE(doc.has_value()) << why;
        } else {
            EXPECT_FALSE(doc.has_value());
            EXPECT_NE(why.find(c.why), std::string::npos) << why.substr(0, 300);
            EXPECT_LT(why.size(), 400u);
        }
    }
}

TEST(JsonText, ExcerptsAreShortWhateverTheValue) {
    // The library parses and frees a deep value without recursing; copying one
    // would recurse, so the cases are referred to, not copied.
    const nlohmann::json deep = nlohmann::json::parse(arrays(60000));
    const nlohmann::json long_text(std::string(10'000'000, 'x'));
    const nlohmann::json not_utf8(std::string(100, '\xe5'));
    const nlohmann::json record =
        nlohmann::json::parse(R"({"a":[1,2,3],"b":"long text here, long text here, long text"})");
    for (const nlohmann::json* j : {&deep, &long_text, &not_utf8, &record}) {
        const std::string e = json_excerpt(*j);
        EXPECT_LE(e.size(), 40u) << e;
        EXPECT_EQ(e.substr(e.size() - 3), "...") << e;
    }
    EXPECT_EQ(json_excerpt(deep).substr(0, 5), "[[[[[");
    EXPECT_EQ(json_excerpt(nlohmann::json::parse(R"({"a":[1,2],"b":"x"})")), R"({"a":[1,2],"b":"x"})");
    EXPECT_EQ(detail::short_json(nlohmann::json(std::string(50, 'y'))), "\"" + std::string(36, 'y') + "...");
}

TEST(JsonText, ADeepFileNamesItselfAndTheLine) {
    const ff::test::TempDir temp;
    const auto file = temp / "deep.json";
    std::ofstream(file) << "{\"objects\":\n\n" << arrays(15000) << "}";
    try {
        read_json_file(file);
        ADD_FAILURE() << "a 15,000-deep file was read";
    } catch (const DataError& e) {
        EXPECT_EQ(std::string(e.what()), file.string() + ": nested deeper than 256 levels (line 3)");
    }
}
