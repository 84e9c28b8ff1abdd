// One crowd update of N agents walking across a battlefield with obstacles.
//
//   build-nav/bench/nav/bench_nav
//
// BM_CrowdUpdate: the navigation step alone (crowd update, arrival checks,
// transforms written). BM_UnitsFrame: what the units' frame adds on top: every
// agent is sent to its destination again and asked its remaining distance,
// as the game's soldiers do each frame.

#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/nav/nav_walkable.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace ff;

struct Field {
    World world;
    NavMeshWorld& nav = world.system<NavMeshWorld>();
    std::vector<NavMeshAgent*> agents;
    std::vector<glm::vec3> goals;
    std::mt19937 rng{7};

    explicit Field(int count) {
        world.create("Ground").add_component<NavWalkable>().size = {60, 0, 120};
        for (int i = 0; i < 6; ++i) {  // a few walls and rocks to walk around
            GameObject& o = world.create("Rock");
            o.transform().set_position({i % 2 ? 10.0f : -10.0f, 0.5f, -45.0f + i * 18});
            o.add_component<NavObstacle>().size = {8, 1, 2};
        }
        nav.build();
        std::uniform_real_distribution<float> x(-25, 25), z(-55, 55);
        for (int i = 0; i < count; ++i) {
            GameObject& u = world.create("Unit");
            u.transform().set_position({x(rng), 0, z(rng)});
            agents.push_back(&u.add_component<NavMeshAgent>());
            goals.push_back({x(rng), 0, z(rng)});
            agents.back()->set_destination(goals.back());
        }
        for (int i = 0; i < 60; ++i) step();  // paths found, everyone under way
    }
    // A unit that has arrived gets a new goal, so the crowd stays busy.
    void retarget() {
        std::uniform_real_distribution<float> x(-25, 25), z(-55, 55);
        for (size_t i = 0; i < agents.size(); ++i)
            if (!agents[i]->has_path()) agents[i]->set_destination(goals[i] = {x(rng), 0, z(rng)});
    }
    void step() {
        retarget();
        nav.navigation_step(1.0f / 60);
    }
};

void BM_CrowdUpdate(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)));
    for (auto _ : state) f.step();
    int walking = 0;
    for (NavMeshAgent* a : f.agents) walking += a->has_path();
    state.counters["walking"] = walking;
    state.counters["polygons"] = f.nav.polygon_count();
}
BENCHMARK(BM_CrowdUpdate)->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_UnitsFrame(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)));
    float sink = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < f.agents.size(); ++i) {
            f.agents[i]->set_destination(f.goals[i]);
            sink += f.agents[i]->remaining_distance();
        }
        f.step();
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_UnitsFrame)->Arg(150)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
