// A whole level played by the bot, headless: how many seconds of game time
// run per second of wall time (the goal is well over 1000×).
//   BM_WholeLevel/L   level L from its scene load to its win, 60 Hz frames
//                     (counters game_x: game seconds per wall second; load_ms:
//                     its own scene load, within that; next_load_ms: the load
//                     of the next level, which the winning frame starts and
//                     which belongs to that level, so it is left out)
//   BM_FirstSceneLoad  the first load of the main scene in the process, as a
//                     whole level starts it (run it alone: a load after another
//                     benchmark's finds the files, templates and assets read)

#include "ads/service/ads_types.h"
#include "engine/app/runner.h"
#include "engine/audio/audio_system.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/asset_root.h"
#include "engine/data/scene_file.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_types.h"
#include "game/bot/autoplay.h"
#include "game/game_types.h"
#include "game/level/progress_keys.h"

#include "scene_types.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

using namespace ff;
using namespace game;

namespace {

void setup() { register_scene_types_once(); }

// The program's scene list, timing each load.
class TimedScenes : public SceneSource {
public:
    int count() const override { return scenes_.count(); }
    std::string name(int build_index) const override { return scenes_.name(build_index); }
    void load(World& world, int build_index) override {
        const auto t0 = std::chrono::steady_clock::now();
        scenes_.load(world, build_index);
        last_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++loads;
    }
    int loads = 0;
    double last_seconds = 0;

private:
    SceneList scenes_{asset_root() / "scenes"};
};

// A fresh world with the program's systems, level `level` stored.
struct LevelStart {
    explicit LevelStart(int level) {
        open_prefs_in_memory();
        prefs().set_int(progress_keys::firsttime, 0);
        prefs().set_int(progress_keys::level, level);
        ff::random().set_seed(7);
        w.system<Input>();
        w.system<AudioSystem>().use_silent(true);
        w.set_scene_source(scenes);
    }
    ~LevelStart() { close_prefs(); }
    std::shared_ptr<TimedScenes> scenes = std::make_shared<TimedScenes>();
    World w;
};

void BM_WholeLevel(benchmark::State& state) {
    setup();
    const int level = static_cast<int>(state.range(0));
    double game_seconds = 0, wall_seconds = 0, load_seconds = 0, next_load_seconds = 0;
    for (auto _ : state) {
        LevelStart fresh(level);
        World& w = fresh.w;
        Autoplay bot;
        bot.report = [](const std::string&) {};
        const auto t0 = std::chrono::steady_clock::now();
        w.load_scene_now(0);
        load_seconds += fresh.scenes->last_seconds;
        const double start = w.time.time();
        int loads_before_frame = fresh.scenes->loads;
        // Until the bot sees the stored level move on (it notes that after
        // each frame, as the program does), at most an hour of game time: a
        // level the bot cannot win still ends.
        while (bot.levels_won() == 0 && w.time.time() - start < 3600) {
            loads_before_frame = fresh.scenes->loads;
            bot.frame(w);
            w.step(1.0f / 60.0f);
            bot.observe(w);
        }
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // A load in the winning frame is the next level's (a death's reload
        // of the same level stays in).
        if (bot.levels_won() > 0 && fresh.scenes->loads > loads_before_frame) {
            wall -= fresh.scenes->last_seconds;
            next_load_seconds += fresh.scenes->last_seconds;
        }
        wall_seconds += wall;
        game_seconds += w.time.time() - start;
    }
    state.counters["game_s"] = game_seconds / static_cast<double>(state.iterations());
    state.counters["game_x"] = game_seconds / wall_seconds;
    state.counters["load_ms"] = 1000 * load_seconds / static_cast<double>(state.iterations());
    state.counters["next_load_ms"] = 1000 * next_load_seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeLevel)->Arg(0)->Arg(2)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(1);

// The processor time of this thread, in seconds (steadier than the wall on a busy machine).
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Counter cpu_ms: the processor time of the load.
void BM_FirstSceneLoad(benchmark::State& state) {
    setup();
    double cpu = 0;
    for (auto _ : state) {
        LevelStart fresh(0);
        const double c0 = thread_seconds();
        const auto t0 = std::chrono::steady_clock::now();
        fresh.w.load_scene_now(0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        cpu += thread_seconds() - c0;
    }
    state.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FirstSceneLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
