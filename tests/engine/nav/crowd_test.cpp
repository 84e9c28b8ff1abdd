// Many agents: avoidance, the crowd growing, time scale, agents coming and going.

#include "nav_fixture.h"

#include "engine/core/transform.h"

#include <vector>

using namespace ff;
using namespace ff::test;

namespace {
// For failure messages: where the units that have not arrived are, and how.
std::string not_arrived(const std::vector<Walker*>& units) {
    std::string out;
    auto xz = [](glm::vec3 v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.z) + ")"; };
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i]->arrived()) continue;
        const NavMeshAgent& a = *units[i]->get_component<NavMeshAgent>();
        out += "unit " + std::to_string(i) + " at " + xz(units[i]->transform().position()) + " for " +
               xz(units[i]->target) + ": remaining " + std::to_string(a.remaining_distance()) +
               ", velocity " + xz(a.velocity()) + "\n";
    }
    return out;
}
}  // namespace

// Two groups of 25 units meet head-on and pass through each other to 25
// formation slots each on the far side; all fifty end up on their slots
// without overlapping.
TEST_F(NavTest, CrowdOfFiftyReachesFiftySlotsWithoutOverlap) {
    ground({60, 60});
    ASSERT_TRUE(nav().build());
    std::vector<Walker*> units;
    for (int side = 0; side < 2; ++side) {
        const float dir = side == 0 ? 1.0f : -1.0f;  // group 0 walks along +z, group 1 along -z
        for (int i = 0; i < 25; ++i) {
            const int col = i % 5, row = i / 5;  // row 4 leads the group and takes the far row
            // Slots 2.5 apart leave room for a unit (1 wide) between two standing ones.
            const float x = -5.0f + col * 2.5f + (side == 0 ? -1.25f : 1.25f);
            const glm::vec3 start{x, 0, dir * (-22.0f + row * 2.5f)};
            const glm::vec3 slot{x, 0, dir * (8.0f + row * 2.5f)};
            units.push_back(&walker(start, slot, "Soldier"));
        }
    }
    ASSERT_TRUE(run_until(
        [&] {
            for (Walker* u : units)
                if (!u->arrived()) return false;
            return true;
        },
        60 * 40))
        << not_arrived(units);
    w.run_frames(120);

    const float radius = units[0]->get_component<NavMeshAgent>()->radius;
    for (size_t i = 0; i < units.size(); ++i) {
        const glm::vec3 p = units[i]->transform().position();
        EXPECT_LT(flat_distance(p, units[i]->target), 0.5f) << "unit " << i;
        for (size_t j = i + 1; j < units.size(); ++j)
            EXPECT_GE(flat_distance(p, units[j]->transform().position()), 2 * radius * 0.8f)
                << i << " and " << j;
    }
}

// The crowd starts small and grows; agents already walking keep walking.
TEST_F(NavTest, AgentsBeyondTheFirstCrowdCapacityJoinAndEveryoneArrives) {
    ground({60, 60});
    nav().settings.crowd_capacity = 4;
    ASSERT_TRUE(nav().build());
    EXPECT_EQ(nav().crowd_capacity(), 4);
    std::vector<Walker*> units;
    for (int i = 0; i < 4; ++i) units.push_back(&walker({-20, 0, -9.0f + 6 * i}, {20, 0, -9.0f + 6 * i}));
    w.run_frames(30);
    const glm::vec3 before = units[0]->get_component<NavMeshAgent>()->velocity();
    for (int i = 0; i < 9; ++i) units.push_back(&walker({-10 + 2.5f * i, 0, 15}, {-10 + 2.5f * i, 0, -15}));
    EXPECT_EQ(nav().agent_count(), 13);
    EXPECT_GE(nav().crowd_capacity(), 13);
    for (Walker* u : units) EXPECT_TRUE(u->get_component<NavMeshAgent>()->is_on_nav_mesh());
    w.step(1.0f / 60);
    // Moving on without a restart: the speed did not drop back to nothing.
    EXPECT_GT(glm::length(units[0]->get_component<NavMeshAgent>()->velocity()), glm::length(before) * 0.8f);
    ASSERT_TRUE(run_until(
        [&] {
            for (Walker* u : units)
                if (!u->arrived()) return false;
            return true;
        },
        60 * 30))
        << not_arrived(units);
}

TEST_F(NavTest, TimeScaleZeroHoldsAgentsStill) {
    ground();
    ASSERT_TRUE(nav().build());
    Walker& u = walker({-10, 0, 0}, {10, 0, 0});
    w.run_frames(40);
    const glm::vec3 held = u.transform().position();
    w.time.time_scale = 0;
    w.run_frames(120);
    EXPECT_EQ(u.transform().position(), held);
    EXPECT_FALSE(u.arrived());
    w.time.time_scale = 1;
    ASSERT_TRUE(run_until([&] { return u.arrived(); }, 900));
}

TEST_F(NavTest, DestroyedOrDeactivatedAgentsLeaveTheCrowd) {
    ground();
    ASSERT_TRUE(nav().build());
    Walker& goner = walker({-10, 0, 0}, {10, 0, 0}, "Goner");
    Walker& stayer = walker({-10, 0, 3}, {10, 0, 3}, "Stayer");
    w.run_frames(20);
    EXPECT_EQ(nav().agent_count(), 2);

    w.destroy(goner.game_object());
    w.step(1.0f / 60);
    EXPECT_EQ(nav().agent_count(), 1);

    GameObject& s = stayer.game_object();
    s.set_active(false);
    EXPECT_EQ(nav().agent_count(), 0);
    const glm::vec3 parked = s.transform().position();
    w.run_frames(30);
    EXPECT_EQ(s.transform().position(), parked);

    s.set_active(true);  // back where it was, bound for its target again by its walker
    EXPECT_EQ(nav().agent_count(), 1);
    EXPECT_TRUE(stayer.get_component<NavMeshAgent>()->is_on_nav_mesh());
    ASSERT_TRUE(run_until([&] { return stayer.arrived(); }, 900));

    // Freed slots are used again by newcomers.
    for (int i = 0; i < 3; ++i) walker({0, 0, -5.0f - 2 * i}, {5, 0, -5.0f - 2 * i});
    EXPECT_EQ(nav().agent_count(), 4);
}

// Standing units apart from everyone are left out of crowd steps; walkers
// passing between them, and one sent off from among them, move exactly as
// when every unit takes part in every step. A unit joining while others are
// parked gets a slot of its own; one joining on top of a parked one pushes
// it aside as it would have.
TEST_F(NavTest, ParkingStandingUnitsChangesNoMove) {
    auto run = [](bool parking, int* most_parked) {
        World world;
        world.create("Ground").add_component<NavWalkable>().size = {50, 0, 50};
        NavMeshWorld& nav = world.system<NavMeshWorld>();
        nav.parking = parking;
        EXPECT_TRUE(nav.build());
        std::vector<NavMeshAgent*> units;
        auto unit = [&](glm::vec3 at) {
            GameObject& u = world.create("Unit");
            u.transform().set_position(at);
            units.push_back(&u.add_component<NavMeshAgent>());
            return units.back();
        };
        for (int i = 0; i < 10; ++i)
            unit({-18.0f + 4.0f * static_cast<float>(i), 0, 0});  // a row of standing units
        unit({18, 0, 18})->radius = 1.1f;                         // a tank on its own
        std::vector<glm::vec3> track;
        *most_parked = 0;
        for (int frame = 0; frame < 900; ++frame) {
            if (frame == 60) unit({-20, 0, -15})->set_destination({20, 0, 15});  // walks through the row
            if (frame == 60) unit({15, 0, -18})->set_destination({-15, 0, 18});
            if (frame == 200) units[4]->set_destination({2, 0, 20});  // a standing unit sent off
            if (frame == 300) unit({0, 0, -20});                      // joins while others are parked
            if (frame >= 300) units[13]->set_destination({-1, 0, 10});
            if (frame == 400) unit({6.3f, 0, 0.2f});  // joins on top of a parked one
            // A small unit stops within the tank's neighbour range but beyond
            // its own; then the tank sets off.
            if (frame == 450) unit({18, 0, -5})->set_destination({18, 0, 11.5f});
            if (frame == 700) units[10]->set_destination({8, 0, 18});
            world.step(1.0f / 60);
            *most_parked = std::max(*most_parked, nav.parked_count());
            for (const NavMeshAgent* a : units) track.push_back(a->transform().position());
        }
        for (const NavMeshAgent* a : units) EXPECT_TRUE(a->is_on_nav_mesh());
        return track;
    };
    int parked = 0, never = 0;
    const std::vector<glm::vec3> with = run(true, &parked);
    const std::vector<glm::vec3> without = run(false, &never);
    EXPECT_GE(parked, 8);
    EXPECT_EQ(never, 0);
    ASSERT_EQ(with.size(), without.size());
    for (size_t i = 0; i < with.size(); ++i)
        ASSERT_LT(glm::distance(with[i], without[i]), 1e-5f) << "sample " << i;
}
