// Parking standing agents changes no move: each case runs with parking on and
// off, and every unit's place and velocity must be the same in every frame.
// Passing still units on their clearance changes no parking decision: each
// case runs with clearances and with every unit measured every step.
// Counting as pushed only units a walker can reach this step holds more units
// still and changes no move.

#include "nav_fixture.h"

#include "engine/core/transform.h"

#include <cctype>
#include <functional>
#include <string>
#include <vector>

using namespace ff;
using namespace ff::test;

namespace {

// One scene: `setup` makes the units, `frame` acts before each step (frame
// number, the units so far); units made later are added to the list.
struct ParkingCase {
    const char* name;
    std::function<void(World&, std::vector<NavMeshAgent*>&)> setup;
    std::function<void(World&, std::vector<NavMeshAgent*>&, int)> frame;
    int frames;
    int least_parked;      // the run with parking has this many parked at some frame
    int least_frozen = 0;  // and this many held still (in the crowd, not stepped)
};

NavMeshAgent& unit(World& w, std::vector<NavMeshAgent*>& units, glm::vec3 at) {
    GameObject& u = w.create("Unit");
    u.transform().set_position(at);
    units.push_back(&u.add_component<NavMeshAgent>());
    return *units.back();
}

float flat(glm::vec3 a, glm::vec3 b) { return flat_distance(a, b); }

struct Track {
    std::vector<glm::vec3> places, velocities;
    std::vector<int> parked, frozen;  // by frame
    int most_parked = 0, most_frozen = 0, most_cleared = 0;
};

Track run(const ParkingCase& c, bool parking, bool clearances = true, bool strides = true) {
    World w;
    w.create("Ground").add_component<NavWalkable>().size = {60, 0, 60};
    NavMeshWorld& nav = w.system<NavMeshWorld>();
    nav.parking = parking;
    nav.parking_clearances = clearances;
    nav.parking_strides = strides;
    EXPECT_TRUE(nav.build());
    std::vector<NavMeshAgent*> units;
    c.setup(w, units);
    Track t;
    for (int f = 0; f < c.frames; ++f) {
        c.frame(w, units, f);
        w.step(1.0f / 60);
        t.most_parked = std::max(t.most_parked, nav.parked_count());
        t.most_frozen = std::max(t.most_frozen, nav.frozen_count());
        t.most_cleared = std::max(t.most_cleared, nav.cleared_count());
        t.parked.push_back(nav.parked_count());
        t.frozen.push_back(nav.frozen_count());
        for (const NavMeshAgent* a : units) {
            t.places.push_back(a->transform().position());
            t.velocities.push_back(a->velocity());
        }
    }
    return t;
}

// A row of standing units along z = 0, 3 m apart.
void row(World& w, std::vector<NavMeshAgent*>& units, int count) {
    for (int i = 0; i < count; ++i) unit(w, units, {-12.0f + 3.0f * static_cast<float>(i), 0, 0});
}

// Two walkers side by side, close enough to bump, pass a row of standing
// units within a metre of touching them; one more cuts through the row.
const ParkingCase kPassingClose = {"walkers bumping side by side pass close by a row",
                                   [](World& w, std::vector<NavMeshAgent*>& u) {
                                       row(w, u, 9);
                                       unit(w, u, {-20, 0, 1.7f});
                                       unit(w, u, {-20, 0, 2.6f});
                                       unit(w, u, {20, 0, -1.6f});
                                   },
                                   [](World&, std::vector<NavMeshAgent*>& u, int f) {
                                       if (f == 10) u[9]->set_destination({20, 0, 1.7f});
                                       if (f == 10)
                                           u[10]->set_destination({20, 0, 2.1f});  // closing in on the other
                                       if (f == 40) u[11]->set_destination({-20, 0, -1.6f});
                                       if (f == 200) u[11]->set_destination({1.5f, 0, 8});
                                   },
                                   600,
                                   3,
                                   2};

const ParkingCase kCases[] = {
    kPassingClose,
    {"walkers pass the row just beyond and just within a neighbour range",
     [](World& w, std::vector<NavMeshAgent*>& u) {
         row(w, u, 9);
         unit(w, u, {-20, 0, 4.05f});
         unit(w, u, {20, 0, -3.9f});
     },
     [](World&, std::vector<NavMeshAgent*>& u, int f) {
         if (f == 30) u[9]->set_destination({20, 0, 4.05f});
         if (f == 30) u[10]->set_destination({-20, 0, -3.9f});
         if (f == 100) u[4]->set_destination({0, 0, 10});  // sets off while held still beside a walker
     },
     500, 5, 2},
    {"one standing beside a parked unit sets off as a walker leaves its range",
     [](World& w, std::vector<NavMeshAgent*>& u) {
         unit(w, u, {-3, 0, 0});  // parks
         unit(w, u, {0, 0, 0});   // stays in the step while the walker is near
         unit(w, u, {1.5f, 0, 0.5f});
     },
     [](World&, std::vector<NavMeshAgent*>& u, int f) {
         if (f == 20) u[2]->set_destination({20, 0, 0.5f});
         // The first frame the walker is beyond the middle unit's range.
         static bool sent = false;
         if (f == 0) sent = false;
         if (!sent && f > 20 && flat(u[2]->transform().position(), u[1]->transform().position()) > 4.0f) {
             u[1]->set_destination({0, 0, 15});
             sent = true;
         }
     },
     400, 1},
    {"a unit beside parked ones leaves, then one of them sets off",
     [](World& w, std::vector<NavMeshAgent*>& u) {
         unit(w, u, {0, 0, 0});
         unit(w, u, {2.5f, 0, 0});
         unit(w, u, {-2.5f, 0, 2});
     },
     [](World&, std::vector<NavMeshAgent*>& u, int f) {
         if (f == 60) u[1]->set_enabled(false);
         if (f == 61) u[0]->set_destination({0, 0, 15});
         if (f == 200) u[1]->set_enabled(true);  // joins again where it stood
         if (f == 260) u[2]->set_destination({-2.5f, 0, -15});
     },
     400, 2},
    {"a walker leaves a lone unit's range, which sets off later",
     [](World& w, std::vector<NavMeshAgent*>& u) {
         unit(w, u, {0, 0, 0});
         unit(w, u, {1.5f, 0, 0});
     },
     [](World&, std::vector<NavMeshAgent*>& u, int f) {
         if (f == 10) u[1]->set_destination({20, 0, 0});
         if (f == 200) u[0]->set_destination({0, 0, 15});
     },
     300, 1},
    {"the only neighbour of a parked unit leaves before it sets off",
     [](World& w, std::vector<NavMeshAgent*>& u) {
         unit(w, u, {0, 0, 0});
         unit(w, u, {2.5f, 0, 0});
     },
     [](World&, std::vector<NavMeshAgent*>& u, int f) {
         if (f == 60) u[1]->set_enabled(false);
         if (f == 120) u[0]->set_destination({0, 0, 15});
     },
     250, 2},
    {"a walker pushes a unit into a parked one's range",
     [](World& w, std::vector<NavMeshAgent*>& u) {
         unit(w, u, {0, 0, 0});
         unit(w, u, {4.1f, 0, 0});
         unit(w, u, {12, 0, 0});
     },
     [](World&, std::vector<NavMeshAgent*>& u, int f) {
         if (f == 10) u[2]->set_destination({4.8f, 0, 0});
         if (f == 300) u[0]->set_destination({0, 0, 15});
     },
     400, 1},
    {"a parked unit grows until its range takes in another",
     [](World& w, std::vector<NavMeshAgent*>& u) {
         unit(w, u, {0, 0, 0});
         unit(w, u, {5, 0, 0});
     },
     [](World&, std::vector<NavMeshAgent*>& u, int f) {
         if (f == 60) u[0]->radius = 0.7f;
         if (f == 120) u[0]->set_destination({0, 0, 15});
     },
     250, 2},
    {"a walker shoves a standing unit into others",
     [](World& w, std::vector<NavMeshAgent*>& u) {
         row(w, u, 5);
         unit(w, u, {-6, 0, 8});
     },
     [](World&, std::vector<NavMeshAgent*>& u, int f) {
         // Onto the unit at x = -6 (on its last metre a walker steers
         // straight), then through the row between two units.
         if (f >= 30 && f < 200) u[5]->set_destination({-6, 0, 0});
         if (f >= 200) u[5]->set_destination({-1.5f, 0, -8});
     },
     400, 2},
    {"a parked unit's stopping distance shrinks, so it walks on to its destination",
     [](World& w, std::vector<NavMeshAgent*>& u) {
         unit(w, u, {0, 0, 0}).stopping_distance = 1.0f;
         unit(w, u, {6, 0, 0});
     },
     [](World&, std::vector<NavMeshAgent*>& u, int f) {
         if (f == 0) u[0]->set_destination({0, 0, 4});
         if (f == 150) u[0]->stopping_distance = 0;  // parked 1 m short by then
     },
     300, 2},
    {"units held still beside a walker: one is warped onto, one grows over its neighbours",
     [](World& w, std::vector<NavMeshAgent*>& u) {
         row(w, u, 6);
         unit(w, u, {-20, 0, 3.5f});  // within their neighbour range, beyond the grown one's touch
         unit(w, u, {10, 0, 10});
     },
     [](World&, std::vector<NavMeshAgent*>& u, int f) {
         if (f == 10) u[6]->set_destination({20, 0, 3.5f});
         const float x = u[6]->transform().position().x;
         static bool warped = false, grown = false;
         if (f == 0) warped = grown = false;
         if (!warped && x > -10) u[7]->warp(u[1]->transform().position()), warped = true;
         if (!grown && x > -4) u[3]->radius = 2.55f, grown = true;
     },
     400, 1, 2},
    {"a standing unit grows and overlaps its neighbour",
     [](World& w, std::vector<NavMeshAgent*>& u) {
         row(w, u, 4);
         unit(w, u, {10, 0, 10});
     },
     [](World&, std::vector<NavMeshAgent*>& u, int f) {
         if (f == 60) u[1]->radius = 1.8f;
         if (f == 120) u[4]->set_destination({-10, 0, 1});
     },
     400, 3},
};

class ParkingTest : public NavTest, public ::testing::WithParamInterface<ParkingCase> {};

TEST_P(ParkingTest, EveryUnitMovesAsWithoutParking) {
    const ParkingCase& c = GetParam();
    const Track with = run(c, true);
    const Track without = run(c, false);
    EXPECT_GE(with.most_parked, c.least_parked);
    EXPECT_GE(with.most_frozen, c.least_frozen);
    EXPECT_EQ(without.most_parked + without.most_frozen, 0);
    ASSERT_EQ(with.places.size(), without.places.size());
    for (size_t i = 0; i < with.places.size(); ++i) {
        ASSERT_EQ(with.places[i], without.places[i]) << "sample " << i;
        ASSERT_EQ(with.velocities[i], without.velocities[i]) << "sample " << i;
    }
}

TEST_P(ParkingTest, ClearancesDecideAsMeasuringEveryStep) {
    const ParkingCase& c = GetParam();
    const Track cleared = run(c, true, true);
    const Track measured = run(c, true, false);
    EXPECT_GT(cleared.most_cleared, 0);
    EXPECT_EQ(measured.most_cleared, 0);
    EXPECT_EQ(cleared.parked, measured.parked);
    EXPECT_EQ(cleared.frozen, measured.frozen);
    ASSERT_EQ(cleared.places, measured.places);
}

TEST_F(NavTest, ParkingHoldsStillWhomNoWalkerCanReachThisStep) {
    const Track strides = run(kPassingClose, true, true, true);
    const Track step_reach = run(kPassingClose, true, true, false);
    int held = 0, held_before = 0;
    for (const int n : strides.frozen) held += n;
    for (const int n : step_reach.frozen) held_before += n;
    EXPECT_GT(held, held_before);
    ASSERT_EQ(strides.places, step_reach.places);
    ASSERT_EQ(strides.velocities, step_reach.velocities);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParkingTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        else if (!name.empty() && name.back() != '_') name += '_';
    return name;
});

}  // namespace
