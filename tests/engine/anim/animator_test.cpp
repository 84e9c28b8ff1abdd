// Animators: named states from a controller, keyframed child poses, and the
// warnings for names and paths that do not exist.

#include "engine/anim/anim_types.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/asset_root.h"
#include "engine/data/scene_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ff;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// A soldier: "Body" bobs while running, "Body/Gun" kicks back once when firing.
const char* kSoldier = R"({
  "default": "idle",
  "states": {
    "idle": {"loop": true, "tracks": [{"path": "Body", "position": [[0, 0, 0, 0]]}]},
    "run": {"loop": true, "length": 1, "tracks": [
      {"path": "Body", "position": [[0, 0, 0, 0], [0.5, 0, 1, 0], [1, 0, 0, 0]],
                       "rotation": [[0, 0, 0, 0], [1, 0, 360, 0]]}]},
    "fire": {"tracks": [
      {"path": "Body/Gun", "position": [[0, 0, 0, 0], [0.2, 0, 0, -0.5]], "scale": [[0, 1, 1, 1], [0.2, 2, 2, 2]]}]}
  }
})";

std::shared_ptr<AnimatorController> soldier_controller() {
    auto c = AnimatorController::from_json(json::parse(kSoldier));
    c->path = "anim/soldier";
    return c;
}

struct AnimWorld : ::testing::Test {
    World w;
    std::shared_ptr<AnimatorController> controller = soldier_controller();
    AnimWorld() { register_anim_types(); }

    Animator& soldier(const std::string& name = "Soldier") {
        GameObject& root = w.create(name);
        GameObject& body = w.create("Body", &root.transform());
        w.create("Gun", &body.transform());
        auto& a = root.add_component<Animator>();
        a.controller = controller;
        return a;
    }
    static Transform& body(Animator& a) { return *a.transform().find("Body"); }
    static Transform& gun(Animator& a) { return *a.transform().find("Body/Gun"); }
};

void expect_near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

// Hello world: an animator starts in the default state; a played state shows
// its first pose in the frame it is entered and moves on from the next.
TEST_F(AnimWorld, PlaysNamedStatesOnChildren) {
    Animator& a = soldier();
    EXPECT_EQ(a.current_state(), "idle");
    a.play("run");
    EXPECT_EQ(a.current_state(), "run");
    w.step(kStep);
    EXPECT_FLOAT_EQ(a.state_time(), 0);
    expect_near(body(a).local_position(), {0, 0, 0});
    w.run_frames(15, kStep);  // 0.25 s into the clip
    EXPECT_NEAR(a.state_time(), 0.25f, 1e-5f);
    expect_near(body(a).local_position(), {0, 0.5f, 0});
    expect_near(body(a).forward(), {1, 0, 0});  // a quarter of the 360-degree turn
    w.run_frames(15, kStep);
    expect_near(body(a).local_position(), {0, 1, 0});
}

TEST_F(AnimWorld, AStateRequestedAgainKeepsPlaying) {
    Animator& a = soldier();
    a.play("run");
    w.run_frames(21, kStep);
    for (int i = 0; i < 10; ++i) {
        a.play("run");  // as a unit does every frame
        w.step(kStep);
    }
    EXPECT_EQ(a.current_state(), "run");
    EXPECT_NEAR(a.state_time(), 0.5f, 1e-5f);
    a.play("idle");
    a.play("run");  // a different state in between does restart it
    EXPECT_FLOAT_EQ(a.state_time(), 0);
}

TEST_F(AnimWorld, LoopingWrapsAndAOnceClipHoldsItsLastPose) {
    Animator& a = soldier();
    a.play("run");
    w.run_frames(1 + 75, kStep);  // 1.25 s: a quarter into the second loop
    expect_near(body(a).local_position(), {0, 0.5f, 0});
    EXPECT_FALSE(a.state_finished());
    a.play("fire");
    w.run_frames(1 + 6, kStep);  // 0.1 s: half way
    expect_near(gun(a).local_position(), {0, 0, -0.25f});
    expect_near(gun(a).local_scale(), {1.5f, 1.5f, 1.5f});
    EXPECT_FALSE(a.state_finished());
    w.run_frames(60, kStep);
    EXPECT_TRUE(a.state_finished());
    EXPECT_EQ(a.current_state(), "fire");
    expect_near(gun(a).local_position(), {0, 0, -0.5f});
    expect_near(gun(a).local_scale(), {2, 2, 2});
    expect_near(body(a).local_position(), {0, 0.5f, 0});  // no track of "fire" moves the body
}

TEST_F(AnimWorld, TimeScaleZeroFreezesAndSpeedScales) {
    Animator& a = soldier();
    a.play("run");
    w.run_frames(7, kStep);
    w.time.time_scale = 0;
    w.run_frames(30, kStep);
    EXPECT_NEAR(a.state_time(), 0.1f, 1e-5f);
    w.time.time_scale = 1;
    a.speed = 2;
    w.run_frames(3, kStep);
    EXPECT_NEAR(a.state_time(), 0.2f, 1e-5f);
}

// In a run that draws nothing, poses are written only when a part is read or
// written. A script of plays, reads (also of a child's world values through an
// animated part), game writes to animated parts and a second animator on the
// same part must give the same values as a drawn run, which writes every frame.
TEST_F(AnimWorld, ARunThatDrawsNothingShowsTheSamePosesWhereverTheyAreRead) {
    auto sway = AnimatorController::from_json(json::parse(R"({"default": "sway", "states": {"sway":
        {"loop": true, "length": 1, "tracks": [{"path": "", "position": [[0, 1, 0, 0], [1, 2, 0, 0]]}]}}})"));
    auto run = [&](bool drawn) {
        World world;
        world.render_enabled = drawn;
        GameObject& root = world.create("Soldier");
        Transform& b = world.create("Body", &root.transform()).transform();
        Transform& g = world.create("Gun", &b).transform();
        auto& a = root.add_component<Animator>();
        a.controller = controller;
        std::vector<glm::vec3> seen;
        bool owed_seen = false;
        for (int frame = 0; frame < 60; ++frame) {
            if (frame == 2) a.play("run");
            if (frame == 20) a.play("fire");
            if (frame == 30) b.game_object().add_component<Animator>().controller = sway;  // moves Body too
            if (frame == 45) a.play("run");
            world.step(kStep);
            owed_seen = owed_seen || b.pose_debtor() || g.pose_debtor();
            if (frame % 7 == 0) seen.push_back(g.position());  // through the animated body
            if (frame % 11 == 0) {
                b.set_local_position(glm::vec3(0, 0, frame));  // the game moves a part
                seen.push_back(g.position());
            }
            if (frame % 13 == 0) seen.push_back(b.forward());
            if (frame == 25) seen.push_back(g.local_scale());
        }
        seen.push_back(b.local_position());
        seen.push_back(g.local_position());
        return std::pair(seen, owed_seen);
    };
    const auto [drawn, drawn_owed] = run(true);
    const auto [headless, headless_owed] = run(false);
    EXPECT_FALSE(drawn_owed);
    EXPECT_TRUE(headless_owed);  // the headless run did put poses off
    ASSERT_EQ(drawn.size(), headless.size());
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], headless[i]) << "read " << i;
}

TEST_F(AnimWorld, AnUnknownStateIsIgnoredWithOneWarningPerName) {
    Animator& a = soldier("A");
    Animator& b = soldier("B");
    a.play("run");
    log::Memory log;
    for (int i = 0; i < 3; ++i) {
        a.play("flaganim");
        b.play("flaganim");  // another animator of the same controller
        w.step(kStep);
    }
    a.play("Run");  // names are case-sensitive
    EXPECT_EQ(a.current_state(), "run");
    EXPECT_EQ(b.current_state(), "idle");
    EXPECT_EQ(log.count("no state 'flaganim' in animator controller 'anim/soldier'; ignored"), 1);
    EXPECT_EQ(log.count("no state 'Run'"), 1);
    EXPECT_EQ(log.lines.size(), 2u);

    GameObject& bare = w.create("Bare");
    Animator& none = bare.add_component<Animator>();
    none.play("run");
    none.play("idle");
    EXPECT_EQ(log.count("Bare (Animator) has no animator controller; state 'run' ignored"), 1);
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST_F(AnimWorld, AMissingChildPathWarnsOnceAndIsSkipped) {
    GameObject& flag = w.create("Flag");  // has a Body but no Gun
    w.create("Body", &flag.transform());
    Animator& a = flag.add_component<Animator>();
    a.controller = controller;
    log::Memory log;
    for (int i = 0; i < 2; ++i) {
        a.play("fire");
        w.run_frames(12, kStep);
        a.play("run");
        w.run_frames(1 + 15, kStep);
    }
    EXPECT_EQ(
        log.count(
            "state 'fire' of animator controller 'anim/soldier' animates 'Body/Gun', which is not a child; "
            "track skipped"),
        1);
    expect_near(flag.transform().find("Body")->local_position(),
                {0, 0.5f, 0});  // the other tracks still play
}

TEST(AnimatorController, BadDataSaysWhatIsWrong) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"states": {"idle": {"tracks": []}}})",
         "default: expected the name of one of the states (idle), got null"},
        {R"({"default": "walk", "states": {"a": {}, "b": {}}})",
         "default: expected the name of one of the states (a, b), got \"walk\""},
        {R"({"default": "a", "states": {"a": {"tracks": [{"path": "X", "position": [[0, 1, 2]]}]}}})",
         "state a: tracks[0].position[0]: expected [time, x, y, z] numbers, got [0,1,2]"},
        {R"({"default": "a", "states": {"a": {"tracks": [{"rotation": [[1, 0, 0, 0], [0.5, 0, 0, 0]]}]}}})",
         "state a: tracks[0].rotation[1]: expected a time of 0 or more, not before the key above, got 0.5"},
        {R"({"default": "a", "states": {"a": {"tracks": [{"path": "X", "colour": []}]}}})",
         "state a: tracks[0].colour: expected one of path, position, rotation, scale"},
        {R"({"default": "a", "states": {"a": {"looping": true}}})",
         "state a: looping: expected one of loop, length, tracks"},
        {R"({"default": "a", "states": {"a": 3}})", "state a: clip: expected an object"},
        {R"([1, 2])", "controller: expected an object"},
    };
    for (const Case& c : cases) {
        std::string got = "no error";
        try {
            AnimatorController::from_json(json::parse(c.text));
        } catch (const std::exception& e) {
            got = e.what();
        }
        EXPECT_NE(got.find(c.message), std::string::npos) << got;
    }
}

// A scene's animator names its controller by asset path; a state's clip may be
// a file of its own.
TEST(AnimatorController, LoadsFromAssetFilesAndScenes) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("ff_anim_" + std::to_string(getpid()));
    fs::create_directories(root / "anim/clips");
    std::ofstream(root / "anim/flag.json") << R"({"default": "up", "states": {
        "up": {"tracks": []}, "flaganim": "anim/clips/lower"}})";
    std::ofstream(root / "anim/clips/lower.json")
        << R"({"tracks": [{"path": "Cloth", "position": [[0, 0, 3, 0], [1.5, 0, 0, 0]]}]})";
    std::ofstream(root / "anim/broken.json") << R"({"default": "x", "states": {"x": "anim/clips/none"}})";
    const fs::path saved = asset_root();
    set_asset_root(root);
    register_anim_types();
    assets::clear_cache();

    World w;
    w.begin_batch();
    const auto roots = load_objects(w, json::parse(R"({"objects": [{"name": "Flag",
        "components": [{"type": "Animator", "controller": "anim/flag", "speed": 1.5}],
        "children": [{"name": "Cloth"}]}]})"),
                                    "test scene");
    w.end_batch();
    Animator* a = roots.at(0)->get_component<Animator>();
    ASSERT_TRUE(a && a->controller);
    EXPECT_EQ(a->controller->path, "anim/flag");
    EXPECT_FLOAT_EQ(a->speed, 1.5f);
    EXPECT_EQ(a->current_state(), "up");
    a->play("flaganim");
    w.run_frames(1 + 30, kStep);  // 0.5 s × speed 1.5: half way down
    expect_near(roots[0]->transform().find("Cloth")->local_position(), {0, 1.5f, 0});

    try {
        assets::load<AnimatorController>("anim/broken");
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("animator controller 'anim/broken': state x: animation clip "
                                             "'anim/clips/none': cannot read"),
                  std::string::npos)
            << e.what();
    }
    assets::clear_cache();
    set_asset_root(saved);
    fs::remove_all(root);
}
