#include "engine/app/runner.h"

#include "engine/anim/anim_types.h"
#include "engine/app/demo_behaviours.h"
#include "engine/app/window.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/asset_root.h"
#include "engine/data/scene_file.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_types.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_types.h"
#include "engine/platform/application.h"
#include "engine/platform/java_message_pump.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_types.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_types.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <system_error>
#include <unistd.h>
#include <utility>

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

bool limit_reached(const World& world, const Options& o, long long frame) {
    return (o.frames && frame >= *o.frames) || (o.seconds && world.time.unscaled_time() + 1e-9 >= *o.seconds);
}

// Runs frames until the options' limit (forever without one).
void run_headless(World& world, const Options& o, const AppHooks& hooks) {
    const float step = static_cast<float>(o.step);
    for (long long frame = 0; !limit_reached(world, o, frame); ++frame) {
        if (hooks.before_frame) hooks.before_frame(world);
        world.step(step);
        if (hooks.finished && hooks.finished(world)) break;
    }
}

// Runs frames in the window until it closes or the options' limit. A
// screenshot is taken after the first frame whose run time (unscaled, as
// --seconds counts: an advert that pauses the game does not hold it back)
// reaches --at; a run with no limit ends after it.
int run_windowed(World& world, Window& window, const Options& o, const AppHooks& hooks) {
    bool shot_pending = !o.screenshot.empty();
    for (long long frame = 0; window.poll() && !limit_reached(world, o, frame); ++frame) {
        if (hooks.before_frame) hooks.before_frame(world);
        world.step(window.frame_seconds());
        if (shot_pending && world.time.unscaled_time() + 1e-9 >= o.screenshot_at) {
            shot_pending = false;
            std::string why;
            if (!window.screenshot(o.screenshot, &why)) return fail("--screenshot: " + why);
            if (!o.frames && !o.seconds) break;
        }
        window.present();
        if (hooks.finished && hooks.finished(world)) break;
    }
    if (shot_pending) {
        char at[32];
        std::snprintf(at, sizeof at, "%g", o.screenshot_at);
        return fail(std::string("--screenshot: the run ended before --at ") + at +
                    " s of run time; no picture was taken");
    }
    return 0;
}

// Why a file cannot be written at `path`, or empty when it can (nothing is
// created): checked at the start, so that a long session does not find out at
// its end.
std::string unwritable(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return "it is a folder";
    if (fs::exists(path, ec)) return ::access(path.c_str(), W_OK) == 0 ? "" : "no permission to write it";
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) return "no folder " + folder.string();
    return ::access(folder.c_str(), W_OK) == 0 ? "" : "no permission to write in " + folder.string();
}

}  // namespace

int run_game(const Options& o, const AppHooks& hooks) {
    if (o.log) log::to_stdout();
    // A run without --seed plays differently each time (music, ground colour...).
    random().set_seed(o.seed ? *o.seed : std::random_device{}() ^ static_cast<uint64_t>(std::time(nullptr)));

    for (const auto& [option, path] : {std::pair{"--dump", &o.dump}, std::pair{"--screenshot", &o.screenshot},
                                       std::pair{"--record", &o.record}})
        if (!path->empty())
            if (const std::string why = unwritable(*path); !why.empty())
                return fail(std::string(option) + ": cannot write '" + *path + "' (" + why + ")");

    open_prefs(o.prefs.empty() ? default_prefs_path() : std::filesystem::path(o.prefs));
    register_engine_types();
    if (hooks.register_types) hooks.register_types();
    install_object_copier();

    World world;
    world.system<platform::Application>().platform = "desktop";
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
        physics_settings();  // a bad settings file stops the run here, with its message
        // Engine systems the whole run needs, before any scene object asks.
        world.system<AudioSystem>().use_silent(o.headless);
        Input& input = world.system<Input>();
        if (!o.input.empty()) input.play_script(InputScript::load(o.input));
        if (!o.record.empty()) input.start_recording(o.record);
        world.system<platform::JavaMessagePump>();  // SDK events reach their objects each frame
        if (hooks.before_first_scene) hooks.before_first_scene(world, o);
        if (o.headless) {
            // No window: screen rays and the interface still lay out at --size.
            world.system<Renderer>().set_screen_size({o.width, o.height});
            world.load_scene_now(first);
            run_headless(world, o, hooks);
        } else {
            Window window(world);
            if (!window.open(o.width, o.height))
                return fail("cannot open a window (" + window.error() + "); --headless runs without one");
            world.render_enabled = true;
            world.load_scene_now(first);
            if (const int code = run_windowed(world, window, o, hooks); code != 0) return code;
        }
    } catch (const DataError& e) {
        return fail(e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "flagfront: stopped by an unexpected error: %s\n", e.what());
        return 1;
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
        register_render_types();
        register_ui_types();
        register_demo_types();
        return true;
    }();
    (void)once;
}

}  // namespace ff
