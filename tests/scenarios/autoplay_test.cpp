// The bot plays the real program headless from a fresh store: it wins the
// first three levels in one run, one report line each, and the store's level
// and flag count rise as the flags say; from a stored later level, also one
// beyond the designed ones, it wins that level.

#include "scenario.h"

#include "engine/data/reflection.h"
#include "engine/prefs/pref_store.h"

#include <cstdlib>
#include <sstream>

using namespace fftest;

#ifdef FLAGFRONT_EXE
namespace {

std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("autoplay:", 0) == 0) out.push_back(line);
    return out;
}

int run_program(Scenario& s, const std::string& args) {
    const std::string cmd = std::string(FLAGFRONT_EXE) + " --headless --seed 7 --prefs '" + s.options.prefs +
                            "' " + args + " > '" + (s.dir / "out.txt").string() + "' 2>&1";
    return std::system(cmd.c_str());
}

}  // namespace

TEST(Autoplay, WinsTheFirstThreeLevelsFromAFreshStore) {
    Scenario s;
    ASSERT_EQ(run_program(s, "--autoplay --until-level 3 --seconds 3000"), 0)
        << std::ifstream(s.dir / "out.txt").rdbuf();
    const auto lines = lines_of(s.dir / "out.txt");
    ASSERT_EQ(lines.size(), 3u) << std::ifstream(s.dir / "out.txt").rdbuf();
    for (int level = 0; level < 3; ++level) {
        std::ostringstream start;
        start << "autoplay: level " << level << " won, " << level + 1 << " flag";
        EXPECT_EQ(lines[level].rfind(start.str(), 0), 0u) << lines[level];
    }
    ff::PrefStore store(s.options.prefs);
    EXPECT_EQ(store.get_int("level"), 3);
    EXPECT_EQ(store.get_int("flaglvl"), 1 + 2 + 3);
}

namespace {

// A store at `level` with `flags` taken so far: the bot wins that level,
// taking `fronts` flags, and the run ends there.
void wins_stored_level(int level, int flags, int fronts) {
    Scenario s;
    {
        ff::PrefStore store(s.options.prefs);
        store.set_int("firsttime", 0);
        store.set_int("level", level);
        store.set_int("flaglvl", flags);
    }
    ASSERT_EQ(run_program(s, "--autoplay --until-level " + std::to_string(level + 1) + " --seconds 3000"), 0)
        << std::ifstream(s.dir / "out.txt").rdbuf();
    const auto lines = lines_of(s.dir / "out.txt");
    ASSERT_EQ(lines.size(), 1u) << std::ifstream(s.dir / "out.txt").rdbuf();
    const std::string report =
        "autoplay: level " + std::to_string(level) + " won, " + std::to_string(fronts) + " flags";
    EXPECT_EQ(lines[0].rfind(report, 0), 0u) << lines[0];
    ff::PrefStore store(s.options.prefs);
    EXPECT_EQ(store.get_int("level"), level + 1);
    EXPECT_EQ(store.get_int("flaglvl"), flags + fronts);
}

}  // namespace

TEST(Autoplay, FromAStoreAtLevelFiveWinsLevelFive) { wins_stored_level(5, 20, 6); }

// A level beyond the eight designed ones plays all eight fronts with the
// kept copy of the last designed content: the bot wins it and the stored
// level goes on rising.
TEST(Autoplay, FromAStoreBeyondTheDesignedLevelsWinsThatLevel) { wins_stored_level(8, 36, 8); }

// A run whose store has already reached the level ends in its first frame,
// before the bot has moved the commander; a wrong value is refused with its
// reason.
TEST(Autoplay, UntilLevelEndsTheRunAndRefusesAWrongValue) {
    Scenario s;
    {
        ff::PrefStore store(s.options.prefs);
        store.set_int("firsttime", 0);
        store.set_int("level", 2);
    }
    ASSERT_EQ(run_program(s, "--autoplay --until-level 2 --seconds 600 --dump '" +
                                 (s.dir / "dump.json").string() + "'"),
              0)
        << std::ifstream(s.dir / "out.txt").rdbuf();
    const nlohmann::json doc = ff::read_json_file(s.dir / "dump.json");
    const nlohmann::json* commander = dumped(doc, "Commander");
    ASSERT_NE(commander, nullptr);
    EXPECT_NEAR((*commander)["position"][2].get<float>(), -44.0f, 1e-3f);
    EXPECT_EQ(run_program(s, "--until-level two") >> 8, 2);
    std::stringstream out;
    out << std::ifstream(s.dir / "out.txt").rdbuf();
    EXPECT_NE(out.str().find("expected a level number from 0, got 'two'"), std::string::npos) << out.str();
}
#endif
