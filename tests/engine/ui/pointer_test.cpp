// Pointer routing: clicks are a press and a release on the same button,
// presses on the interface do not reach the world, the floating joystick
// reports its axes to Input, and input-script clicks find buttons by name.

#include "ui_fixture.h"

#include "engine/core/log.h"

using namespace ff;
using fftest::kStep;
using fftest::UiTest;

namespace {

// Game code that taps 3D objects: counts presses the interface let through.
class WorldTapper : public Behaviour {
public:
    int taps = 0;
    void update() override {
        if (world().system<Input>().pointer_pressed() && !ui::pointer_over_ui(world())) ++taps;
    }
};

}  // namespace

// Hello world: a button in the middle of the screen is clicked by a press
// and a release inside it.
TEST_F(UiTest, PressAndReleaseInsideClicks) {
    Canvas& canvas = make_canvas();
    int clicks = 0;
    Button& button = make_button(canvas.game_object(), "Fight", {270, 480}, {200, 80}, &clicks);
    press({270, 480});
    EXPECT_TRUE(button.pressed());
    EXPECT_EQ(clicks, 0) << "a press alone is no click";
    release({300, 500});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.pressed());
}

TEST_F(UiTest, OnlyAReleaseOverTheSameButtonClicks) {
    Canvas& canvas = make_canvas();
    int a = 0, b = 0;
    make_button(canvas.game_object(), "A", {270, 480}, {200, 80}, &a);
    make_button(canvas.game_object(), "B", {270, 760}, {200, 80}, &b);  // pixels y 160..240

    press({270, 480});
    release({270, 700});  // released outside: nothing
    press({270, 480});
    release({270, 200});  // released over another button: nothing
    press({270, 700});
    release({270, 480});  // pressed outside, released inside: nothing
    EXPECT_EQ(a + b, 0);

    press({270, 480});
    input().pointer_event({270, 700}, true);  // dragged out, and back
    world.step(kStep);
    release({250, 470});
    EXPECT_EQ(a, 1);

    input().pointer_event({270, 200}, true);  // a tap within one frame
    input().pointer_event({270, 200}, false);
    world.step(kStep);
    EXPECT_EQ(b, 1);
}

TEST_F(UiTest, TopMostElementTakesThePress) {
    Canvas& back = make_canvas({}, 0, "Back");
    Canvas& front = make_canvas({}, 0, "Front");
    front.sort_order = 1;
    int lower = 0, upper = 0, covered = 0;
    make_button(back.game_object(), "Covered", {270, 480}, {100, 100}, &covered);
    make_button(front.game_object(), "Lower", {270, 480}, {100, 100}, &lower);
    Button& top = make_button(front.game_object(), "Upper", {270, 480}, {100, 100}, &upper);
    // A label on the upper button: it catches nothing, so the button does.
    RectTransform& caption = make_rect(top.game_object(), "Caption", {0, 0}, {1, 1}, {0, 0});
    caption.game_object().add_component<Text>().text = "出击";
    press({270, 480});
    release({270, 480});
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower + covered, 0);

    // An image child (a raycast target) passes the press up to its button.
    caption.game_object().add_component<Image>();
    press({270, 480});
    release({270, 480});
    EXPECT_EQ(upper, 2);

    // Hidden, the upper button leaves the press to the one below.
    top.game_object().set_active(false);
    press({270, 480});
    release({270, 480});
    EXPECT_EQ(lower, 1);
}

TEST_F(UiTest, PressOnTheInterfaceDoesNotReachTheWorld) {
    Canvas& canvas = make_canvas();
    int clicks = 0;
    Button& button = make_button(canvas.game_object(), "Fight", {270, 480}, {200, 80}, &clicks);
    RectTransform& label =
        make_rect(canvas.game_object(), "Level", {0.5f, 1}, {0.5f, 1}, {300, 60}, {0, -40});
    label.game_object().add_component<Text>().text = "关卡 1";
    WorldTapper& tapper = world.create("Tapper").add_component<WorldTapper>();

    press({270, 480});  // on the button
    EXPECT_TRUE(ui().pointer_over_ui());
    EXPECT_FALSE(ui().press_reaches_world());
    release({270, 480});
    EXPECT_EQ(tapper.taps, 0);
    EXPECT_EQ(clicks, 1);

    press({270, 40});  // on the label only: labels catch nothing
    release({270, 40});
    press({20, 900});  // on nothing
    EXPECT_TRUE(ui().press_reaches_world());
    EXPECT_FALSE(ui().pointer_over_ui());
    release({20, 900});
    EXPECT_EQ(tapper.taps, 2);

    // A button that cannot be clicked still shields the world.
    button.interactable = false;
    press({270, 480});
    release({270, 480});
    EXPECT_EQ(tapper.taps, 2);
    EXPECT_EQ(clicks, 1);
}

// Hovering (no press) is tested when asked, once a frame, and never carried
// into a later frame: a button that goes away or a pointer that moves off it
// reads false in the next frame.
TEST_F(UiTest, HoverIsAnsweredForTheFrameItIsAskedIn) {
    Canvas& canvas = make_canvas();
    int clicks = 0;
    Button& button = make_button(canvas.game_object(), "Fight", {270, 480}, {200, 80}, &clicks);
    EXPECT_FALSE(ui().pointer_over_ui()) << "no pointer yet";

    input().pointer_event({270, 480}, false);  // moved over the button
    world.step(kStep);
    EXPECT_TRUE(ui().pointer_over_ui());
    button.game_object().set_active(false);
    EXPECT_TRUE(ui().pointer_over_ui()) << "the answer holds for the frame";
    world.step(kStep);
    EXPECT_FALSE(ui().pointer_over_ui()) << "the button is gone";

    button.game_object().set_active(true);
    world.step(kStep);
    EXPECT_TRUE(ui().pointer_over_ui());
    input().pointer_event({20, 900}, false);  // moved off it
    world.step(kStep);
    EXPECT_FALSE(ui().pointer_over_ui());
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, MaskedChildrenTakePressesOnlyInsideTheMask) {
    Canvas& canvas = make_canvas();
    RectTransform& view = make_rect(canvas.game_object(), "View", {0, 0}, {0, 0}, {100, 100}, {50, 910});
    view.game_object().add_component<Mask>();
    int clicks = 0;
    make_button(view.game_object(), "Long", {50, -150}, {100, 400}, &clicks);  // reaches far below the view
    press({50, 300});
    release({50, 300});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ui().element_at({50, 300}), nullptr);
    press({50, 50});
    release({50, 50});
    EXPECT_EQ(clicks, 1);
}

// The floating joystick over the lower 60 % of the screen.
TEST_F(UiTest, JoystickAxesFollowTheDrag) {
    Canvas& canvas = make_canvas();
    RectTransform& area = make_rect(canvas.game_object(), "Stick", {0, 0}, {1, 0.6f}, {0, 0});
    Joystick& stick = area.game_object().add_component<Joystick>();
    stick.handle_range = 100;
    WorldTapper& tapper = world.create("Tapper").add_component<WorldTapper>();

    press({270, 800});
    EXPECT_TRUE(stick.held());
    EXPECT_EQ(stick.press_origin(), glm::vec2(270, 800));
    EXPECT_EQ(stick.value(), glm::vec2(0, 0));
    ASSERT_EQ(ui::draw_list(world).quads.size(), 2u) << "ring and knob";

    struct Drag {
        glm::vec2 to, value;
    };
    const Drag drags[] = {
        {{320, 800}, {0.5f, 0}},           // right
        {{270, 740}, {0, 0.6f}},           // up the screen is +y
        {{270, 1000}, {0, -1}},            // beyond the range: clamped
        {{370, 700}, {0.7071f, 0.7071f}},  // diagonal, inside the unit circle
    };
    for (const Drag& d : drags) {
        input().pointer_event(d.to, true);
        world.step(kStep);
        EXPECT_NEAR(stick.value().x, d.value.x, 1e-4) << d.to.x << "," << d.to.y;
        EXPECT_NEAR(stick.value().y, d.value.y, 1e-4) << d.to.x << "," << d.to.y;
        EXPECT_EQ(input().joystick(), stick.value()) << "reported to Input";
    }
    const UiDrawList& list = ui::draw_list(world);
    EXPECT_NEAR(list.quads[1].rect.center().x, 270 + 70.71f, 1e-2) << "knob follows";

    release({370, 700});
    EXPECT_FALSE(stick.held());
    EXPECT_EQ(input().joystick(), glm::vec2(0, 0));
    EXPECT_TRUE(ui::draw_list(world).quads.empty()) << "hidden when released";
    EXPECT_EQ(tapper.taps, 0) << "steering is no tap";

    press({270, 100});  // the upper part of the screen is not the stick's
    EXPECT_FALSE(stick.held());
    release({270, 100});
    EXPECT_EQ(tapper.taps, 1);
}

TEST_F(UiTest, JoystickRangeScalesWithTheCanvasAndHasADeadZone) {
    ui().set_screen_size({1080, 1920});
    Canvas& canvas = make_canvas({540, 960}, 1);  // 2 px per unit
    Joystick& stick = make_rect(canvas.game_object(), "Stick", {0, 0}, {1, 0.6f}, {0, 0})
                          .game_object()
                          .add_component<Joystick>();
    stick.dead_zone = 0.2f;
    press({500, 1500});
    input().pointer_event({600, 1500}, true);  // 100 px = 50 units of 100
    world.step(kStep);
    EXPECT_NEAR(stick.value().x, 0.5f, 1e-4);
    input().pointer_event({530, 1500}, true);  // 0.15: inside the dead zone
    world.step(kStep);
    EXPECT_EQ(stick.value(), glm::vec2(0, 0));
    input().pointer_event({600, 1500}, true);
    world.step(kStep);
    stick.game_object().set_active(false);  // hidden mid-drag: the stick lets go
    EXPECT_EQ(input().joystick(), glm::vec2(0, 0));
}

TEST_F(UiTest, ScriptStickValuesAreNotOverwrittenByAnIdleJoystick) {
    Canvas& canvas = make_canvas();
    Joystick& stick = make_rect(canvas.game_object(), "Stick", {0, 0}, {1, 0.6f}, {0, 0})
                          .game_object()
                          .add_component<Joystick>();
    input().set_stick({0, 1});
    world.run_frames(3);
    EXPECT_EQ(stick.value(), glm::vec2(0, 1));
}

TEST_F(UiTest, NamedClicksFindTheActiveButton) {
    Canvas& canvas = make_canvas();
    int hidden = 0, shown = 0;
    Button& first = make_button(canvas.game_object(), "FightButton", {100, 100}, {50, 50}, &hidden);
    first.game_object().set_active(false);
    make_button(canvas.game_object(), "FightButton", {300, 100}, {50, 50}, &shown);
    log::Memory log;
    input().click_named("FightButton");
    input().click_named("Canvas/Nothing");
    world.step(kStep);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 0);
    EXPECT_TRUE(log.contains("click Canvas/Nothing: no active button named 'Canvas/Nothing'"));

    // A huge name from a script is quoted by its start and its length.
    log.clear();
    input().click_named(std::string(10'000'000, 'x'));
    world.step(kStep);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_LT(log.lines[0].size(), 1000u);
    EXPECT_TRUE(log.contains("xxx... (10000000 bytes)")) << log.lines[0].substr(0, 300);
}

TEST_F(UiTest, ListenersRunInOrderAndCanBeRemoved) {
    Canvas& canvas = make_canvas();
    Button& button = make_button(canvas.game_object(), "B", {100, 100}, {50, 50}, nullptr);
    std::string order;
    const int a = button.on_click.add([&] { order += "a"; });
    button.on_click.add([&] { throw std::runtime_error("boom"); });
    button.on_click.add([&] { order += "c"; });
    log::Memory log;
    EXPECT_TRUE(button.click());
    EXPECT_EQ(order, "ac") << "a throwing listener ends only itself";
    EXPECT_TRUE(log.contains("boom"));
    button.on_click.remove(a);
    button.click();
    EXPECT_EQ(order, "acc");
    button.set_enabled(false);
    EXPECT_FALSE(button.click());
}

// The toast shows for about two seconds of unscaled time, also while paused.
TEST_F(UiTest, ToastExpires) {
    make_canvas();
    world.time.time_scale = 0;
    ui::show_toast(world, "广告加载失败");
    ASSERT_NE(ui::current_toast(world), nullptr);
    EXPECT_EQ(*ui::current_toast(world), "广告加载失败");
    const UiDrawList& list = ui::draw_list(world);
    ASSERT_EQ(list.texts.size(), 1u);
    EXPECT_EQ(list.texts[0].utf8, "广告加载失败");
    EXPECT_GT(list.texts[0].rect.min.y, 960 / 2) << "in the lower half";
    EXPECT_EQ(list.commands.back().kind, UiDrawCommand::Kind::Text) << "over everything";

    world.run_frames(114, kStep);  // 1.9 s
    EXPECT_NE(ui::current_toast(world), nullptr);
    world.run_frames(7, kStep);  // 2.0167 s
    EXPECT_EQ(ui::current_toast(world), nullptr);
    EXPECT_TRUE(ui::draw_list(world).texts.empty());
}
