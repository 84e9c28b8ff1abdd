// Trigger enter and exit: who is told, when, in which order, and what a
// callback may do to the colliders of the pass.

#include "contact_log.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

using namespace ff;
using fftest::ContactLog;
using fftest::PhysicsTest;

TEST_F(PhysicsTest, HelloWorld) {
    // A 2 m trigger zone at the origin and a 1 m ball rolling through it at
    // 5 m/s (0.1 m per 0.02 s step). Each side hears of the other once on the
    // way in and once on the way out; the ball is not slowed by a trigger.
    GameObject& z = zone("zone", {0, 0, 0}, {2, 2, 2});
    GameObject& b = ball("ball", {-3, 0, 0}, {5, 0, 0});

    frames(10);  // ball at x = -2: its surface is 0.5 m short of the zone
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_NEAR(b.transform().position().x, -2.0f, 1e-4f);

    frames(10);  // x = -1: inside
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"enter zone<-ball", "enter ball<-zone"}));

    frames(20);  // x = 1 (still touching), then x = 3 after 40 steps in all
    EXPECT_EQ(journal.lines.size(), 2u);
    frames(10);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"enter zone<-ball", "enter ball<-zone",
                                                       "exit zone<-ball", "exit ball<-zone"}));
    EXPECT_NEAR(b.transform().position().x, 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(b.get_component<Rigidbody>()->velocity.x, 5.0f);
    (void)z;
}

TEST_F(PhysicsTest, EnterHappensInTheStepWhereTheShapesFirstMeet) {
    // Contacts are found at the poses the step starts from: the ball touches
    // the zone's face (x = -1) when its centre reaches -1.5, after 15 steps.
    zone("zone", {0, 0, 0}, {2, 2, 2});
    GameObject& b = ball("ball", {-3, 0, 0}, {5, 0, 0});
    int frame_of_enter = -1;
    log_of(b).on_enter = [&](Collider&) { frame_of_enter = static_cast<int>(w.time.frame_count()); };
    frames(20);
    EXPECT_EQ(frame_of_enter, 16);  // step 16 starts at x = -1.5
}

// Which movers meet a static zone: events need a body on at least one side.
struct PairCase {
    const char* name;
    bool mover_body, mover_kinematic, zone_body;
    bool events;
};

// The case's name where GoogleTest prints the parameter (ctest -N, failures).
void PrintTo(const PairCase& c, std::ostream* out) { *out << c.name; }

class PairRules : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairRules, TriggerEventsNeedABodyOnOneSide) {
    const PairCase c = GetParam();
    GameObject& z = zone("zone", {0, 0, 0}, {2, 2, 2});
    if (c.zone_body) z.add_component<Rigidbody>().is_kinematic = true;
    // The mover is carried by its transform (like a path-finding agent).
    GameObject& m = object("mover", {-3, 0, 0});
    m.add_component<SphereCollider>();
    if (c.mover_body) m.add_component<Rigidbody>().is_kinematic = c.mover_kinematic;
    for (int i = 0; i < 60; ++i) {
        m.transform().translate({0.1f, 0, 0});
        frames(1);
    }
    if (c.events) {
        EXPECT_EQ(journal.count("enter zone<-mover"), 1) << c.name;
        EXPECT_EQ(journal.count("exit mover<-zone"), 1) << c.name;
    } else {
        EXPECT_TRUE(journal.lines.empty()) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, PairRules,
                         ::testing::Values(PairCase{"no body on either side", false, false, false, false},
                                           PairCase{"kinematic mover", true, true, false, true},
                                           PairCase{"dynamic mover moved by its transform", true, false,
                                                    false, true},
                                           PairCase{"body on the zone", false, false, true, true}),
                         [](const auto& info) {
                             return std::string(info.param.mover_body
                                                    ? (info.param.mover_kinematic ? "Kinematic" : "Dynamic")
                                                    : "Bodiless") +
                                    (info.param.zone_body ? "IntoBodyZone" : "IntoZone");
                         });

TEST_F(PhysicsTest, DisabledColliderFiresNothing) {
    GameObject& z = zone("zone", {0, 0, 0}, {2, 2, 2});
    GameObject& b = ball("ball", {-3, 0, 0}, {5, 0, 0});
    b.get_component<SphereCollider>()->set_enabled(false);
    frames(60);  // right through the zone
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_NEAR(b.transform().position().x, 3.0f, 1e-3f);  // the body still moves

    // The same with the zone's collider off, the ball's on.
    b.transform().set_position({-3, 0, 0});
    b.get_component<SphereCollider>()->set_enabled(true);
    z.get_component<BoxCollider>()->set_enabled(false);
    frames(60);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(physics().collider_count(), 1u);
}

TEST_F(PhysicsTest, LeavingThePassMidOverlapGivesNoExit) {
    // Three ways for the ball's collider to stop taking part while inside the
    // zone: disabled, object deactivated, object destroyed. None sends an exit;
    // a collider enabled again inside the zone enters again.
    for (int way = 0; way < 3; ++way) {
        journal.lines.clear();
        GameObject& z = zone("zone", {0, 0, 10.0f * way}, {2, 2, 2});
        GameObject& b = ball("ball", {0, 0, 10.0f * way}, {0, 0, 0});
        frames(2);
        ASSERT_EQ(journal.count("enter zone<-ball"), 1) << way;
        if (way == 0) b.get_component<SphereCollider>()->set_enabled(false);
        if (way == 1) b.set_active(false);
        if (way == 2) w.destroy(b);
        frames(3);
        EXPECT_EQ(journal.count("exit zone<-ball"), 0) << way;
        EXPECT_EQ(journal.count("exit ball<-zone"), 0) << way;
        if (way == 0) {
            b.get_component<SphereCollider>()->set_enabled(true);
            frames(1);
            EXPECT_EQ(journal.count("enter zone<-ball"), 2);
            b.get_component<SphereCollider>()->set_enabled(false);
        }
        if (way == 1) {
            b.set_active(true);
            frames(1);
            EXPECT_EQ(journal.count("enter zone<-ball"), 2);
            w.destroy(b);
        }
        w.destroy(z);
        frames(1);
    }
    EXPECT_EQ(physics().collider_count(), 0u);
}

TEST_F(PhysicsTest, EventsComeInCreationOrderOfTheColliders) {
    // Three balls already inside the zone: the pairs are sent in the creation
    // order of their colliders, each pair to its older side first, whatever
    // the positions. In a step where one ball leaves as another comes in, the
    // enter comes before the exit.
    zone("zone", {0, 0, 0}, {2, 2, 2});
    ball("c", {-1.2f, 0, 0}, {0, 0, 0});
    ball("a", {1.2f, 0, 0}, {0, 0, 0});
    GameObject& b = ball("b", {0, 0, 1.2f}, {0, 0, 0});
    frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"enter zone<-c", "enter c<-zone", "enter zone<-a",
                                                       "enter a<-zone", "enter zone<-b", "enter b<-zone"}));

    journal.lines.clear();
    b.transform().set_position({0, 0, 5});
    ball("d", {0, 0, -1.2f}, {0, 0, 0});
    frames(1);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"enter zone<-d", "enter d<-zone", "exit zone<-b", "exit b<-zone"}));
}

TEST_F(PhysicsTest, CallbacksMayDisableAndDestroyColliders) {
    // Balls a, b, c enter the zone in one step. The zone's callback for a
    // destroys a's object and switches off b's collider; the one for c
    // deactivates the zone itself. Destroying is deferred, so a still hears of
    // the zone; b is out at once and hears nothing; nothing hears of the
    // zone after it went inactive. No exits follow, nothing is touched after
    // it is freed.
    GameObject& z = zone("zone", {0, 0, 0}, {2, 2, 2});
    GameObject& a = ball("a", {-1.2f, 0, 0}, {0, 0, 0});
    GameObject& b = ball("b", {1.2f, 0, 0}, {0, 0, 0});
    ball("c", {0, 0, 1.2f}, {0, 0, 0});
    log_of(z).on_enter = [&](Collider& other) {
        if (other.game_object().name() == "a") {
            w.destroy(a);
            b.get_component<SphereCollider>()->set_enabled(false);
        }
        if (other.game_object().name() == "c") z.set_active(false);
    };
    frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"enter zone<-a", "enter a<-zone", "enter zone<-c"}));
    EXPECT_EQ(w.find("a"), nullptr);  // freed at the end of that frame
    z.set_active(true);
    frames(2);
    EXPECT_EQ(journal.count("enter zone<-c"), 2);  // the zone came back: a new enter
    EXPECT_EQ(journal.count("exit zone<-c"), 0);
    EXPECT_EQ(journal.count("enter zone<-b"), 0);
}

TEST_F(PhysicsTest, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
    log::Memory logged;
    GameObject& z = zone("zone", {0, 0, 0}, {2, 2, 2});
    ball("a", {-1.2f, 0, 0}, {0, 0, 0});
    ball("b", {1.2f, 0, 0}, {0, 0, 0});
    log_of(z).on_enter = [](Collider&) { throw std::runtime_error("boom"); };
    frames(1);
    EXPECT_EQ(journal.lines.size(), 4u);                   // every side was still told
    EXPECT_EQ(logged.count("on_trigger_enter: boom"), 1);  // logged once
    EXPECT_TRUE(logged.contains("zone"));
}

TEST_F(PhysicsTest, TheLayerMatrixFiltersEvents) {
    zone("zone", {0, 0, 0}, {2, 2, 2}, /*layer*/ 8);
    ball("ball", {-1.2f, 0, 0}, {0, 0, 0}, 0.5f, /*layer*/ 9);
    physics().set_layers_collide(9, 8, false);
    frames(2);
    EXPECT_TRUE(journal.lines.empty());
    physics().set_layers_collide(8, 9, true);
    frames(1);
    EXPECT_EQ(journal.count("enter zone<-ball"), 1);
    physics().set_layers_collide(8, 9, false);  // the pair ends while both are still live
    frames(1);
    EXPECT_EQ(journal.count("exit zone<-ball"), 1);
}

TEST_F(PhysicsTest, ChangingAColliderWhileTouchingKeepsThePair) {
    // Its Bullet object is made anew, but the pair goes on: no exit, no second enter.
    GameObject& z = zone("zone", {0, 0, 0}, {2, 2, 2});
    GameObject& b = ball("ball", {-1.2f, 0, 0}, {0, 0, 0});
    frames(1);
    z.get_component<BoxCollider>()->size = {3, 3, 3};
    b.set_layer(5);
    frames(1);
    b.get_component<SphereCollider>()->radius = 0.6f;
    frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"enter zone<-ball", "enter ball<-zone"}));
    z.get_component<BoxCollider>()->size = {1, 1, 1};  // now they are apart
    frames(1);
    EXPECT_EQ(journal.count("exit zone<-ball"), 1);
}

TEST_F(PhysicsTest, AChildColliderIsPartOfItsParentsBody) {
    // A trigger on a child of a body object: the pair counts as having a body,
    // and both the child and the body's object are told. Parts of one body
    // never meet each other.
    GameObject& z = zone("zone", {0, 0, 0}, {2, 2, 2});
    (void)z;
    GameObject& commander = object("commander", {-3, 0, 0});
    commander.add_component<CapsuleCollider>();
    commander.add_component<Rigidbody>().velocity = {5, 0, 0};
    GameObject& reach = w.create("reach", &commander.transform());
    reach.add_component<ContactLog>().journal = &journal;
    auto& sphere = reach.add_component<SphereCollider>();
    sphere.radius = 1.0f;
    sphere.is_trigger = true;
    EXPECT_EQ(sphere.attached_rigidbody(), commander.get_component<Rigidbody>());
    frames(12);  // the 1 m reach touches the zone from x = -2 on, the capsule body not yet
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"enter zone<-reach", "enter reach<-zone", "enter commander<-zone"}));
    EXPECT_FLOAT_EQ(commander.get_component<Rigidbody>()->velocity.x, 5.0f);  // its own parts never push it
}

// Two shapes a hair apart do not meet; a hair into each other they do. The
// zone sits at the origin; the mover (kinematic) at x = `touch` has its
// surface exactly on the zone's.
struct ShapePairCase {
    const char* name;
    std::function<void(GameObject&)> zone, mover;
    float touch;
};

TEST_F(PhysicsTest, EveryPairOfShapesMeetsExactly) {
    auto sphere = [](float r) {
        return [r](GameObject& g) { g.add_component<SphereCollider>().radius = r; };
    };
    auto box = [](glm::vec3 size, float yaw = 0) {
        return [size, yaw](GameObject& g) {
            g.add_component<BoxCollider>().size = size;
            g.transform().set_euler_angles({0, yaw, 0});
        };
    };
    auto capsule = [](Axis axis, float height) {
        return [axis, height](GameObject& g) {
            auto& c = g.add_component<CapsuleCollider>();
            c.direction = axis;
            c.height = height;
        };
    };
    const float root_half = std::sqrt(0.5f);
    const std::vector<ShapePairCase> cases = {
        {"sphere and sphere", sphere(1), sphere(0.5f), 1.5f},
        {"box and sphere", box({2, 2, 2}), sphere(0.5f), 1.5f},
        {"turned box and sphere", box({2, 2, 2}, 45), sphere(0.5f), 2 * root_half + 0.5f},
        {"capsule and sphere", capsule(Axis::Y, 2), sphere(0.5f), 1.0f},
        {"capsule and capsule", capsule(Axis::Y, 2), capsule(Axis::Z, 3), 1.0f},
        {"box and capsule along x", box({2, 2, 2}), capsule(Axis::X, 3), 2.5f},
        {"box and box", box({2, 2, 2}), box({1, 1, 1}), 1.5f},
        {"box and turned box", box({2, 2, 2}), box({1, 1, 1}, 45), 1 + root_half},
    };
    for (const ShapePairCase& c : cases) {
        World local;
        GameObject& z = local.create("zone");
        c.zone(z);
        z.get_component<Collider>()->is_trigger = true;
        int enters = 0;
        auto& log = z.add_component<fftest::ContactLog>();
        log.on_enter = [&enters](Collider&) { ++enters; };
        GameObject& m = local.create("mover");
        m.add_component<Rigidbody>().is_kinematic = true;
        c.mover(m);
        m.transform().set_position({c.touch + 0.005f, 0, 0});
        local.run_frames(1, kStep);
        EXPECT_EQ(enters, 0) << c.name << ": 5 mm apart";
        m.transform().set_position({c.touch - 0.005f, 0, 0});
        local.run_frames(1, kStep);
        EXPECT_EQ(enters, 1) << c.name << ": 5 mm into each other";
    }
}
