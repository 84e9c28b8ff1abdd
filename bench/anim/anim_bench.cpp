// Per-frame cost of the animators of a full battlefield.

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"

#include <benchmark/benchmark.h>

using namespace ff;

namespace {

// A soldier's running clip: body bob and turn, two legs swinging.
std::shared_ptr<AnimatorController> soldier() {
    return AnimatorController::from_json(
        json::parse(R"({"default": "run", "states": {"run": {"loop": true, "tracks": [
      {"path": "Body", "position": [[0, 0, 0, 0], [0.3, 0, 0.1, 0], [0.6, 0, 0, 0]],
                       "rotation": [[0, 0, 0, 0], [0.3, 0, 10, 0], [0.6, 0, 0, 0]]},
      {"path": "Body/LegL", "rotation": [[0, 30, 0, 0], [0.3, -30, 0, 0], [0.6, 30, 0, 0]]},
      {"path": "Body/LegR", "rotation": [[0, -30, 0, 0], [0.3, 30, 0, 0], [0.6, -30, 0, 0]]}]}}})"));
}

// One animation step of `range(0)` running soldiers (4 channels each).
void BM_AnimationStep(benchmark::State& state) {
    World w;
    const auto controller = soldier();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject& root = w.create("Soldier");
        GameObject& body = w.create("Body", &root.transform());
        w.create("LegL", &body.transform());
        w.create("LegR", &body.transform());
        root.add_component<Animator>().controller = controller;
    }
    w.step(1.0f / 60);
    for (auto _ : state) w.step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AnimationStep)->Arg(150);

}  // namespace

BENCHMARK_MAIN();
