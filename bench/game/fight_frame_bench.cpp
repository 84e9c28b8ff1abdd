// The main scene in a window at 540 × 960 with the largest fight on screen:
// 40 player soldiers and 8 player tanks against six ten-man groups and two
// tank groups at the first front, the camera on the commander beside them.
// One iteration is a whole frame: events, the world step with its render
// step, the swap (no frame pacing). Run under a display; without one:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/game/bench_game --benchmark_filter=Fight
// (Mesa's llvmpipe software renderer). FF_FIGHT_SHOT=file.png also saves a
// screenshot of the fight after the timed frames.
//   BM_LargestFightFrame   the whole frame while the fight runs

#include "ads/service/ads_types.h"
#include "engine/app/runner.h"
#include "engine/app/window.h"
#include "engine/audio/audio_system.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/asset_root.h"
#include "engine/data/scene_file.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_types.h"
#include "engine/render/renderer.h"
#include "game/combat/armycontroller.h"
#include "game/combat/tankctr.h"
#include "game/game_types.h"
#include "game/level/progress_keys.h"
#include "game/level/ui_manager.h"

#include "scene_types.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace ff;
using namespace game;

namespace {

void BM_LargestFightFrame(benchmark::State& state) {
    register_scene_types_once();
    open_prefs_in_memory();
    prefs().set_int(progress_keys::firsttime, 0);
    prefs().set_int(progress_keys::level, 7);
    prefs().set_int(progress_keys::solidlvl, 16);  // all forty slots open
    ff::random().set_seed(3);
    World world;
    world.system<Input>();
    world.system<AudioSystem>().use_silent(true);
    Window window(world);
    if (!window.open(540, 960)) {
        state.SkipWithError(("no window: " + window.error()).c_str());
        close_prefs();
        return;
    }
    window.set_frame_pacing(false);
    world.render_enabled = true;
    world.set_scene_source(std::make_shared<SceneList>(asset_root() / "scenes"));
    world.load_scene_now(0);
    auto frame = [&] {
        window.poll();
        world.step(1.0f / 60.0f);
        window.present();
    };
    frame();
    // The armies: the player's in a block before the first front, the enemy's
    // along it; the commander (and so the camera) beside them.
    const auto soldier = load_template_file("Soldier");
    const auto tank = load_template_file("Tank");
    const glm::quat none(1, 0, 0, 0);
    for (int i = 0; i < 40; ++i) {
        GameObject& s =
            world.instantiate(*soldier, {-9.0f + 2.0f * (i % 10), 1, -30.0f + 1.8f * (i / 10)}, none);
        s.get_component<armycontroller>()->armypos = i;
    }
    for (int i = 0; i < 8; ++i) {
        GameObject& t = world.instantiate(*tank, {-8.0f + 2.3f * i, 0, -33}, none);
        t.get_component<tankctr>()->v = {-8.0f + 2.3f * i, 0, -33};
    }
    for (int i = 0; i < 6; ++i)
        world.instantiate(*load_template_file("EnemyGroup10"), {-10.0f + 4.0f * i, 0, -16}, none);
    for (int i = 0; i < 2; ++i)
        world.instantiate(*load_template_file("EnemyGroupTank"), {-5.0f + 10.0f * i, 0, -10}, none);
    world.find("Commander")->transform().set_position({0, 0, -36});
    for (int i = 0; i < 90; ++i) frame();  // everyone in place
    UiManager::instance->fight = true;
    for (int i = 0; i < 60; ++i) frame();  // the fight under way
    for (auto _ : state) frame();
    const RenderFrame& f = world.system<Renderer>().last_frame();
    state.counters["meshes"] = static_cast<double>(f.opaque.size() + f.transparent.size());
    state.counters["culled"] = f.culled;
    // FF_FIGHT_SHOT=file.png saves one more frame after the timed ones, to
    // look at what was measured.
    if (const char* shot = std::getenv("FF_FIGHT_SHOT")) {
        window.poll();
        world.step(1.0f / 60.0f);
        std::string why;
        if (!window.screenshot(shot, &why)) state.SkipWithError(("no screenshot: " + why).c_str());
        window.present();
    }
    close_prefs();
}
// A fixed number of frames: the same four seconds of fight every run, so a
// faster renderer does not carry the fight further (fewer units on screen).
BENCHMARK(BM_LargestFightFrame)->Unit(benchmark::kMillisecond)->Iterations(240);

}  // namespace
