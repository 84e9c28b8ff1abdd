// One agent on open ground: arrival, standing still, off-mesh destinations,
// rotation, moves by others, stopping.

#include "nav_fixture.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"

#include <random>

using namespace ff;
using namespace ff::test;

// Hello world: a unit sent 20 m along +x walks there at its speed, shows the
// game's arrival test (remaining < 0.2 while still moving), then stops dead.
TEST_F(NavTest, SentAgentArrivesWhileMovingThenStops) {
    ground();
    ASSERT_TRUE(nav().build());
    Walker& u = walker({-10, 0, 0}, {10, 0, 0});
    NavMeshAgent& a = *u.get_component<NavMeshAgent>();

    ASSERT_TRUE(run_until([&] { return u.arrived(); }, 900));
    EXPECT_GT(glm::length(u.velocity_at_arrival), 0.0f);
    EXPECT_GE(u.arrived_frame, int64_t(20 / a.speed * 60) - 5);  // no faster than its speed allows
    EXPECT_GT(a.velocity().x, 0.0f);                             // it was heading along +x

    w.run_frames(60);
    EXPECT_EQ(a.velocity(), glm::vec3(0));
    EXPECT_FALSE(a.has_path());
    const glm::vec3 p = u.transform().position();
    EXPECT_LT(flat_distance(p, {10, 0, 0}), 0.2f);
    EXPECT_NEAR(p.y, 0.0f, 0.01f);                        // on the ground's top face
    EXPECT_NEAR(u.transform().forward().x, 1.0f, 0.01f);  // turned to face its way
    EXPECT_LT(a.remaining_distance(), 0.2f);
}

// The game's edge case: a unit already on its destination never moves, so it
// never counts as arrived although its remaining distance is below 0.2.
TEST_F(NavTest, AgentStandingOnItsDestinationHasZeroVelocity) {
    ground();
    ASSERT_TRUE(nav().build());
    Walker& u = walker({3, 0, 3}, {3, 0, 3});
    NavMeshAgent& a = *u.get_component<NavMeshAgent>();
    for (int i = 0; i < 120; ++i) {
        w.step(1.0f / 60);
        ASSERT_EQ(a.velocity(), glm::vec3(0)) << "frame " << i;
    }
    EXPECT_LT(a.remaining_distance(), 0.2f);
    EXPECT_FALSE(u.arrived());
    EXPECT_EQ(u.transform().position(), glm::vec3(3, 0, 3));
}

// Remaining distance before, during and after a walk.
TEST_F(NavTest, RemainingDistanceIsZeroWithoutDestinationAndStraightUntilThePathIsFound) {
    ground();
    ASSERT_TRUE(nav().build());
    NavMeshAgent& a = agent({0, 0, 0});
    EXPECT_EQ(a.remaining_distance(), 0.0f);
    EXPECT_FALSE(a.has_path());
    ASSERT_TRUE(a.set_destination({0, 0, 8}));
    EXPECT_NEAR(a.remaining_distance(), 8.0f, 0.01f);  // no path yet: the straight distance
    EXPECT_TRUE(a.has_path());
    w.step(1.0f / 60);
    EXPECT_NEAR(a.remaining_distance(), 8.0f, 0.1f);
    EXPECT_GT(a.velocity().z, 0.0f);
    a.reset_path();
    EXPECT_EQ(a.remaining_distance(), 0.0f);
    w.run_frames(30);
    EXPECT_EQ(a.velocity(), glm::vec3(0));  // braked to a stop
}

// A destination off the mesh leads to the nearest point on it.
TEST_F(NavTest, DestinationOffTheMeshGoesToTheNearestPointOnIt) {
    ground({20, 20});
    ASSERT_TRUE(nav().build());
    // The mesh ends the agent radius, plus up to two cells, inside the ground's edge.
    const float margin = nav().settings.agent_radius + nav().settings.cell_size;
    const float edge = 10 - margin;
    struct Case {
        glm::vec3 asked, expected;
    };
    for (const Case& c : {Case{{50, 0, 0}, {edge, 0, 0}}, Case{{0, 0, -40}, {0, 0, -edge}},
                          Case{{3, 25, 2}, {3, 0, 2}}, Case{{30, -5, 30}, {edge, 0, edge}}}) {
        glm::vec3 on;
        ASSERT_TRUE(nav().nearest_point(c.asked, on));
        EXPECT_NEAR(on.x, c.expected.x, 0.21f) << c.asked.x << "," << c.asked.y << "," << c.asked.z;
        EXPECT_NEAR(on.y, c.expected.y, 0.05f);
        EXPECT_NEAR(on.z, c.expected.z, 0.21f);
    }
    Walker& u = walker({0, 0, 0}, {50, 0, 0});
    ASSERT_TRUE(run_until([&] { return u.arrived(); }, 600));
    w.run_frames(30);
    const glm::vec3 dest = u.get_component<NavMeshAgent>()->destination();
    EXPECT_NEAR(dest.x, edge, 0.21f);
    EXPECT_LT(flat_distance(u.transform().position(), dest), 0.1f);
}

// Ground in two parts with a gap: a unit sent across goes as near as it can.
TEST_F(NavTest, UnreachableDestinationLeadsToTheNearestReachablePoint) {
    ground({8, 8}, {-6, 0, 0});  // x in -10..-2
    ground({8, 8}, {6, 0, 0});   // x in 2..10
    ASSERT_TRUE(nav().build());
    Walker& u = walker({-8, 0, 0}, {6, 0, 0});
    NavMeshAgent& a = *u.get_component<NavMeshAgent>();
    ASSERT_TRUE(run_until([&] { return u.arrived(); }, 600));
    w.run_frames(30);
    EXPECT_EQ(a.velocity(), glm::vec3(0));
    EXPECT_GT(u.transform().position().x, -2.0f - nav().settings.agent_radius - 0.5f);  // at the gap
    EXPECT_LT(u.transform().position().x, -2.0f);
    EXPECT_LT(flat_distance(a.destination(), u.transform().position()), 0.1f);  // the new destination
    EXPECT_FALSE(a.has_path());
}

TEST_F(NavTest, WithoutANavMeshAgentsStayPutAndRefuseDestinations) {
    log::Memory lines;
    NavMeshAgent& a = agent({1, 0, 1});
    EXPECT_FALSE(a.set_destination({5, 0, 5}));
    EXPECT_FALSE(a.is_on_nav_mesh());
    EXPECT_FALSE(nav().build());  // nothing walkable
    EXPECT_TRUE(lines.contains("no walkable ground"));
    w.run_frames(10);
    EXPECT_EQ(a.transform().position(), glm::vec3(1, 0, 1));

    ground();  // ground made later: the next build takes the agent in
    ASSERT_TRUE(nav().build());
    EXPECT_TRUE(a.is_on_nav_mesh());
    EXPECT_TRUE(a.set_destination({5, 0, 5}));
}

TEST_F(NavTest, AgentFollowsTheGroundHeight) {
    ground({20, 20}, {0, 2.3f, 0});
    ASSERT_TRUE(nav().build());
    Walker& u = walker({-5, 0, 0}, {5, 0, 0});  // placed and sent at y 0: both land on the top face
    EXPECT_NEAR(u.transform().position().y, 2.3f, 0.01f);
    ASSERT_TRUE(run_until([&] { return u.arrived(); }, 600));
    EXPECT_NEAR(u.transform().position().y, 2.3f, 0.01f);
}

TEST_F(NavTest, RotationIsLeftAloneWhenUpdateRotationIsOffOrTheAgentStands) {
    ground();
    ASSERT_TRUE(nav().build());
    Walker& u = walker({0, 0, 0}, {8, 0, 8});
    NavMeshAgent& a = *u.get_component<NavMeshAgent>();
    a.update_rotation = false;
    const glm::quat start = quat_from_euler({0, 37, 0});
    u.transform().set_rotation(start);
    ASSERT_TRUE(run_until([&] { return u.arrived(); }, 600));
    EXPECT_EQ(u.transform().rotation(), start);

    // Turning on: it turns towards its way at angular_speed, no faster.
    a.update_rotation = true;
    a.angular_speed = 90;
    u.target = {8, 0, -8};  // now along -z: a yaw of 180
    w.run_frames(30);       // half a second: at most 45 degrees
    const float yaw = u.transform().euler_angles().y;
    EXPECT_GT(yaw, 37.0f + 20);
    EXPECT_LE(yaw, 37.0f + 45.5f);
    ASSERT_TRUE(run_until([&] { return a.velocity() == glm::vec3(0) && !a.has_path(); }, 900));

    // Standing: a rotation set by a behaviour holds.
    u.transform().set_rotation(quat_from_euler({0, -90, 0}));
    const glm::quat set = u.transform().rotation();
    w.run_frames(20);
    EXPECT_EQ(u.transform().rotation(), set);
}

// A behaviour that moves the object moves the agent: it carries on from there.
TEST_F(NavTest, MovingTheTransformWarpsTheAgentWhichWalksOn) {
    ground();
    ASSERT_TRUE(nav().build());
    Walker& u = walker({-10, 0, 0}, {10, 0, 0});
    NavMeshAgent& a = *u.get_component<NavMeshAgent>();
    w.run_frames(30);
    u.transform().set_position({0, 0, -12});
    w.step(1.0f / 60);
    EXPECT_LT(flat_distance(u.transform().position(), {0, 0, -12}), 0.2f);
    EXPECT_GT(a.remaining_distance(), 15.0f);  // from the new place: about 15.6
    ASSERT_TRUE(run_until([&] { return u.arrived(); }, 900));

    // warp() does the same at once.
    ASSERT_TRUE(a.warp({-4, 0, 4}));
    EXPECT_EQ(u.transform().position(), glm::vec3(-4, 0, 4));
    EXPECT_EQ(a.velocity(), glm::vec3(0));
    w.run_frames(5);
    EXPECT_TRUE(a.has_path());  // still bound for (10, 0, 0)

    // So does moving a parent, also of a unit standing still, whose place
    // the navigation otherwise takes as known; it then stands where it was put.
    GameObject& squad = w.create("Squad");
    NavMeshAgent& s = agent({5, 0, 5});
    s.transform().set_parent(&squad.transform());
    w.run_frames(30);
    EXPECT_GE(nav().parked_count(), 1);
    squad.transform().set_position({0, 0, -3});
    w.step(1.0f / 60);
    EXPECT_LT(flat_distance(s.destination(), {5, 0, 2}), 1e-3f);  // the crowd has it there
    w.run_frames(30);
    EXPECT_LT(flat_distance(s.transform().position(), {5, 0, 2}), 1e-3f);
    EXPECT_EQ(s.velocity(), glm::vec3(0));
}

TEST_F(NavTest, StoppingDistanceAndIsStopped) {
    ground();
    ASSERT_TRUE(nav().build());
    NavMeshAgent& a = agent({-10, 0, 0});
    a.stopping_distance = 4;
    ASSERT_TRUE(a.set_destination({10, 0, 0}));
    ASSERT_TRUE(run_until([&] { return !a.has_path(); }, 900));
    w.run_frames(30);
    EXPECT_EQ(a.velocity(), glm::vec3(0));
    const float short_by = 10 - a.transform().position().x;
    EXPECT_GE(short_by, 3.7f);
    EXPECT_LE(short_by, 4.05f);

    // Already within the stopping distance of a new destination: no move.
    ASSERT_TRUE(a.set_destination(a.transform().position() + glm::vec3(0, 0, 3)));
    w.run_frames(10);
    EXPECT_EQ(a.velocity(), glm::vec3(0));

    // is_stopped brakes and holds, keeping the destination.
    a.stopping_distance = 0;
    ASSERT_TRUE(a.set_destination({6, 0, -10}));
    w.run_frames(30);
    a.is_stopped = true;
    w.run_frames(60);
    EXPECT_EQ(a.velocity(), glm::vec3(0));
    const glm::vec3 held = a.transform().position();
    w.run_frames(30);
    EXPECT_EQ(a.transform().position(), held);
    EXPECT_TRUE(a.has_path());
    a.is_stopped = false;
    ASSERT_TRUE(run_until([&] { return !a.has_path(); }, 900));
    EXPECT_LT(flat_distance(a.transform().position(), {6, 0, -10}), 0.2f);
}

// The tank's frame in a fight: sent to its parking point, then, later in the
// same update, to the enemy with a stopping distance drawn anew each frame.
// The last request of the frame wins and the path is kept from frame to frame.
TEST_F(NavTest, LastRequestOfTheFrameWinsAndAChangingStoppingDistanceSettles) {
    struct Tank : Behaviour {
        glm::vec3 parking{-10, 0, 4}, enemy{10, 0, 10};
        std::mt19937 rng{3};
        void update() override {
            NavMeshAgent* a = get_component<NavMeshAgent>();
            a->set_destination(parking);
            a->set_destination(enemy);
            a->stopping_distance = std::uniform_real_distribution<float>(4, 6)(rng);
        }
    };
    ground();
    ASSERT_TRUE(nav().build());
    NavMeshAgent& a = agent({-10, 0, 10});
    Tank& t = a.game_object().add_component<Tank>();
    w.run_frames(2);
    EXPECT_NEAR(a.remaining_distance(), 20.0f, 0.2f);  // bound for the enemy, not the parking point
    EXPECT_GT(a.velocity().x, 0.0f);
    w.run_frames(60 * 10);
    const float short_by = flat_distance(a.transform().position(), t.enemy);
    EXPECT_GE(short_by, 4.0f - 0.1f);
    EXPECT_LE(short_by, 6.0f + 0.1f);
    EXPECT_EQ(a.velocity(), glm::vec3(0));
}
