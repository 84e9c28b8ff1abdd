// Frame-step cost of many behaviours, instantiate + destroy of a template,
// and a reload of the demo scene.

#include "engine/app/runner.h"
#include "engine/audio/audio_system.h"
#include "engine/data/asset_root.h"
#include "engine/data/reflection.h"
#include "engine/data/scene_file.h"

#include <benchmark/benchmark.h>

using namespace ff;

namespace {

struct Counter : Behaviour {
    int n = 0;
    float speed = 1;
    void update() override { n += 1; }
    static void fields(FieldList<Counter>& f) { f.field("n", &Counter::n).field("speed", &Counter::speed); }
};

void register_once() {
    static bool done = [] {
        register_component<Counter>("Counter");
        return true;
    }();
    (void)done;
}

// One frame with `range(0)` live behaviours; reported per behaviour.
void BM_FrameStepPerBehaviour(benchmark::State& state) {
    World w;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) w.create("b").add_component<Counter>();
    w.step(1.0f / 60);
    for (auto _ : state) w.step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameStepPerBehaviour)->Arg(10000);

// A 20-object template: a root with 19 children, each with a behaviour.
json twenty_objects() {
    json kids = json::array();
    for (int i = 0; i < 19; ++i)
        kids.push_back({{"name", "part" + std::to_string(i)},
                        {"position", {i, 0, 0}},
                        {"components", {{{"type", "Counter"}, {"speed", 2.0}}}}});
    return {{"objects", {{{"name", "unit"}, {"components", {{{"type", "Counter"}}}}, {"children", kids}}}}};
}

void BM_InstantiateDestroy20(benchmark::State& state) {
    register_once();
    World w;
    JsonTemplate tpl("unit", twenty_objects(), "bench");
    for (auto _ : state) {
        GameObject& go = w.instantiate(tpl, {1, 0, 1}, glm::quat(1, 0, 0, 0));
        w.destroy(go);
        w.step(1.0f / 60);
    }
}
BENCHMARK(BM_InstantiateDestroy20)->Unit(benchmark::kMicrosecond);

// The demo scene: camera, light, meshes, a canvas with labels, a button and
// the joystick; reloaded at the end of a frame, headless.
void BM_ReloadDemoScene(benchmark::State& state) {
    register_engine_types();
    World w;
    w.system<AudioSystem>().use_silent(true);
    auto scenes = std::make_shared<SceneList>(asset_root() / "scenes");
    w.set_scene_source(scenes);
    const int demo = scenes->index_of("Demo");
    w.load_scene_now(demo);
    for (auto _ : state) {
        w.load_scene(demo);
        w.step(1.0f / 60);
    }
}
BENCHMARK(BM_ReloadDemoScene)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
