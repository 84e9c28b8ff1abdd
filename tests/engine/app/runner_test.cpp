// The command line and the headless runner: bad arguments and bad scenes end
// with exit code 2 and one line; a dump of a run loads again.

#include "engine/app/command_line.h"
#include "engine/app/runner.h"
#include "engine/data/asset_root.h"
#include "engine/data/scene_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ff;
namespace fs = std::filesystem;

namespace {

// A temporary assets folder with a build list and scenes, restored afterwards.
class TempAssets : public ::testing::Test {
protected:
    void SetUp() override {
        // The asset root is state shared by the whole process, so the old one is saved before it
        // is replaced; TearDown() puts it back for the tests that follow.
        old_root_ = asset_root();
        // The process id and the test name together keep two tests, or two test processes running
        // at the same time, from sharing a folder.
        dir_ = fs::temp_directory_path() / ("ff_app_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "assets" / "scenes");
        set_asset_root(dir_ / "assets");
    }
    void TearDown() override {
        set_asset_root(old_root_);
        fs::remove_all(dir_);
    }
    // Takes a path relative to the temporary assets folder. The folder it names must already
    // exist, since a stream does not create one. The temporary stream is closed at the end of the
    // statement, so the text is on disk before a run reads it.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(dir_ / "assets" / rel) << text;
    }
    // Puts the common options in front of the test's own, so a trailing option of the test still
    // ends the command line. The preferences file lies in the temporary folder and is removed with
    // it.
    Options headless(std::vector<std::string> extra) {
        extra.insert(extra.begin(), {"--headless", "--prefs", (dir_ / "prefs.db").string()});
        return parse_command_line(extra);
    }
    fs::path dir_;
    fs::path old_root_;
};

}  // namespace

// Each row pairs a command line with the exact reason the parser must leave in Options::error.
TEST(CommandLine, BadArgumentsGiveOneLineReasons) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--frames", "ten"}, "--frames: expected a whole number >= 0, got 'ten'"},
        {{"--frames"}, "--frames: missing a frame count"},
        {{"--seconds", "-1"}, "--seconds: expected a number of seconds >= 0, got '-1'"},
        {{"--size", "540by960"}, "--size: expected WIDTHxHEIGHT in pixels (64..8192), got '540by960'"},
        {{"--frames", "3", "--seconds", "2"}, "--frames and --seconds: give one of them"},
        {{"--warp"}, "unknown argument '--warp' (see --help)"},
        // An option where a value belongs: the value was forgotten.
        {{"--prefs", "--log"}, "--prefs: missing a file path (got the option '--log')"},
        {{"--dump", "--headless"}, "--dump: missing a file path (got the option '--headless')"},
        {{"--frames", "--seconds", "3"}, "--frames: missing a frame count (got the option '--seconds')"},
        // A picture the run would end before.
        {{"--screenshot", "x.png", "--at", "5", "--seconds", "1"},
         "--screenshot: --at 5 comes after the end of the run (--seconds 1)"},
    };
    // Compares the whole message rather than searching in it, so extra words or a second reason
    // fail too.
    for (const Case& c : cases) EXPECT_EQ(parse_command_line(c.args).error, c.error);
    // Gives --seconds without --frames, because the two together are refused by a row above.
    const Options ok = parse_command_line(
        {"--headless", "--seconds", "6", "--seed", "42", "--size", "720x1280", "--step", "0.02"});
    EXPECT_EQ(ok.error, "");
    EXPECT_EQ(*ok.seconds, 6.0);
    EXPECT_EQ(*ok.seed, 42u);
    EXPECT_EQ(ok.width, 720);
    // Compared without a tolerance: the text must parse to the same value as the literal 0.02.
    EXPECT_EQ(ok.step, 0.02);
}

// A module above the engine adds its own options: checked values, flags, and
// lines in the help; an option it did not add stays unknown.
TEST(CommandLine, ModulesAddTheirOwnOptions) {
    // Has to come before add_option() below, because from then on the parser knows the name.
    EXPECT_EQ(parse_command_line({"--colour", "red"}).error, "unknown argument '--colour' (see --help)");
    // The strings surface in different places: "red|blue" is the value's form in the help, and "a
    // colour" completes "--colour: missing a colour". The function checks a value and returns an
    // empty string to accept it, or a reason that the parser puts after "--colour: ".
    add_option({"--colour", "red|blue", "the team colour", "a colour", [](const std::string& v) {
                    return v == "red" || v == "blue" ? std::string()
                                                     : "expected red or blue, got '" + v + "'";
                }});
    // An empty value form makes this a flag: it takes no argument, so it may stand last on the
    // command line, and has() tells whether it was given.
    add_option({"--loud", "", "play every sound twice", "", {}});
    add_usage_line("       flagfront paint ...   (a tool)");

    const Options ok = parse_command_line({"--colour", "blue", "--headless", "--loud"});
    EXPECT_EQ(ok.error, "");
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(ok.extra_value("--colour"), nullptr);
    EXPECT_EQ(*ok.extra_value("--colour"), "blue");
    EXPECT_TRUE(ok.has("--loud"));
    EXPECT_TRUE(ok.headless);
    // Adding an option does not switch it on; has() answers for the command line of this one
    // parse.
    EXPECT_FALSE(parse_command_line({"--headless"}).has("--loud"));

    EXPECT_EQ(parse_command_line({"--colour", "green"}).error, "--colour: expected red or blue, got 'green'");
    EXPECT_EQ(parse_command_line({"--colour"}).error, "--colour: missing a colour");
    const std::string help = usage();
    // The spaces are part of the match: the help pads the name and value form so that this text
    // and the one for --loud start in the same column.
    EXPECT_NE(help.find("  --colour red|blue            the team colour\n"), std::string::npos) << help;
    EXPECT_NE(help.find("  --loud                       play every sound twice\n"), std::string::npos)
        << help;
    EXPECT_NE(help.find("       flagfront paint ...   (a tool)\n"), std::string::npos) << help;
}

// The build list and the JSON are both well formed; what fails is building the component, so the
// message must lead from the scene through the object to the unknown type.
TEST_F(TempAssets, ABadSceneExitsWithTwo) {
    write("scenes/build.json", R"({"scenes": ["Broken"]})");
    write("scenes/Broken.json", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})");
    // Capturing has to start before the run, and GetCapturedStderr() ends it, so every run that is
    // examined needs its own pair of calls.
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_game(headless({"--frames", "1"}), {}), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("scene Broken: object A: unknown component type 'NoSuchThing'"), std::string::npos)
        << err;
    int reasons = 0;  // lines of the program's own (other lines are warnings)
    // Counts the program's prefix in the output. The search resumes one character after each hit,
    // or it would find the same one for ever.
    for (size_t at = err.find("flagfront:"); at != std::string::npos; at = err.find("flagfront:", at + 1))
        ++reasons;
    EXPECT_EQ(reasons, 1) << err;
}

// Takes the two files in the order a run needs them: first SetUp() has left an empty scenes folder
// with no build list, then a list exists but names a scene that has no file.
TEST_F(TempAssets, AMissingBuildListOrSceneExitsWithTwo) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_game(headless({"--frames", "1"}), {}), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("build.json: cannot be opened"), std::string::npos);
    write("scenes/build.json", R"({"scenes": ["Gone"]})");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_game(headless({"--frames", "1"}), {}), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Gone.json: cannot be opened"), std::string::npos);
}

// Output files are checked before the run starts, windowed or not: a long
// session does not find out at its end that its file cannot be written.
TEST_F(TempAssets, UnwritableOutputPathsStopTheRunAtOnce) {
    // The scene itself is valid, so the exit code 2 below has to come from the output path.
    write("scenes/build.json", R"({"scenes": ["Small"]})");
    write("scenes/Small.json", R"({"objects": [{"name": "Ground"}]})");
    // The parent folder of this path is not created, so no file can be opened there.
    const std::string nowhere = (dir_ / "no-such-folder" / "out").string();
    fs::create_directories(dir_ / "a-folder");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--headless", "--frames", "1", "--dump", nowhere},
         "flagfront: --dump: cannot write '" + nowhere + "'"},
        {{"--frames", "1", "--screenshot", nowhere},
         "flagfront: --screenshot: cannot write '" + nowhere + "'"},
        {{"--headless", "--frames", "1", "--record", nowhere},
         "flagfront: --record: cannot write '" + nowhere + "'"},
        {{"--frames", "1", "--dump", (dir_ / "a-folder").string()}, "(it is a folder)"},
    };
    for (const Case& c : cases) {
        // Labels a failure with the fourth argument, which is an option name in some rows and a
        // path in others; a new row needs at least four arguments.
        SCOPED_TRACE(c.args[3]);
        testing::internal::CaptureStderr();
        // Calls the parser directly instead of headless(), which would add --headless to the rows
        // that are meant to test a windowed run.
        EXPECT_EQ(run_game(parse_command_line(c.args), {}), 2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
}

// Runs a scene, uses its dump as the scene of a second run of the same length, and expects the
// second dump to equal the first.
TEST_F(TempAssets, ADumpOfARunLoadsAgain) {
    write("scenes/build.json", R"({"scenes": ["Small"]})");
    // The scaled parent makes the nesting matter. If the dump held Marker's world position, (10,
    // 2, 30), loading it under Ground would scale it again and the second dump would differ.
    write("scenes/Small.json", R"({"objects": [{"name": "Ground", "scale": [10, 1, 10],
        "children": [{"name": "Marker", "position": [1, 2, 3], "rotation": [0, 45, 0]}]}]})");
    const fs::path dump = dir_ / "dump.json";
    ASSERT_EQ(run_game(headless({"--frames", "5", "--dump", dump.string()}), {}), 0);
    const json first = read_json_file(dump);
    EXPECT_EQ(first["objects"][0]["children"][0]["name"], "Marker");

    // Points the build list at the dump, which is copied in as a scene, so the next run loads it
    // by the normal route.
    write("scenes/build.json", R"({"scenes": ["Again"]})");
    fs::copy_file(dump, dir_ / "assets" / "scenes" / "Again.json");
    const fs::path dump2 = dir_ / "dump2.json";
    ASSERT_EQ(run_game(headless({"--frames", "5", "--dump", dump2.string()}), {}), 0);
    EXPECT_EQ(read_json_file(dump2), first);
}

// Replays one timed stick script twice with the same seed and length, then checks the end position
// against the distance worked out from the script.
TEST_F(TempAssets, AnInputScriptReplaysToTheSameDump) {
    write("scenes/build.json", R"({"scenes": ["Walk"]})");
    write("scenes/Walk.json",
          R"({"objects": [{"name": "Walker", "components": [{"type": "DemoMover", "speed": 3}]}]})");
    // Each line holds a time in seconds and the stick's x and y from then on. Forward lasts from
    // 0.10 to 1.10 and right from 1.10 to 1.60; the stick is then centred, so the walker stands
    // still well before the run ends at 3 s.
    write("walk.txt", "# walk forward, then right\n0.10 stick 0 1\n1.10 stick 1 0\n1.60 stick 0 0\n");
    const std::string script = (dir_ / "assets" / "walk.txt").string();
    json dumps[2];
    for (json& d : dumps) {
        // Both passes use the same file name, so each dump is read into its own element before the
        // next run overwrites the file.
        const fs::path file = dir_ / "walk_dump.json";
        ASSERT_EQ(
            run_game(headless({"--seconds", "3", "--seed", "5", "--input", script, "--dump", file.string()}),
                     {}),
            0);
        d = read_json_file(file);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    const json& pos = dumps[0]["objects"][0]["position"];
    // The tolerance of 0.06 is 0.02 s of travel at speed 3, which leaves room for a stick change
    // that takes effect on a frame boundary.
    EXPECT_NEAR(pos[0].get<float>(), 1.5f, 0.06f);  // 0.5 s right at 3 m/s
    EXPECT_NEAR(pos[2].get<float>(), 3.0f, 0.06f);  // 1 s forward
}
