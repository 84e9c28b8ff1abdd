// A real window on a virtual X display (run through xvfb-run, with Mesa's
// software renderer): a screenshot of a known scene checked at a few pixels,
// and a click and a drag sent as real X pointer events (xdotool) reaching a
// button and the joystick.

#include "engine/app/window.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/png_file.h"
#include "engine/render/render_types.h"
#include "engine/render/renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"

#include "temp_dir.h"
#include "xvfb_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

using namespace ff;

namespace {

class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        register_render_types();
        register_ui_types();
        world.system<Input>();  // first, as the app makes it
    }

    void open_window() {
        ASSERT_TRUE(window.open(540, 960)) << window.error();
        world.render_enabled = true;
        ASSERT_EQ(window.size(), glm::ivec2(540, 960));
    }

    // One frame as the main loop runs it.
    void frame() {
        ASSERT_TRUE(window.poll());
        world.step(1.0f / 60.0f);
        window.present();
    }

    bool frames_until(const std::function<bool()>& done) { return test::frames_until(world, window, done); }
    std::string window_id() {
        return test::flagfront_window_id([this] { frame(); });
    }

    // Runs xdotool with `args` (an event sequence) against our window.
    void xdotool(const std::string& args) {
        const std::string cmd = "timeout 10 xdotool " + args;  // a stuck X call fails, not hangs
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    GameObject& ui_element(const std::string& name, Transform& parent, glm::vec2 anchor_min,
                           glm::vec2 anchor_max, glm::vec2 size) {
        GameObject& go = world.create(name, &parent);
        auto& rt = go.add_component<RectTransform>();
        rt.anchor_min = anchor_min;
        rt.anchor_max = anchor_max;
        rt.size_delta = size;
        return go;
    }

    World world;
    Window window{world};
};

glm::u8vec4 pixel_at(const std::vector<uint8_t>& rgba, glm::ivec2 size, glm::vec2 at) {
    const int x = std::clamp(static_cast<int>(at.x), 0, size.x - 1),
              y = std::clamp(static_cast<int>(at.y), 0, size.y - 1);
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool near_colour(glm::u8vec4 p, glm::ivec3 c, int tolerance = 12) {
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
           std::abs(p.b - c.b) <= tolerance;
}

// Pixels of colour `c` inside a rectangle of the picture.
int count_colour(const std::vector<uint8_t>& rgba, glm::ivec2 size, glm::vec2 lo, glm::vec2 hi, glm::ivec3 c,
                 int tolerance = 40) {
    int n = 0;
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
            n += near_colour(pixel_at(rgba, size, {x, y}), c, tolerance);
    return n;
}

}  // namespace

TEST_F(WindowTest, ScreenshotShowsTheCubeOnTheRightAndTheLabelsGlyphs) {
    open_window();
    GameObject& cam_go = world.create("Main Camera");
    cam_go.set_tag("MainCamera");
    cam_go.transform().set_position({0, 0, -6});
    Camera& cam = cam_go.add_component<Camera>();
    cam.clear_color = {0.2f, 0.3f, 0.8f, 1};

    GameObject& cube = world.create("Cube");
    cube.transform().set_position({1.5f, 0, 0});  // +x: right of the screen
    auto red = Material::create({1, 0, 0, 1});
    red->unlit = true;
    cube.add_component<MeshRenderer>().material = red;

    GameObject& tag = world.create("PriceTag");
    tag.transform().set_position({-0.6f, 2.2f, 0});
    auto& label3d = tag.add_component<TextMesh>();
    label3d.text = "关卡 1";
    label3d.size = 1.0f;

    GameObject& canvas = world.create("Canvas");
    canvas.add_component<Canvas>();
    GameObject& text_go = ui_element("Title", canvas.transform(), {0, 0}, {1, 0}, {0, 120});
    text_go.get_component<RectTransform>()->pivot = {0.5f, 0};  // a 120 px band at the bottom
    auto& text = text_go.add_component<Text>();
    text.text = "广告加载失败";
    text.font_size = 48;
    text.color = {1, 1, 0, 1};
    text.alignment = TextAlignment::MiddleCenter;

    // A 2 x 2 sprite (red, green / blue, white) in a 100 px square at the top left.
    GameObject& picture = ui_element("Picture", canvas.transform(), {0, 1}, {0, 1}, {100, 100});
    picture.get_component<RectTransform>()->pivot = {0, 1};
    auto sprite = Sprite::solid(2, 2, {255, 255, 255, 255}, "sprites/builtin/test_quadrants");
    const uint8_t quadrants[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    sprite->set_pixels({quadrants, quadrants + 16});
    picture.add_component<Image>().sprite = sprite;

    frame();
    ASSERT_TRUE(window.poll());
    world.step(1.0f / 60.0f);
    const ff::test::TempDir temp;
    const auto file = temp / "window.png";
    std::string error;
    ASSERT_TRUE(window.screenshot(file, &error)) << error;
    window.present();

    std::vector<uint8_t> rgba;
    glm::ivec2 size;
    ASSERT_TRUE(read_png(file, size, rgba, &error)) << error;
    ASSERT_EQ(size, glm::ivec2(540, 960));

    const glm::ivec3 sky(51, 77, 204), cube_red(255, 0, 0), white(255, 255, 255), yellow(255, 255, 0);
    const glm::vec3 centre = cam.world_to_screen_point(cube.transform().position());
    EXPECT_GT(centre.x, 270 + 50);  // on the right half
    EXPECT_TRUE(near_colour(pixel_at(rgba, size, centre), cube_red));
    EXPECT_TRUE(
        near_colour(pixel_at(rgba, size, {540 - centre.x, centre.y}), sky));  // its mirror image is sky
    EXPECT_TRUE(near_colour(pixel_at(rgba, size, {535, 5}), sky));
    // The cube is about a screen-projected unit wide: red reaches 0.4 units off its centre.
    const glm::vec3 edge = cam.world_to_screen_point({1.5f + 0.4f, 0, -0.5f});
    EXPECT_TRUE(near_colour(pixel_at(rgba, size, {edge.x, centre.y}), cube_red));

    // The 3D label: white glyph pixels around its position, with sky between the strokes.
    const glm::vec3 at = cam.world_to_screen_point(tag.transform().position());
    const glm::vec2 half(120, 45);
    const int label_white = count_colour(rgba, size, glm::vec2(at) - half, glm::vec2(at) + half, white);
    const int label_sky = count_colour(rgba, size, glm::vec2(at) - half, glm::vec2(at) + half, sky);
    EXPECT_GT(label_white, 200);
    EXPECT_GT(label_sky, 2000);

    // The sprite keeps its top row on top and its left column on the left.
    EXPECT_TRUE(near_colour(pixel_at(rgba, size, {25, 25}), {255, 0, 0}));
    EXPECT_TRUE(near_colour(pixel_at(rgba, size, {75, 25}), {0, 255, 0}));
    EXPECT_TRUE(near_colour(pixel_at(rgba, size, {25, 75}), {0, 0, 255}));
    EXPECT_TRUE(near_colour(pixel_at(rgba, size, {75, 75}), white));

    // The screen label in the bottom band.
    const int band_yellow = count_colour(rgba, size, {0, 840}, {540, 960}, yellow);
    EXPECT_GT(band_yellow, 300);
    EXPECT_LT(band_yellow, 540 * 120 / 2);  // glyph strokes, not a filled block
}

TEST_F(WindowTest, RealClickAndDragReachTheButtonAndTheJoystick) {
    open_window();
    GameObject& canvas = world.create("Canvas");
    canvas.add_component<Canvas>();
    // The joystick takes presses in the lower 60 % of the screen.
    GameObject& stick_go = ui_element("Stick", canvas.transform(), {0, 0}, {1, 0.6f}, {0, 0});
    auto& stick = stick_go.add_component<Joystick>();
    // A button centred 192 px from the top: (270, 192) in screen pixels.
    GameObject& button_go =
        ui_element("FightButton", canvas.transform(), {0.5f, 0.8f}, {0.5f, 0.8f}, {200, 80});
    button_go.add_component<Image>().color = {0.9f, 0.5f, 0.1f, 1};
    auto& button = button_go.add_component<Button>();
    int clicks = 0;
    button.on_click.add([&clicks] { ++clicks; });
    Input& input = world.system<Input>();

    for (int i = 0; i < 3; ++i) frame();
    const std::string id = window_id();
    ASSERT_FALSE(id.empty()) << "xdotool found no window named Flagfront";

    // A click on the button.
    glm::vec2 pressed_at(-1);
    xdotool("mousemove --window " + id + " 270 192 click 1");
    EXPECT_TRUE(frames_until([&] {
        if (input.pointer_pressed()) pressed_at = input.pointer_position();
        return clicks == 1;
    }));
    EXPECT_EQ(pressed_at, glm::vec2(270, 192));
    EXPECT_FALSE(stick.held());

    // A drag in the lower part: the stick appears where the press began and
    // reports the knob's offset, +x right and +y up.
    xdotool("mousemove --window " + id + " 200 800 mousedown 1");
    ASSERT_TRUE(frames_until([&] { return stick.held(); }));
    EXPECT_EQ(stick.press_origin(), glm::vec2(200, 800));
    xdotool("mousemove --window " + id + " 250 760");
    ASSERT_TRUE(frames_until([&] { return input.stick().x > 0.3f; }));
    EXPECT_GT(input.stick().y, 0.3f);           // dragged up the screen
    EXPECT_NEAR(input.stick().x, 0.5f, 0.05f);  // 50 px of a 100 px range
    xdotool("mouseup --window " + id + " 1");
    ASSERT_TRUE(frames_until([&] { return !stick.held(); }));
    EXPECT_EQ(input.stick(), glm::vec2(0));
    EXPECT_EQ(clicks, 1);  // the drag clicked nothing
}

TEST_F(WindowTest, KeysReachInputAndF1OpensTheInspector) {
    open_window();
    for (int i = 0; i < 3; ++i) frame();
    const std::string id = window_id();
    ASSERT_FALSE(id.empty());
    Input& input = world.system<Input>();
    xdotool("mousemove --window " + id +
            " 100 100");  // keyboard focus follows the pointer on a bare X server
    xdotool("key --window " + id + " a");
    EXPECT_TRUE(frames_until([&] { return input.key_down('a'); }));
    xdotool("key --window " + id + " Escape");
    EXPECT_TRUE(frames_until([&] { return input.key_down(key::escape); }));
    EXPECT_FALSE(window.inspector_open());
    xdotool("key --window " + id + " F1");
    EXPECT_TRUE(frames_until([&] { return window.inspector_open(); }));
    for (int i = 0; i < 5; ++i) frame();  // the inspector draws over the scene
}

TEST(WindowEs, TheShadersAlsoRunOnOpenGlEs3) {
    register_render_types();
    setenv("FF_GL_ES", "1", 1);
    World world;
    Window window(world);
    const bool opened = window.open(64, 64);
    unsetenv("FF_GL_ES");
    ASSERT_TRUE(opened) << window.error();
    world.render_enabled = true;
    GameObject& cam = world.create("cam");
    cam.transform().set_position({0, 0, -3});
    cam.add_component<Camera>();
    auto green = Material::create({0, 1, 0, 1});
    green->unlit = true;
    world.create("cube").add_component<MeshRenderer>().material = green;
    // A red wall behind the cube, made after it: the depth test keeps it behind.
    auto red = Material::create({1, 0, 0, 1});
    red->unlit = true;
    GameObject& wall = world.create("wall");
    wall.transform().set_position({0, 0, 3});
    wall.transform().set_local_scale({20, 20, 1});
    wall.add_component<MeshRenderer>().material = red;
    ASSERT_TRUE(window.poll());
    world.step(1.0f / 60.0f);
    std::vector<uint8_t> rgba;
    glm::ivec2 size;
    ASSERT_TRUE(world.system<Renderer>().read_pixels(rgba, size));
    EXPECT_TRUE(near_colour(pixel_at(rgba, size, {32, 32}), {0, 255, 0}));
    EXPECT_TRUE(near_colour(pixel_at(rgba, size, {2, 2}), {255, 0, 0}));

    // A thin road on a large ground, as in the main scene:
    // positions and depth must keep full precision (a vertex shader at
    // mediump lets the slab cover the marking).
    world.find("cube")->set_active(false);
    wall.set_active(false);
    cam.transform().set_position({0, 12, -12});
    cam.transform().set_euler_angles({45, 0, 0});
    GameObject& slab = world.create("slab");
    slab.transform().set_position({0, -0.5f, 135});
    slab.transform().set_local_scale({420, 1, 700});
    slab.add_component<MeshRenderer>().material = red;
    GameObject& marking = world.create("marking");
    marking.transform().set_position({0, 0.005f, 140});
    marking.transform().set_local_scale({5, 0.01f, 400});
    marking.add_component<MeshRenderer>().material = green;
    ASSERT_TRUE(window.poll());
    world.step(1.0f / 60.0f);
    ASSERT_TRUE(world.system<Renderer>().read_pixels(rgba, size));
    EXPECT_TRUE(near_colour(pixel_at(rgba, size, {32, 32}), {0, 255, 0}));
}

// Mesa's llvmpipe draws every sample on the CPU: the window takes one sample
// a pixel there unless FF_SAMPLES asks for more, and a bad value is named.
TEST(WindowSamples, TheSoftwareRendererSmoothsOnlyWhenAsked) {
    register_render_types();
    World world;
    Window window(world);
    ASSERT_TRUE(window.open(64, 64)) << window.error();
    EXPECT_LE(window.samples(), 1);
    window.close();

    setenv("FF_SAMPLES", "4", 1);
    ASSERT_TRUE(window.open(64, 64)) << window.error();
    EXPECT_EQ(window.samples(), 4);
    window.close();

    setenv("FF_SAMPLES", "many", 1);
    log::Memory lines;
    const bool opened = window.open(64, 64);
    unsetenv("FF_SAMPLES");
    ASSERT_TRUE(opened) << window.error();
    EXPECT_LE(window.samples(), 1);
    EXPECT_TRUE(lines.contains("FF_SAMPLES: expected a sample count from 0 to 16, got \"many\""));
}
