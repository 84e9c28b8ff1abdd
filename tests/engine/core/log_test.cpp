// The debug log keeps one line per message: outside values are cut with their
// length said, and no message spans lines.

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>

using namespace ff;

TEST(Log, ExcerptsKeepShortValuesAndCutLongOnesWithTheirLength) {
    struct Case {
        std::string value;
        std::size_t max;
        std::string expected;
    } cases[] = {
        {"FightButton", 200, "FightButton"},
        {std::string(200, 'a'), 200, std::string(200, 'a')},
        {std::string(201, 'a'), 200, std::string(200, 'a') + "... (201 bytes)"},
        {"关卡关卡", 4, "关... (12 bytes)"},  // never half a character
        {"ab关卡", 4, "ab... (8 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(log::excerpt(c.value, c.max), c.expected);
}

TEST(Log, EveryMessageIsOneBoundedLine) {
    log::Memory log;
    log::warning("prefs: damaged: *** in database main ***\nOn tree page 3\r\nmore");
    log::info(std::string(10'000'000, 's'));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "prefs: damaged: *** in database main *** On tree page 3  more");
    EXPECT_LT(log.lines[1].size(), log::kMaxLine + 40);
    EXPECT_NE(log.lines[1].find("... (10000000 bytes)"), std::string::npos);
    log::error("short");
    EXPECT_EQ(log.lines[2], "short");
}
