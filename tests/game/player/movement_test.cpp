// The commander under the stick: speed, facing, bounds, stopping, animation
// states, the health bar and the one death report; the camera that follows.

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/data/reflection.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/application.h"
#include "engine/ui/image.h"
#include "game/level_scene.h"
#include "game/player/cammov.h"
#include "game/player/player_controller.h"

#include <gtest/gtest.h>

using namespace fftest;

namespace {

constexpr int kEnemyLayer = 9;

std::shared_ptr<AnimatorController> idle_and_run() {
    return AnimatorController::from_json(nlohmann::json::parse(R"({
        "default": "idle",
        "states": {"idle": {"loop": true, "tracks": []}, "run": {"loop": true, "tracks": []}}
    })"));
}

// The level scene's commander made mobile: body, collider, animator, bar.
void make_mobile(World& w, GameObject& commander) {
    auto& rb = commander.add_component<Rigidbody>();
    commander.add_component<CapsuleCollider>();
    commander.add_component<Animator>().controller = idle_and_run();
    auto& pc = commander.add_component<PlayerController>();
    pc.thisRigidbody = rb;
    pc.moveSpeed = 300;
    pc.maxX = 5;
    pc.maxZ = 50;
    pc.lr = LayerMask::of(kEnemyLayer);
    GameObject& bar = w.create("HealthBar", &commander.transform());
    pc.heal = bar;
    pc.imgheal = w.create("Fill", &bar.transform()).add_component<Image>();
}

class Commander : public ::testing::Test {
protected:
    Commander() : lw(5, 0, make_mobile) {}
    PlayerController& pc() { return *w().find("Commander")->get_component<PlayerController>(); }
    Rigidbody& body() { return *pc().thisRigidbody; }
    Transform& at() { return pc().transform(); }
    World& w() { return lw.w; }
    void stick(glm::vec2 s) { w().system<Input>().set_stick(s); }
    // Runs whole physics steps (0.02 s) at a 0.02 s frame.
    void steps(int n) { w().run_frames(n, 0.02f); }

    LevelWorld lw;
};

}  // namespace

// Hello world: full stick to the right with moveSpeed 300 at 0.02 s steps
// walks 6 m/s along +x, facing +x, running.
TEST_F(Commander, WalksAlongTheStick) {
    pc().maxX = 20;
    stick({1, 0});
    steps(2);  // a frame reads the stick, the next physics step moves
    EXPECT_NEAR(body().velocity.x, 6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(body().velocity.y, 0.0f);
    const float x0 = at().position().x;
    steps(50);  // one second
    EXPECT_NEAR(at().position().x - x0, 6.0f, 0.05f);
    EXPECT_NEAR(at().forward().x, 1.0f, 1e-4f);
    EXPECT_EQ(w().find("Commander")->get_component<Animator>()->current_state(), "run");
}

TEST_F(Commander, SpeedScalesWithTheStickAndTheStepAndFacesIt) {
    struct Case {
        glm::vec2 stick;
        float speed;
    };
    for (const Case& c : {Case{{0, 1}, 300}, Case{{-0.6f, 0.8f}, 300}, Case{{0.5f, 0}, 150}}) {
        SCOPED_TRACE(c.speed);
        pc().moveSpeed = c.speed;
        stick(c.stick);
        steps(3);
        const glm::vec3 expected = glm::vec3(c.stick.x, 0, c.stick.y) * c.speed * 0.02f;
        EXPECT_NEAR(body().velocity.x, expected.x, 1e-4f);
        EXPECT_NEAR(body().velocity.z, expected.z, 1e-4f);
        const glm::vec3 facing = glm::normalize(glm::vec3(c.stick.x, 0, c.stick.y));
        EXPECT_NEAR(glm::dot(at().forward(), facing), 1.0f, 1e-4f);
    }
}

TEST_F(Commander, StopsAtOnceWhenReleasedAlsoAfterAPush) {
    stick({0, 1});
    steps(10);
    const glm::vec3 facing = at().forward();
    stick({0, 0});
    steps(1);
    body().velocity = {5, 0, 3};  // a push
    steps(1);
    EXPECT_EQ(body().velocity, glm::vec3(0));
    const glm::vec3 p = at().position();
    steps(10);
    EXPECT_EQ(at().position(), p);
    EXPECT_EQ(at().forward(), facing);  // keeps facing where it went
    EXPECT_EQ(w().find("Commander")->get_component<Animator>()->current_state(), "idle");
}

TEST_F(Commander, StaysInsideItsBounds) {
    at().set_position({8, 0, -70});  // pushed out beyond maxX and maxZ
    steps(1);
    EXPECT_FLOAT_EQ(at().position().x, 5.0f);
    EXPECT_FLOAT_EQ(at().position().z, -50.0f);
    stick({1, 0});
    steps(100);
    EXPECT_LE(at().position().x, 5.0f + 6.0f * 0.02f);  // at most one step past, then put back
    steps(1);
    stick({0, 0});
    steps(2);
    EXPECT_FLOAT_EQ(at().position().x, 5.0f);
}

TEST_F(Commander, HealthBarShowsNearMaskedCollidersOnly) {
    GameObject& bar = *pc().heal;
    steps(1);
    EXPECT_FALSE(bar.active_self());

    GameObject& enemy = w().create("Enemy");
    enemy.set_layer(kEnemyLayer);
    enemy.add_component<SphereCollider>();
    enemy.transform().set_position({8.0f, 0, 0});  // its surface is within 8.5 m
    w().find("Commander")->get_component<healthctr>()->health = 150;
    steps(1);
    EXPECT_TRUE(bar.active_self());
    EXPECT_FLOAT_EQ(pc().imgheal->fill_amount, 0.5f);

    enemy.set_layer(0);  // a layer outside the mask
    steps(1);
    EXPECT_FALSE(bar.active_self());
    enemy.set_layer(kEnemyLayer);
    enemy.transform().set_position({20, 0, 0});
    steps(1);
    EXPECT_FALSE(bar.active_self());
}

TEST_F(Commander, StartsWithFullHealthAndReportsTheDeathOnce) {
    healthctr& hp = *w().find("Commander")->get_component<healthctr>();
    EXPECT_EQ(hp.health, 300);
    EXPECT_EQ(w().system<ff::platform::Application>().target_frame_rate, 60);
    log::Memory log;
    hp.health = 0;
    w().step(kStep);
    EXPECT_EQ(log.count("广告调用 : → nat1"), 1);
    EXPECT_TRUE(lw.effect("hurt").is_playing());
    EXPECT_EQ(w().find("Commander"), nullptr);  // losegm destroyed it
    lw.wait(4.1f);
    EXPECT_EQ(log.count("广告调用 : → nat1"), 1);
    EXPECT_EQ(lw.scene->loads, 2);  // the same level again
}

TEST_F(Commander, ADeadCommanderIsReportedEvenWithoutTheFirstFrame) {
    // Health already at or below 0 when the first frame runs is still one report.
    log::Memory log;
    healthctr& hp = *w().find("Commander")->get_component<healthctr>();
    hp.health = -40;
    w().step(kStep);
    w().step(kStep);
    EXPECT_EQ(log.count("广告调用 : → nat1"), 1);
}

// --- Camera ------------------------------------------------------------------

namespace {
void mobile_with_camera(World& w, GameObject& commander) {
    make_mobile(w, commander);
    GameObject& cam = w.create("Camera");
    cam.transform().set_position({0, 10, -8});
    cam.add_component<cammov>().speed = 5;
}
}  // namespace

TEST(Camera, KeepsItsOffsetAndClosesTenPercentAStep) {
    LevelWorld lw(5, 0, mobile_with_camera);
    Transform& cam = lw.w.find("Camera")->transform();
    Transform& commander = lw.w.find("Commander")->transform();
    EXPECT_EQ(lw.w.find("Camera")->get_component<cammov>()->offset(), glm::vec3(0, 10, -8));

    commander.set_position({4, 0, 20});  // target becomes (4, 10, 12)
    std::vector<float> gaps;
    const glm::vec3 target(4, 10, 12);
    for (int i = 0; i < 30; ++i) {
        lw.w.step(0.02f);  // one physics step a frame
        gaps.push_back(glm::length(target - cam.position()));
    }
    const float first = glm::length(target - glm::vec3(0, 10, -8));
    EXPECT_NEAR(gaps[0], first * 0.9f, 1e-3f);
    EXPECT_NEAR(gaps[1], first * 0.81f, 1e-3f);
    for (size_t i = 1; i < gaps.size(); ++i) EXPECT_LT(gaps[i], gaps[i - 1]);  // never overshoots
    EXPECT_EQ(cam.euler_angles(), glm::vec3(0));                               // never turns
}

TEST(Camera, StaysPutOnceTheCommanderIsGone) {
    LevelWorld lw(5, 0, mobile_with_camera);
    Transform& cam = lw.w.find("Camera")->transform();
    lw.w.find("Commander")->transform().set_position({3, 0, 3});
    lw.w.run_frames(5, 0.02f);
    lw.w.destroy(lw.w.find("Commander"));
    lw.w.step(0.02f);
    const glm::vec3 p = cam.position();
    lw.w.run_frames(20, 0.02f);
    EXPECT_EQ(cam.position(), p);
}
