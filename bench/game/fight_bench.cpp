// A whole simulation frame of a fight at the size of the largest level,
// headless, one 60 Hz World::step (behaviours, timed routines, physics steps
// and their events, ray casts and overlap spheres, the crowd, animators and
// particle bursts; no drawing):
//   BM_FightFrame/2   40 player soldiers and 8 tanks against 20 enemy groups
//                     (16 of 4 soldiers and a tank, 4 of 10 soldiers: 104
//                     soldiers, 16 tanks), about 200 projectiles in flight
//   BM_FightFrame/1   half of everything
//   BM_FightFrame/4   twice everything
// The armies are set up from the real templates, the fight runs for 20 s of
// game time first, so every unit has reached its place and fires; hit points
// are held high so that nobody dies and the frame stays the same size. Each
// frame tops the projectiles up to the count with soldier bullets fired from
// behind the lines (not timed). Counters: units and projectiles per frame.

#include "engine/app/runner.h"
#include "engine/audio/audio_system.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/scene_file.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/nav/nav_walkable.h"
#include "engine/physics/physics_settings.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_types.h"
#include "game/combat/armycontroller.h"
#include "game/combat/bulletctr.h"
#include "game/combat/bullettank.h"
#include "game/combat/bullettankenem.h"
#include "game/combat/healthctr.h"
#include "game/combat/tankctr.h"
#include "game/game_types.h"
#include "game/level/ui_manager.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace ff;
using namespace game;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void setup() {
    static const bool once = [] {
        register_engine_types();
        register_render_types();
        game::register_game_types();
        physics_settings();
        open_prefs_in_memory();
        return true;
    }();
    (void)once;
}

struct Fight {
    explicit Fight(int halves) : halves(halves) {
        ff::random().set_seed(3);
        w.system<AudioSystem>().use_silent(true);
        const float width = 40.0f * halves / 2;
        GameObject& ground = w.create("Ground");
        ground.add_component<NavWalkable>().size = {width + 20, 0, 120};
        w.create("UiManager").add_component<UiManager>();
        w.system<NavMeshWorld>().build();

        const TemplateRef soldier = load_template_file("Soldier"), tank = load_template_file("Tank");
        const TemplateRef squad = load_template_file("EnemyGroupTank"),
                          company = load_template_file("EnemyGroup10");
        bullet = load_template_file("Bullet");
        const glm::quat none(1, 0, 0, 0);
        // The player's side: soldiers in rows of ten, tanks behind them.
        for (int i = 0; i < 20 * halves; ++i)
            w.instantiate(*soldier, {(i % 10 - 4.5f) * 2.2f * halves / 2, 0, -30 - 2.2f * (i / 10)}, none);
        for (int i = 0; i < 4 * halves; ++i) {
            GameObject& t = w.instantiate(*tank, {(i - 2 * halves + 0.5f) * 4.5f, 0, -44}, none);
            t.get_component<tankctr>()->v = t.transform().position() + glm::vec3(0, 0, 4);
        }
        // The enemy's: groups in rows across the field, turned to face the player.
        const int groups = 10 * halves;
        const int across = 5 * halves / 2 > 0 ? 5 * halves / 2 : 1;
        for (int g = 0; g < groups; ++g) {
            const glm::vec3 at{(g % across - (across - 1) / 2.0f) * 8.0f, 0, -2.0f + 9.0f * (g / across)};
            GameObject& group = w.instantiate(g % 5 == 4 ? *company : *squad, at, none);
            group.transform().set_euler_angles({0, -90, 0});
        }
        UiManager::instance->fight = true;
        w.run_frames(1, kFrame);
        hold_hit_points();
        for (int i = 0; i < 20 * 60; ++i) frame();
    }

    void hold_hit_points() {
        for (healthctr* hp : w.find_objects_of_type<healthctr>()) hp->health = 1000000;
    }

    // Soldier bullets from behind the player's lines at random enemy units,
    // until `projectiles` are in flight.
    void top_up() {
        flying = 0;
        targets.clear();
        for (GameObject* go : w.roots()) {
            if (go->get_component<bulletctr>() || go->get_component<bullettank>() ||
                go->get_component<bullettankenem>())
                ++flying;
            if (go->tag() == "enemzone")
                for (int i = 1; i < go->transform().child_count(); ++i)
                    targets.push_back(&go->transform().child(i).game_object());
        }
        const int want = 100 * halves;
        for (; flying < want && !targets.empty(); ++flying) {
            GameObject* t = targets[ff::random().range(0, static_cast<int>(targets.size()))];
            const glm::vec3 from{t->transform().position().x + ff::random().range(-4.0f, 4.0f), 0.0f, -20.0f};
            w.instantiate(*bullet, from, glm::quat(1, 0, 0, 0)).get_component<bulletctr>()->g = *t;
        }
    }

    void frame() {
        top_up();
        w.step(kFrame);
    }

    int halves;
    World w;
    TemplateRef bullet;
    std::vector<GameObject*> targets;
    int flying = 0;
};

// The timed frame (callgrind: --toggle-collect='*measured_step*').
[[gnu::noinline]] void measured_step(World& w) { w.step(kFrame); }

void BM_FightFrame(benchmark::State& state) {
    setup();
    Fight f(static_cast<int>(state.range(0)));
    int units = 0;
    for (GameObject* go : f.w.objects())
        if (go->get_component<healthctr>()) ++units;
    double projectiles = 0;
    for (auto _ : state) {
        state.PauseTiming();  // the top-up stands in for firing from behind the lines: not timed
        f.top_up();
        state.ResumeTiming();
        measured_step(f.w);
        projectiles += f.flying;
    }
    state.counters["units"] = units;
    state.counters["projectiles"] = projectiles / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FightFrame)->Arg(1)->Arg(2)->Arg(4)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
