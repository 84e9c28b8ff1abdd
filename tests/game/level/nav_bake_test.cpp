// The committed baked nav meshes: one for every ground the game's scenes
// build at any level, each what a build makes now, and none left over.
// When this fails, bake again (the message names the command) and commit
// assets/navmesh.

#include "ads/service/ads_types.h"
#include "engine/app/runner.h"
#include "engine/core/log.h"
#include "engine/data/scene_file.h"
#include "engine/nav/nav_bake_file.h"
#include "engine/nav/nav_build_cache.h"
#include "game/game_types.h"
#include "game/level/nav_bake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace game;
namespace fs = std::filesystem;

namespace {

class NavBakeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ff::register_engine_types();
        ads::register_ads_types();
        register_game_types();
        ff::install_object_copier();
        ff::log::Memory quiet;  // the scenes' own warnings are not this test's
        std::vector<std::string> errors;
        inputs_ = collect_nav_inputs(errors);
        for (const std::string& e : errors) ADD_FAILURE() << e;
    }
    static inline std::vector<NavBakeInput> inputs_;
};

}  // namespace

TEST_F(NavBakeTest, EveryScenesGroundHasItsCurrentBakedFile) {
    // The main scene has ground at every level; the arena too.
    auto used_by = [](const std::string& use) {
        for (const NavBakeInput& in : inputs_)
            for (const std::string& u : in.uses)
                if (u == use) return true;
        return false;
    };
    EXPECT_TRUE(used_by("Main level 0"));
    EXPECT_TRUE(used_by("Main level 7"));
    EXPECT_TRUE(used_by("Arena level 0"));
    for (const std::string& p : baked_nav_mesh_problems(inputs_, ff::nav_bake_folder())) ADD_FAILURE() << p;
}

// The check itself: a missing file, a damaged one and a left-over one are
// each named, with the command that bakes.
TEST_F(NavBakeTest, TheCheckNamesMissingDamagedAndLeftOverFiles) {
    ASSERT_GE(inputs_.size(), 2u);
    const fs::path dir = fs::temp_directory_path() / ("ff_nav_bake_check_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string missing = ff::nav_bake_file_name(inputs_[0].hash);
    const std::string damaged = ff::nav_bake_file_name(inputs_[1].hash);
    for (const NavBakeInput& in : inputs_) {
        const std::string name = ff::nav_bake_file_name(in.hash);
        if (name != missing) fs::copy_file(ff::nav_bake_folder() / name, dir / name);
    }
    std::fstream(dir / damaged, std::ios::in | std::ios::out | std::ios::binary).seekp(60).put('\x7f');
    std::ofstream(dir / "0000000000000000.navmesh") << "old";

    const std::vector<std::string> problems = baked_nav_mesh_problems(inputs_, dir);
    ASSERT_EQ(problems.size(), 3u);
    const std::string scene = inputs_[0].uses[0].substr(0, inputs_[0].uses[0].find(' '));
    EXPECT_NE(problems[0].find(missing + " is missing for " + scene + " level"), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find(damaged), std::string::npos) << problems[1];
    EXPECT_NE(problems[1].find("checksum"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("0000000000000000.navmesh is used by no scene"), std::string::npos)
        << problems[2];
    for (const std::string& p : problems) EXPECT_NE(p.find(kBakeNavCommand), std::string::npos) << p;
    fs::remove_all(dir);
}
