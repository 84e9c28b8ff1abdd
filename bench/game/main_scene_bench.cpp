// Frame time of the main scene, headless (no render step):
//   BM_MainSceneFrame   the commander walking in circles under the stick, the
//                       camera following, labels, sound player and music; one
//                       60 Hz frame of World::step
//   BM_MainSceneLoad    loading the scene file (every object and asset
//                       reference; assets cached after the first load)

#include "ads/service/ads_types.h"
#include "engine/app/runner.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/data/asset_root.h"
#include "engine/data/scene_file.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_types.h"
#include "game/game_types.h"

#include "scene_types.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace ff;
using namespace game;
using namespace ads;

namespace {

void setup() {
    register_scene_types_once();
    static const bool prefs_open = (open_prefs_in_memory(), true);
    (void)prefs_open;
}

void start(World& w) {
    w.system<Input>();
    w.system<AudioSystem>().use_silent(true);
    w.set_scene_source(std::make_shared<SceneList>(asset_root() / "scenes"));
    w.load_scene_now(0);
}

void BM_MainSceneFrame(benchmark::State& state) {
    setup();
    World w;
    start(w);
    w.run_frames(30);
    float angle = 0;
    for (auto _ : state) {
        angle += 0.02f;
        w.system<Input>().set_stick({std::sin(angle), std::cos(angle)});
        w.step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_MainSceneFrame)->Unit(benchmark::kMicrosecond);

void BM_MainSceneLoad(benchmark::State& state) {
    setup();
    World w;
    start(w);
    for (auto _ : state) w.load_scene_now(0);
}
BENCHMARK(BM_MainSceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
