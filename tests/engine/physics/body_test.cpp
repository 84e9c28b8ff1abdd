// Solid contacts and rigid bodies: collision enter, the push of dynamic
// bodies, and what bodies write back to their transforms.

#include "contact_log.h"

#include <gtest/gtest.h>

using namespace ff;
using fftest::PhysicsTest;

TEST_F(PhysicsTest, SolidContactSendsOneCollisionEnterAndStopsTheBody) {
    // A ball at 5 m/s against a wall whose face is at x = 0: one collision
    // enter on each side, however long it rests there; the ball is held at
    // the face. The contact details face each receiver.
    GameObject& wl = wall("wall", {1, 0, 0}, {2, 4, 4});
    GameObject& b = ball("ball", {-2, 0, 0}, {5, 0, 0});
    frames(60);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"hit wall<-ball", "hit ball<-wall"}));
    EXPECT_NEAR(b.transform().position().x, -0.5f, 0.02f);
    EXPECT_NEAR(b.get_component<Rigidbody>()->velocity.x, 0.0f, 1e-3f);

    const Collision& at_ball = log_of(b).collisions.at(0);
    EXPECT_EQ(at_ball.collider, wl.get_component<BoxCollider>());
    EXPECT_EQ(at_ball.rigidbody, nullptr);
    ASSERT_GE(at_ball.contact_count, 1);
    EXPECT_NEAR(at_ball.contacts()[0].normal.x, -1.0f, 1e-3f);  // from the wall towards the ball
    EXPECT_NEAR(at_ball.contacts()[0].point.x, 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(at_ball.relative_velocity.x, 5.0f);
    const Collision& at_wall = log_of(wl).collisions.at(0);
    EXPECT_EQ(at_wall.collider, b.get_component<SphereCollider>());
    EXPECT_EQ(at_wall.rigidbody, b.get_component<Rigidbody>());
    EXPECT_NEAR(at_wall.contacts()[0].normal.x, 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(at_wall.relative_velocity.x, -5.0f);

    // Backing off and coming again is a new contact.
    b.get_component<Rigidbody>()->velocity = {-5, 0, 0};
    frames(5);
    b.get_component<Rigidbody>()->velocity = {5, 0, 0};
    frames(10);
    EXPECT_EQ(journal.count("hit ball<-wall"), 2);
}

TEST_F(PhysicsTest, AKinematicBodyIsNotPushedButStillHits) {
    // Moved by its transform into a wall: collision enter, and it goes on
    // where its transform says. A dynamic ball in its way is pushed aside.
    wall("wall", {2, 0, 0}, {1, 4, 4});
    GameObject& k = object("kinematic", {0, 0, 0});
    k.add_component<SphereCollider>();
    k.add_component<Rigidbody>().is_kinematic = true;
    for (int i = 0; i < 20; ++i) {
        k.transform().translate({0.1f, 0, 0});
        frames(1);
    }
    EXPECT_EQ(journal.count("hit kinematic<-wall"), 1);
    EXPECT_NEAR(k.transform().position().x, 2.0f, 1e-4f);
    const Collision& hit = log_of(k).collisions.at(0);
    EXPECT_NEAR(hit.contacts()[0].normal.x, -1.0f, 1e-4f);  // from the wall towards the sphere
    EXPECT_NEAR(hit.relative_velocity.x, 5.0f, 1e-3f);      // 0.1 m per 0.02 s step

    GameObject& pusher = object("pusher", {0, 0, 10});
    pusher.add_component<BoxCollider>();
    pusher.add_component<Rigidbody>().is_kinematic = true;
    GameObject& b = ball("ball", {1.2f, 0, 10}, {0, 0, 0});
    for (int i = 0; i < 20; ++i) {
        pusher.transform().translate({0.05f, 0, 0});
        frames(1);
    }
    EXPECT_EQ(journal.count("hit ball<-pusher"), 1);
    EXPECT_GT(b.transform().position().x, 1.8f);  // kept ahead of the pusher's face (x = 1.5 at the end)
}

TEST_F(PhysicsTest, ATriggerNeverPushes) {
    GameObject& z = zone("zone", {1, 0, 0}, {2, 4, 4});
    z.add_component<Rigidbody>().is_kinematic = true;
    GameObject& b = ball("ball", {-2, 0, 0}, {5, 0, 0});
    frames(50);
    EXPECT_NEAR(b.transform().position().x, 3.0f, 1e-3f);
    EXPECT_EQ(journal.count("hit ball<-zone"), 0);
    EXPECT_EQ(journal.count("enter ball<-zone"), 1);
}

TEST_F(PhysicsTest, ABodyMovesByItsVelocityAndWritesItsTransform) {
    // 6 m/s for 10 steps of 0.02 s: exactly 1.2 m, no gravity by default, and
    // the velocity reads back unchanged. Writing the transform teleports it.
    GameObject& g = object("commander", {0, 1, 0});
    g.add_component<CapsuleCollider>();
    auto& rb = g.add_component<Rigidbody>();
    rb.velocity = {6, 0, 0};
    frames(10);
    EXPECT_NEAR(g.transform().position().x, 1.2f, 1e-4f);
    EXPECT_FLOAT_EQ(g.transform().position().y, 1.0f);
    EXPECT_FLOAT_EQ(rb.velocity.x, 6.0f);

    g.transform().set_position({-5, 1, 0});
    frames(1);
    EXPECT_NEAR(g.transform().position().x, -4.88f, 1e-4f);

    rb.velocity = {0, 0, 0};
    rb.use_gravity = true;
    frames(50);  // one second of free fall: about 4.9 m
    EXPECT_NEAR(g.transform().position().y, 1.0f - 4.9f, 0.15f);
    EXPECT_NEAR(rb.velocity.y, -9.81f, 0.01f);
}

TEST_F(PhysicsTest, FrozenRotationSurvivesAnOffCentreHit) {
    // A box hit off its centre: frozen (the default) it keeps its rotation;
    // free, it turns.
    for (bool freeze : {true, false}) {
        World local;
        GameObject& target = local.create("target");
        target.transform().set_position({0, 0, 10});
        target.add_component<BoxCollider>().size = {1, 1, 4};
        auto& rb = target.add_component<Rigidbody>();
        rb.freeze_rotation = freeze;
        GameObject& hammer = local.create("hammer");
        hammer.transform().set_position({-2, 0, 11.5f});
        hammer.add_component<SphereCollider>();
        hammer.add_component<Rigidbody>().velocity = {8, 0, 0};
        local.run_frames(30, kStep);
        const float turned = glm::angle(target.transform().rotation());
        if (freeze) EXPECT_FLOAT_EQ(turned, 0.0f);
        else EXPECT_GT(turned, 0.05f);
    }
}

TEST_F(PhysicsTest, ChangingABodyAtRunTimeTakesEffectAtTheNextStep) {
    // Kinematic to dynamic and back, and a collider switched off on a body.
    GameObject& g = object("body", {0, 0, 0});
    auto& sphere = g.add_component<SphereCollider>();
    auto& rb = g.add_component<Rigidbody>();
    rb.is_kinematic = true;
    rb.velocity = {5, 0, 0};
    frames(5);
    EXPECT_FLOAT_EQ(g.transform().position().x, 0.0f);  // a kinematic body ignores velocity
    rb.is_kinematic = false;
    frames(5);
    EXPECT_NEAR(g.transform().position().x, 0.5f, 1e-4f);
    sphere.set_enabled(false);  // no shape left: it still moves
    frames(5);
    EXPECT_NEAR(g.transform().position().x, 1.0f, 1e-4f);
    rb.set_enabled(false);
    frames(5);
    EXPECT_NEAR(g.transform().position().x, 1.0f, 1e-4f);
    EXPECT_EQ(physics().body_count(), 0u);
}

TEST_F(PhysicsTest, AColliderMovedUnderABodyBecomesPartOfIt) {
    // The commander (its velocity set every step, as the game does) runs into
    // a coin; the callback puts the coin on the commander's stack (a child
    // object). From then on the coin is part of the commander's body: it never
    // meets the commander again, does not stop it, and moves with it.
    GameObject& commander = object("commander", {-2, 0, 0});
    commander.add_component<CapsuleCollider>();
    auto& rb = commander.add_component<Rigidbody>();
    rb.velocity = {5, 0, 0};
    GameObject& stack = w.create("grisbug", &commander.transform());
    stack.transform().set_local_position({0, 1, 0});
    GameObject& coin = wall("coin", {0, 0, 0}, {0.6f, 0.1f, 0.6f});
    log_of(commander).on_hit = [&](Collision& c) {
        if (c.game_object().name() == "coin") c.game_object().transform().set_parent(&stack.transform());
    };
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            rb.velocity = {5, 0, 0};
            frames(1);
        }
    };
    run(30);
    EXPECT_EQ(journal.count("hit commander<-coin"), 1);
    EXPECT_EQ(coin.get_component<BoxCollider>()->attached_rigidbody(), &rb);
    EXPECT_NEAR(commander.transform().position().x, 0.9f, 0.1f);  // held back one step at most
    const float offset = coin.transform().position().x - commander.transform().position().x;
    run(10);
    EXPECT_NEAR(coin.transform().position().x - commander.transform().position().x, offset, 1e-4f);
    EXPECT_EQ(journal.count("hit commander<-coin"), 1);
}
