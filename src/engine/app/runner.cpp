#include "engine/app/runner.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/asset_root.h"
#include "engine/data/scene_file.h"
#include "engine/anim/anim_types.h"
#include "engine/app/demo_behaviours.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_types.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_types.h"
#include "engine/platform/java_message_pump.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/ui_types.h"

#include <cstdio>
#include <fstream>

namespace ff {

namespace {

int fail(const std::string& reason) {
    std::fprintf(stderr, "flagfront: %s\n", reason.c_str());
    return 2;
}

bool write_dump(const World& world, const std::string& path) {
    std::ofstream out(path);
    if (!out) return false;
    out << dump_scene(world).dump(2) << "\n";
    return static_cast<bool>(out);
}

// Runs frames until the options' limit (forever without one).
void run_headless(World& world, const Options& o, const AppHooks& hooks) {
    const float step = static_cast<float>(o.step);
    for (long long frame = 0;; ++frame) {
        if (o.frames && frame >= *o.frames) break;
        if (o.seconds && world.time.unscaled_time() + 1e-9 >= *o.seconds) break;
        if (hooks.before_frame) hooks.before_frame(world);
        world.step(step);
    }
}

} // namespace

int run_game(const Options& o, const AppHooks& hooks) {
    if (o.log) log::to_stdout();
    if (o.seed) random().set_seed(*o.seed);

    open_prefs(o.prefs.empty() ? default_prefs_path() : std::filesystem::path(o.prefs));
    register_engine_types();
    if (hooks.register_types) hooks.register_types();
    install_object_copier();

    World world;
    world.time.platform = "desktop";
    std::shared_ptr<SceneList> scenes;
    try {
        scenes = std::make_shared<SceneList>(asset_root() / "scenes");
    } catch (const DataError& e) {
        return fail(e.what());
    }
    world.set_scene_source(scenes);
    int first = 0;
    if (!o.scene.empty()) {
        first = scenes->index_of(o.scene);
        if (first < 0) return fail("--scene: no scene named '" + o.scene + "' in scenes/build.json");
    }
    if (scenes->count() == 0) return fail("scenes/build.json lists no scene");

    try {
        // Engine systems the whole run needs, before any scene object asks.
        world.system<AudioSystem>().use_silent(o.headless);
        Input& input = world.system<Input>();
        if (!o.input.empty()) input.play_script(InputScript::load(o.input));
        if (!o.record.empty()) input.start_recording(o.record);
        world.system<platform::JavaMessagePump>();  // SDK events reach their objects each frame
        if (hooks.before_first_scene) hooks.before_first_scene(world, o);
        world.load_scene_now(first);
        if (o.headless) {
            run_headless(world, o, hooks);
        } else {
            return fail("a window needs the renderer, which this build lacks; use --headless");
        }
    } catch (const DataError& e) {
        return fail(e.what());
    }
    if (!o.record.empty()) world.system<Input>().stop_recording();
    if (!o.dump.empty() && !write_dump(world, o.dump)) return fail("--dump: cannot write '" + o.dump + "'");
    return 0;
}

void register_engine_types() {
    static const bool once = [] {
        register_input_types();
        register_audio_types();
        register_anim_types();
        register_physics_types();
        register_nav_types();
        register_ui_types();
        register_demo_types();
        return true;
    }();
    (void)once;
}

} // namespace ff
