// Frame time of the renderer. Run under a display; on a machine without one:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/render/bench_render
// (Mesa's software renderer, llvmpipe; LIBGL_ALWAYS_SOFTWARE=1 forces it).
//
//   BM_DemoSceneFrame        a battle-sized scene at 540 x 960: ground, the
//                            commander, 30 soldiers and 6 tanks with round
//                            shadows, 4 price tags, a burst, interface labels
//                            and a button: one full frame (events, world step
//                            with the render step, swap; no frame pacing)
//   BM_DrawnObjectsFrame/N   the same frame with N extra lit cubes in view
//   BM_BuildFrame/N          the CPU side only (gathering N meshes, no GPU)

#include "engine/app/window.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/render_types.h"
#include "engine/render/renderer.h"
#include "engine/render/shadow_blob.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"

#include <benchmark/benchmark.h>

using namespace ff;

namespace {

// A shadow of 0 means no ShadowBlob is added at all, as for the ground and the extra cubes. The
// material is shared, so many meshes can point to the same one.
void add_mesh(World& w, PrimitiveMesh mesh, glm::vec3 at, glm::vec3 scale, std::shared_ptr<Material> m,
              float shadow = 0) {
    GameObject& go = w.create("mesh");
    go.transform().set_position(at);
    go.transform().set_local_scale(scale);
    auto& mr = go.add_component<MeshRenderer>();
    mr.mesh = mesh;
    mr.material = std::move(m);
    if (shadow > 0) go.add_component<ShadowBlob>().radius = shadow;
}

// Creates the element under parent and returns its RectTransform, so the caller can adjust the
// pivot, add components through game_object() or use it as the parent of a further element, as the
// button's label does.
RectTransform& ui_rect(World& w, Transform& parent, glm::vec2 amin, glm::vec2 amax, glm::vec2 size) {
    GameObject& go = w.create("ui", &parent);
    auto& rt = go.add_component<RectTransform>();
    rt.anchor_min = amin;
    rt.anchor_max = amax;
    rt.size_delta = size;
    return rt;
}

// A scene the size of a level in the middle of a fight.
void build_demo_scene(World& w, int extra_cubes) {
    GameObject& cam = w.create("Main Camera");
    cam.set_tag("MainCamera");
    cam.transform().set_position({0, 14, -12});
    cam.transform().set_euler_angles({45, 0, 0});
    cam.add_component<Camera>();
    GameObject& sun = w.create("Sun");
    sun.transform().set_euler_angles({50, -30, 0});
    sun.add_component<Light>();

    auto ground = Material::create({0.42f, 0.62f, 0.32f, 1});
    auto blue = Material::create({0.2f, 0.4f, 0.9f, 1});
    auto red = Material::create({0.85f, 0.25f, 0.2f, 1});
    auto grey = Material::create({0.6f, 0.6f, 0.62f, 1});
    add_mesh(w, PrimitiveMesh::Plane, {0, 0, 10}, {3, 1, 5}, ground);
    add_mesh(w, PrimitiveMesh::Capsule, {0, 1, 0}, {1, 1, 1}, blue, 0.7f);  // the commander
    // Six columns 2.4 apart and five rows 2 apart: i = 17 gives column 5, row 2, so x = 6 and z =
    // 8. That is the last blue soldier; the first three rows are blue and the last two red.
    for (int i = 0; i < 30; ++i)
        add_mesh(w, PrimitiveMesh::Capsule,
                 {-6.0f + static_cast<float>(i % 6) * 2.4f, 0.5f, 4.0f + static_cast<float>(i / 6) * 2},
                 {0.5f, 0.5f, 0.5f}, i < 18 ? blue : red, 0.4f);
    // One row at z = 16, behind the last soldiers at z = 12, with x running from -5 to 5.
    for (int i = 0; i < 6; ++i)
        add_mesh(w, PrimitiveMesh::Cube, {-5.0f + static_cast<float>(i) * 2, 0.5f, 16}, {1.4f, 0.8f, 2}, grey,
                 1.1f);
    // The tags read 30, 40, 50 and 60, at x = -6, -2, 2 and 6.
    for (int i = 0; i < 4; ++i) {
        GameObject& tag = w.create("price");
        tag.transform().set_position({-6.0f + static_cast<float>(i) * 4, 1.5f, -2});
        auto& t = tag.add_component<TextMesh>();
        t.text = std::to_string(10 * i + 30);
        t.size = 1.2f;
    }
    GameObject& fx = w.create("fx");
    fx.transform().set_position({0, 1, 8});
    fx.add_component<ParticleBurst>().count = 40;
    // With 500 cubes the last one, i = 499, falls in column 24 and row 19, at about x = 5.54 and z
    // = 13.4. A larger count adds rows further back rather than widening the grid.
    for (int i = 0; i < extra_cubes; ++i)  // a grid 25 wide, 20 deep, all in view
        add_mesh(w, PrimitiveMesh::Cube,
                 {-5.5f + static_cast<float>(i % 25) * 0.46f, 0.3f, 2.0f + static_cast<float>(i / 25) * 0.6f},
                 glm::vec3(0.35f), i % 2 ? red : blue);

    GameObject& canvas = w.create("Canvas");
    canvas.add_component<Canvas>();
    auto& title = ui_rect(w, canvas.transform(), {0, 1}, {1, 1}, {0, 80});
    title.pivot = {0.5f, 1};
    auto& text = title.game_object().add_component<Text>();
    text.text = "关卡 1";
    text.font_size = 40;
    text.alignment = TextAlignment::MiddleCenter;
    // Both anchors are the same point, so the 220 x 80 size is the button's own; the label below
    // instead spans its parent from corner to corner and adds nothing.
    auto& button = ui_rect(w, canvas.transform(), {0.5f, 0.15f}, {0.5f, 0.15f}, {220, 80});
    button.game_object().add_component<Image>().color = {0.95f, 0.55f, 0.1f, 1};
    button.game_object().add_component<Button>();
    auto& label = ui_rect(w, button.transform(), {0, 0}, {1, 1}, {0, 0});
    auto& fight = label.game_object().add_component<Text>();
    fight.text = "开战";
    fight.font_size = 36;
    fight.alignment = TextAlignment::MiddleCenter;
    ui_rect(w, canvas.transform(), {0, 0}, {1, 0.6f}, {0, 0}).game_object().add_component<Joystick>();
}

// The member order matters: window is built from world, so world must be declared first, and it is
// then also destroyed last, after the window that refers to it.
struct Windowed {
    World world;
    Window window{world};
    bool ok = false;
    // Types are registered before any scene object is made. If the window does not open, the
    // constructor returns with ok false and an empty scene, so callers must check ok before
    // calling frame().
    explicit Windowed(int extra) {
        register_render_types();
        register_ui_types();
        world.system<Input>();
        ok = window.open(540, 960);
        if (!ok) return;
        // With pacing left on, the loop would measure the wait between frames instead of the work
        // in them.
        window.set_frame_pacing(false);
        world.render_enabled = true;
        build_demo_scene(world, extra);
    }
    // Input is gathered before the step that uses it, and the swap comes after the step that
    // draws. The step is a fixed 1/60 s however long the frame really took, so the scene advances
    // equally per frame on slow and fast machines.
    void frame() {
        window.poll();
        world.step(1.0f / 60.0f);
        window.present();
    }
};

// Without a window the benchmark is marked as failed and left before its timed loop, so a machine
// with no display reports an error instead of a meaningless time.
void run_windowed(benchmark::State& state, int extra) {
    Windowed w(extra);
    if (!w.ok) {
        state.SkipWithError(("no window: " + w.window.error()).c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) w.frame();  // glyphs and buffers warm
    for (auto _ : state) w.frame();
    // The counters describe the last frame drawn, not a mean over the run.
    const RenderFrame& f = w.world.system<Renderer>().last_frame();
    state.counters["meshes"] = static_cast<double>(f.opaque.size() + f.transparent.size());
    state.counters["culled"] = f.culled;
}

void BM_DemoSceneFrame(benchmark::State& state) { run_windowed(state, 0); }
BENCHMARK(BM_DemoSceneFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DrawnObjectsFrame(benchmark::State& state) { run_windowed(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_DrawnObjectsFrame)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Needs no window: the world is never stepped, and build_frame() is called directly on a scene
// that stays as it was built.
void BM_BuildFrame(benchmark::State& state) {
    register_render_types();
    register_ui_types();
    World world;
    build_demo_scene(world, static_cast<int>(state.range(0)));
    Renderer& r = world.system<Renderer>();
    RenderFrame frame;
    // One untimed build keeps first-time work, such as growing the lists in frame, out of the
    // measurement; the timed loop reuses the same frame.
    r.build_frame(frame);
    for (auto _ : state) {
        r.build_frame(frame);
        benchmark::DoNotOptimize(frame.opaque.data());
    }
    // Counts opaque meshes only, whereas run_windowed() adds the transparent ones to its counter
    // of the same name.
    state.counters["meshes"] = static_cast<double>(frame.opaque.size());
}
BENCHMARK(BM_BuildFrame)->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
