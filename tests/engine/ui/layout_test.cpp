// Screen layout: the canvas scaler's scale, anchors and offsets, local
// scale, fill geometry and native size, as seen in the draw list's pixels.

#include "ui_fixture.h"

#include <cmath>

using namespace ff;
using fftest::UiTest;

namespace {

void expect_rect(const CanvasRect& r, glm::vec2 min, glm::vec2 max, const char* what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3) << what;
    EXPECT_NEAR(r.max.x, max.x, 1e-3) << what;
    EXPECT_NEAR(r.max.y, max.y, 1e-3) << what;
}
void expect_rect(const UiRect& r, glm::vec2 min, glm::vec2 max, const char* what) {
    expect_rect(CanvasRect{r.min, r.max}, min, max, what);
}

}  // namespace

// Hello world: a 100 x 50 image in the middle of a 540 x 960 screen, one
// canvas unit per pixel, is drawn at those pixels.
TEST_F(UiTest, ImageInTheMiddleOfTheScreen) {
    Canvas& canvas = make_canvas();
    make_rect(canvas.game_object(), "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50})
        .game_object()
        .add_component<Image>();
    const UiDrawList& list = ui::draw_list(world);
    ASSERT_EQ(list.commands.size(), 1u);
    expect_rect(list.quads[0].rect, {220, 455}, {320, 505}, "box");
}

// The scaler: 2 ^ lerp(log2(w / ref w), log2(h / ref h), match), checked
// against the same blend written as ratio_w ^ (1 - m) * ratio_h ^ m.
TEST_F(UiTest, ScalerMatchesWidthOrHeight) {
    struct Case {
        glm::vec2 screen, reference;
        float match, scale;
    };
    const Case cases[] = {
        {{1280, 720}, {720, 1280}, 0.0f, 1280.0f / 720},
        {{1280, 720}, {720, 1280}, 1.0f, 720.0f / 1280},
        {{1280, 720}, {720, 1280}, 0.5f, 1.0f},  // sqrt(16/9 * 9/16)
        {{2400, 1080}, {720, 1280}, 0.0f, 2400.0f / 720},
        {{2400, 1080}, {720, 1280}, 1.0f, 1080.0f / 1280},
        {{2400, 1080}, {720, 1280}, 0.5f, std::sqrt(2400.0f / 720 * 1080.0f / 1280)},
        {{2400, 1080}, {540, 960}, 0.2f, std::pow(2400.0f / 540, 0.8f) * std::pow(1080.0f / 960, 0.2f)},
        {{1280, 720}, {540, 960}, 1 - 1920.0f / 1280, 1280.0f / 540},  // below 0 acts as 0
        {{1080, 1920}, {540, 960}, 0.7f, 2.0f},
    };
    for (const Case& c : cases) {
        ui().set_screen_size(glm::ivec2(c.screen));
        Canvas& canvas = make_canvas(c.reference, c.match);
        EXPECT_NEAR(canvas.scale_factor(), c.scale, 1e-4)
            << c.screen.x << "x" << c.screen.y << " m " << c.match;
        // The canvas is the screen measured in canvas units.
        EXPECT_NEAR(canvas.size().x, c.screen.x / c.scale, 1e-2);
        EXPECT_NEAR(canvas.get_component<RectTransform>()->rect().size().y, c.screen.y / c.scale, 1e-2);
        world.destroy(canvas.game_object());
        world.step(fftest::kStep);
    }
}

TEST_F(UiTest, ExpandAndShrinkTakeTheSmallerAndLargerRatio) {
    ui().set_screen_size({2400, 1080});
    Canvas& canvas = make_canvas({720, 1280});
    auto* scaler = canvas.get_component<CanvasScaler>();
    scaler->screen_match_mode = ScreenMatchMode::Expand;
    EXPECT_NEAR(canvas.scale_factor(), 1080.0f / 1280, 1e-5);
    scaler->screen_match_mode = ScreenMatchMode::Shrink;
    EXPECT_NEAR(canvas.scale_factor(), 2400.0f / 720, 1e-5);
    scaler->ui_scale_mode = CanvasScaleMode::ConstantPixelSize;
    scaler->scale_factor = 1.5f;
    EXPECT_NEAR(canvas.scale_factor(), 1.5f, 1e-6);
}

// Anchors, pivots and offsets on a 1280 x 720 screen with a 720 x 1280
// reference matched by width: the canvas is 720 x 405 units, 16/9 px each.
TEST_F(UiTest, AnchorsPivotsAndOffsetsPlaceRects) {
    ui().set_screen_size({1280, 720});
    Canvas& canvas = make_canvas({720, 1280}, 0);
    GameObject& root = canvas.game_object();
    struct Case {
        const char* what;
        glm::vec2 a_min, a_max, size_delta, position, pivot;
        glm::vec2 min, max;  // canvas units, y up
    };
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {10, 20},
         {0.5f, 0.5f},
         {320, 197.5f},
         {420, 247.5f}},
        {"lower-left corner", {0, 0}, {0, 0}, {50, 40}, {5, 6}, {0, 0}, {5, 6}, {55, 46}},
        {"upper-right, pivot at its corner",
         {1, 1},
         {1, 1},
         {80, 30},
         {-10, -10},
         {1, 1},
         {630, 365},
         {710, 395}},
        {"stretched, margins", {0, 0}, {1, 1}, {-40, -60}, {-10, -10}, {0.5f, 0.5f}, {10, 20}, {690, 365}},
        {"bottom strip", {0, 0}, {1, 0}, {0, 100}, {0, 0}, {0.5f, 0}, {0, 0}, {720, 100}},
    };
    const float s = 1280.0f / 720;
    for (const Case& c : cases) {
        RectTransform& rt = make_rect(root, c.what, c.a_min, c.a_max, c.size_delta, c.position, c.pivot);
        expect_rect(rt.canvas_rect(), c.min, c.max, c.what);
        // Pixels: y flips, origin at the top-left corner.
        expect_rect(rt.screen_rect(), {c.min.x * s, 720 - c.max.y * s}, {c.max.x * s, 720 - c.min.y * s},
                    c.what);
    }
}

TEST_F(UiTest, OffsetSettersMoveOneCornerOnly) {
    Canvas& canvas = make_canvas();
    RectTransform& rt = make_rect(canvas.game_object(), "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.3f, 0.7f});
    // Margins of a text area: left 40, bottom 30, right 20, top 60.
    rt.set_offset_min({40, 30});
    rt.set_offset_max({-20, -60});
    expect_rect(rt.canvas_rect(), {40, 30}, {520, 900}, "margins");
    EXPECT_NEAR(rt.offset_min().x, 40, 1e-4);
    EXPECT_NEAR(rt.offset_max().y, -60, 1e-4);
    rt.set_offset_min({0, 0});  // the upper-right corner stays
    expect_rect(rt.canvas_rect(), {0, 0}, {520, 900}, "min reset");
    rt.set_offset_max({0, 0});  // a panel filling its anchors
    expect_rect(rt.canvas_rect(), {0, 0}, {540, 960}, "fill");
}

// Children lay out inside the parent's rect; a local scale scales the
// element and its children about its pivot.
TEST_F(UiTest, ChildrenLayOutInsideScaledParents) {
    Canvas& canvas = make_canvas();
    RectTransform& panel = make_rect(canvas.game_object(), "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100});
    RectTransform& bar = make_rect(panel.game_object(), "Bar", {0, 0}, {1, 0}, {-20, 10}, {0, 5}, {0.5f, 0});
    expect_rect(panel.canvas_rect(), {170, 430}, {370, 530}, "panel");
    expect_rect(bar.canvas_rect(), {180, 435}, {360, 445}, "bar");
    EXPECT_EQ(bar.rect().size(), glm::vec2(180, 10));

    panel.transform().set_local_scale({2, 2, 1});
    expect_rect(panel.canvas_rect(), {70, 380}, {470, 580}, "panel x2");
    expect_rect(bar.canvas_rect(), {90, 390}, {450, 410}, "bar x2");
    EXPECT_EQ(bar.rect().size(), glm::vec2(180, 10)) << "own rect is before scale";

    // set_size keeps the anchors and the pivot's place.
    bar.set_size({100, 20});
    expect_rect(bar.canvas_rect(), {170, 390}, {370, 430}, "bar resized");
}

// Fill cuts the quad and its texture coordinates together.
TEST_F(UiTest, FillAmountCutsTheQuadAndItsUv) {
    Canvas& canvas = make_canvas();
    // 200 x 40 px at x 100..300, y 500..540 (pixels, y down).
    RectTransform& rt =
        make_rect(canvas.game_object(), "Bar", {0, 1}, {0, 1}, {200, 40}, {100, -540}, {0, 0});
    Image& img = rt.game_object().add_component<Image>();
    img.sprite = Sprite::solid(8, 8, {255, 0, 0, 255}, "sprites/test/red");
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        glm::vec2 min, max, uv_min, uv_max;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {100, 500}, {150, 540}, {0, 0}, {0.25f, 1}},
        {FillMethod::Horizontal, 1, 0.25f, {250, 500}, {300, 540}, {0.75f, 0}, {1, 1}},
        {FillMethod::Vertical, 0, 0.25f, {100, 530}, {300, 540}, {0, 0.75f}, {1, 1}},  // bottom
        {FillMethod::Vertical, 1, 0.25f, {100, 500}, {300, 510}, {0, 0}, {1, 0.25f}},  // top
        {FillMethod::Horizontal, 0, 1.5f, {100, 500}, {300, 540}, {0, 0}, {1, 1}},     // clamped
    };
    for (const Case& c : cases) {
        img.fill_method = c.method;
        img.fill_origin = c.origin;
        img.fill_amount = c.amount;
        const UiDrawList& list = ui::draw_list(world);
        ASSERT_EQ(list.quads.size(), 1u);
        const UiQuad& q = list.quads[0];
        expect_rect(q.rect, c.min, c.max, "rect");
        expect_rect(UiRect{q.uv_min, q.uv_max}, c.uv_min, c.uv_max, "uv");
        EXPECT_EQ(q.sprite, img.sprite.get());
    }
    img.fill_amount = 0;
    EXPECT_TRUE(ui::draw_list(world).quads.empty()) << "nothing shows at fill 0";
}

TEST_F(UiTest, NativeSizeIsTheSpritesPixelSize) {
    ui().set_screen_size({1080, 1920});
    Canvas& canvas = make_canvas({540, 960}, 0);  // 2 px per canvas unit
    RectTransform& rt = make_rect(canvas.game_object(), "Panel", {0.2f, 0.3f}, {0.8f, 0.9f}, {0, 0});
    Image& img = rt.game_object().add_component<Image>();
    img.set_native_size();  // no sprite: nothing changes
    EXPECT_EQ(rt.anchor_max, glm::vec2(0.8f, 0.9f));
    img.sprite = Sprite::solid(64, 32, {0, 0, 0, 255}, "sprites/test/black");
    img.set_native_size();
    EXPECT_EQ(rt.anchor_max, rt.anchor_min);
    EXPECT_EQ(rt.rect().size(), glm::vec2(64, 32));
    EXPECT_NEAR(rt.screen_rect().size().x, 128, 1e-3);
    EXPECT_NEAR(rt.screen_rect().size().y, 64, 1e-3);
}

// Draw order is back to front: parents before children, siblings in order,
// canvases by sort order; hidden objects and disabled graphics are left out.
TEST_F(UiTest, DrawListOrderAndHiddenObjects) {
    Canvas& top = make_canvas({}, 0, "Top");
    top.sort_order = 5;
    Canvas& back = make_canvas({}, 0, "Back");
    auto add = [&](GameObject& parent, const char* name, glm::vec4 color) -> GameObject& {
        GameObject& go = make_rect(parent, name, {0, 0}, {1, 1}, {0, 0}).game_object();
        go.add_component<Image>().color = color;
        return go;
    };
    add(top.game_object(), "T", {1, 0, 0, 1});
    GameObject& b1 = add(back.game_object(), "B1", {0, 1, 0, 1});
    add(b1, "B1child", {0, 0, 1, 1});
    Text& label = b1.add_component<Text>();
    label.text = "关卡 1";
    label.font_size = 30;
    GameObject& hidden = add(back.game_object(), "Hidden", {1, 1, 1, 1});
    hidden.set_active(false);
    GameObject& off = add(back.game_object(), "Off", {1, 1, 0, 1});
    off.get_component<Image>()->set_enabled(false);

    const UiDrawList& list = ui::draw_list(world);
    ASSERT_EQ(list.commands.size(), 4u);
    EXPECT_EQ(list.quads[list.commands[0].index].color, glm::vec4(0, 1, 0, 1));  // B1
    EXPECT_EQ(list.commands[1].kind, UiDrawCommand::Kind::Text);                 // B1's label
    EXPECT_EQ(list.texts[list.commands[1].index].utf8, "关卡 1");
    EXPECT_EQ(list.texts[list.commands[1].index].font_size_px, 30);
    EXPECT_EQ(list.quads[list.commands[2].index].color, glm::vec4(0, 0, 1, 1));  // B1child
    EXPECT_EQ(list.quads[list.commands[3].index].color, glm::vec4(1, 0, 0, 1));  // the top canvas
}

// A masked view clips what is below it to its rect.
TEST_F(UiTest, MaskClipsChildren) {
    Canvas& canvas = make_canvas();
    RectTransform& view = make_rect(canvas.game_object(), "View", {0, 0}, {0, 0}, {100, 100}, {50, 910});
    view.game_object().add_component<Image>();
    view.game_object().add_component<Mask>().show_mask_graphic = false;
    make_rect(view.game_object(), "Long", {0, 0}, {1, 0}, {0, 400}, {0, 0}, {0.5f, 1})
        .game_object()
        .add_component<Image>();
    const UiDrawList& list = ui::draw_list(world);
    ASSERT_EQ(list.commands.size(), 1u) << "the mask's own picture is hidden";
    EXPECT_TRUE(list.commands[0].clipped);
    expect_rect(list.commands[0].clip, {0, 0}, {100, 100}, "clip");
}

// Labels standing in the world go through the renderer's projector and are
// drawn behind the screen canvases, farthest first.
TEST_F(UiTest, WorldSpaceCanvasesAreProjected) {
    auto world_label = [&](const char* name, glm::vec3 position) -> Text& {
        GameObject& go = world.create(name);
        go.transform().set_position(position);
        go.add_component<RectTransform>().size_delta = {2, 1};
        go.add_component<Canvas>().render_mode = CanvasRenderMode::WorldSpace;
        RectTransform& rt = make_rect(go, "Price", {0, 0}, {1, 1}, {0, 0});
        Text& t = rt.game_object().add_component<Text>();
        t.text = name;
        t.font_size = 0.5f;
        return t;
    };
    world_label("near", {0, 0, 2});
    world_label("far", {0, 0, 10});
    make_rect(make_canvas().game_object(), "Hud", {0, 0}, {1, 1}, {0, 0})
        .game_object()
        .add_component<Image>();
    EXPECT_EQ(ui::draw_list(world).texts.size(), 0u) << "no projector, no world labels";

    // A camera looking along +z from the origin, 100 px per world unit, no perspective.
    ui::set_world_projector(world, [](glm::vec3 p, glm::vec2& px, float& depth) {
        if (p.z <= 0) return false;
        px = {270 + p.x * 100, 480 - p.y * 100};
        depth = p.z;
        return true;
    });
    const UiDrawList& list = ui::draw_list(world);
    ASSERT_EQ(list.commands.size(), 3u);
    EXPECT_EQ(list.texts[list.commands[0].index].utf8, "far");
    const UiTextRun& near = list.texts[list.commands[1].index];
    EXPECT_EQ(near.utf8, "near");
    expect_rect(near.rect, {170, 430}, {370, 530}, "near label");
    EXPECT_NEAR(near.font_size_px, 50, 1e-3);
    EXPECT_EQ(list.commands[2].kind, UiDrawCommand::Kind::Quad);
}

TEST(TextMeasure, EstimateWithoutARendererAndAnInstalledMeasurer) {
    // Wide characters take a full em, others a little over half; a line is 1.2 em.
    EXPECT_NEAR(ui::measure_text("广告", 20).x, 40, 1e-4);
    EXPECT_NEAR(ui::measure_text("ab", 20).x, 22, 1e-4);
    EXPECT_NEAR(ui::measure_text("a\nb", 20).y, 48, 1e-4);
    EXPECT_NEAR(ui::measure_text("广告加载失败", 20, 45).y, 72, 1e-4) << "wrapped to three lines";
    ui::set_text_measurer([](std::string_view, float size, float) { return glm::vec2(7, size); });
    EXPECT_EQ(ui::measure_text("x", 12), glm::vec2(7, 12));
    ui::set_text_measurer({});
    EXPECT_NEAR(ui::measure_text("x", 20).x, 11, 1e-4);
}
