// The interface's per-frame cost: laying out and listing a screen of
// elements (what the renderer asks for every frame), and the pointer's hit
// test (run every frame for the hover flag, and on each press).

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace ff;

namespace {

// A 720 x 1280 reference canvas on a 1080 x 1920 screen holding `panels`
// panels, each an image with a label and a button with an image and a label.
void build_screen(World& world, int panels) {
    static const bool registered = (register_ui_types(), true);
    (void)registered;
    world.system<UiSystem>().set_screen_size({1080, 1920});
    GameObject& root = world.create("Canvas");
    root.add_component<RectTransform>();
    auto& scaler = root.add_component<CanvasScaler>();
    scaler.ui_scale_mode = CanvasScaleMode::ScaleWithScreenSize;
    scaler.reference_resolution = {720, 1280};
    root.add_component<Canvas>();
    for (int i = 0; i < panels; ++i) {
        GameObject& panel = world.create("Panel" + std::to_string(i), &root.transform());
        auto& rt = panel.add_component<RectTransform>();
        rt.anchor_min = {float(i % 10) / 10, float(i / 10 % 10) / 10};
        rt.anchor_max = rt.anchor_min + glm::vec2(0.1f);
        rt.size_delta = {-4, -4};
        panel.add_component<Image>();
        panel.add_component<Text>().text = "关卡 " + std::to_string(i + 1);
        GameObject& button = world.create("Button", &panel.transform());
        auto& brt = button.add_component<RectTransform>();
        brt.anchor_min = {0.1f, 0.1f};
        brt.anchor_max = {0.9f, 0.4f};
        brt.size_delta = {0, 0};
        button.add_component<Image>();
        button.add_component<Button>();
        GameObject& caption = world.create("Caption", &button.transform());
        auto& crt = caption.add_component<RectTransform>();
        crt.anchor_min = {0, 0};
        crt.anchor_max = {1, 1};
        crt.size_delta = {0, 0};
        caption.add_component<Text>().text = "出击";
    }
}

void BM_DrawList(benchmark::State& state) {
    World world;
    build_screen(world, static_cast<int>(state.range(0)));
    size_t commands = 0;
    for (auto _ : state) {
        const UiDrawList& list = ui::draw_list(world);
        commands = list.commands.size();
        benchmark::DoNotOptimize(commands);
    }
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["elements"] = static_cast<double>(state.range(0) * 3);
}
BENCHMARK(BM_DrawList)->Arg(10)->Arg(100)->Arg(500);

void BM_HitTest(benchmark::State& state) {
    World world;
    build_screen(world, static_cast<int>(state.range(0)));
    UiSystem& ui = world.system<UiSystem>();
    for (auto _ : state) benchmark::DoNotOptimize(ui.element_at({540, 1800}));
}
BENCHMARK(BM_HitTest)->Arg(10)->Arg(100)->Arg(500);

// A whole idle frame of a world whose only content is the interface.
void BM_IdleFrameInput(benchmark::State& state) {
    World world;
    build_screen(world, static_cast<int>(state.range(0)));
    world.system<Input>().pointer_event({540, 1800}, false);
    for (auto _ : state) world.step(1.0f / 60);
}
BENCHMARK(BM_IdleFrameInput)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
