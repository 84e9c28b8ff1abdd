// Input: what game code reads in a frame after the window (or a test) fed it.

#include "engine/core/world.h"
#include "engine/input/input.h"

#include <gtest/gtest.h>

using namespace ff;

namespace {
// One frame at 60 frames a second. Fed events become visible at a step, so the tests feed first,
// step, then read.
constexpr float kStep = 1.0f / 60.0f;
}

// Hello world: a key fed between frames went down in the next frame only, and
// is held until it comes up.
TEST(Input, KeyWentDownForOneFrameAndIsHeldUntilUp) {
    World w;
    Input& in = w.system<Input>();
    in.key_event(key::escape, true);
    EXPECT_FALSE(in.key_down(key::escape));  // nothing shows before the frame
    w.step(kStep);
    EXPECT_TRUE(in.key_down(key::escape));
    EXPECT_TRUE(in.key_held(key::escape));
    // The key is already held, so another down event must not count as a new press.
    in.key_event(key::escape, true);  // auto-repeat from the window
    w.step(kStep);
    EXPECT_FALSE(in.key_down(key::escape));
    EXPECT_TRUE(in.key_held(key::escape));
    in.key_event(key::escape, false);
    w.step(kStep);
    EXPECT_TRUE(in.key_up(key::escape));
    EXPECT_FALSE(in.key_held(key::escape));
    // The release shows for one frame, just as the press does.
    w.step(kStep);
    EXPECT_FALSE(in.key_up(key::escape));
}

TEST(Input, DownAndUpBeforeOneFrameBothShowInIt) {
    World w;
    Input& in = w.system<Input>();
    // Both events arrive before the step. Comparing only the key's state from one frame to the
    // next would find it up both times and lose the keystroke, so down and up are noted separately
    // while held gives the final state.
    in.key_event(key::backspace, true);
    in.key_event(key::backspace, false);
    in.pointer_event({10, 20}, true);
    in.pointer_event({10, 20}, false);
    w.step(kStep);
    EXPECT_TRUE(in.key_down(key::backspace));
    EXPECT_TRUE(in.key_up(key::backspace));
    EXPECT_FALSE(in.key_held(key::backspace));
    EXPECT_TRUE(in.pointer_pressed());
    EXPECT_TRUE(in.pointer_released());
    EXPECT_FALSE(in.pointer_held());
}

TEST(Input, PointerPressDragRelease) {
    World w;
    Input& in = w.system<Input>();
    // The flag says whether the button is down, not what happened. Press, drag, release and hover
    // follow from comparing it with the previous event: true after false is a press, true after
    // true is a drag.
    in.pointer_event({100, 900}, true);
    w.step(kStep);
    EXPECT_TRUE(in.pointer_pressed());
    EXPECT_TRUE(in.pointer_held());
    EXPECT_EQ(in.pointer_position(), glm::vec2(100, 900));
    in.pointer_event({150, 900}, true);
    w.step(kStep);
    EXPECT_FALSE(in.pointer_pressed());  // a drag is no new press
    EXPECT_TRUE(in.pointer_held());
    EXPECT_EQ(in.pointer_position(), glm::vec2(150, 900));
    // The release comes with a new position, and that is the one to be read, not the last drag
    // point.
    in.pointer_event({150, 910}, false);
    w.step(kStep);
    EXPECT_TRUE(in.pointer_released());
    EXPECT_FALSE(in.pointer_held());
    EXPECT_EQ(in.pointer_position(), glm::vec2(150, 910));
    in.pointer_event({5, 5}, false);  // hover: moves, presses nothing
    w.step(kStep);
    EXPECT_FALSE(in.pointer_pressed() || in.pointer_released() || in.pointer_held());
    EXPECT_EQ(in.pointer_position(), glm::vec2(5, 5));
}

TEST(Input, MovementKeysWinOverTheStickWhileHeld) {
    World w;
    Input& in = w.system<Input>();
    EXPECT_EQ(in.joystick(), glm::vec2(0, 0));
    // Unlike key events, the stick is readable at once, without a step. The -3 becomes -1, while
    // 0.25 is in range and stays.
    in.set_stick({0.25f, -3});  // axes are clamped
    EXPECT_EQ(in.joystick(), glm::vec2(0.25f, -1));

    struct Case {
        std::vector<int> keys;
        glm::vec2 expected;
    };
    // About 0.707 on each axis gives a diagonal of length 1, so two keys together move no faster
    // than one.
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {{'w'}, {0, 1}},      {{'s'}, {0, -1}},       {{'a'}, {-1, 0}},     {{'d'}, {1, 0}},
        {{key::up}, {0, 1}},  {{key::left}, {-1, 0}}, {{'w', 'd'}, {d, d}}, {{key::down, 'a'}, {-d, -d}},
        {{'a', 'd'}, {0, 0}},  // opposite keys cancel, and still win over the stick
    };
    // Each case lets go of its keys and steps again, so the next one starts with none held. The
    // stick stays at (0.25, -1) throughout, which is what makes the {0, 0} case telling: falling
    // back to the stick would show.
    for (const Case& c : cases) {
        for (int k : c.keys) in.key_event(k, true);
        w.step(kStep);
        EXPECT_NEAR(in.joystick().x, c.expected.x, 1e-6f) << key::name(c.keys[0]);
        EXPECT_NEAR(in.joystick().y, c.expected.y, 1e-6f) << key::name(c.keys[0]);
        for (int k : c.keys) in.key_event(k, false);
        w.step(kStep);
        EXPECT_EQ(in.joystick(), glm::vec2(0.25f, -1)) << "the stick again once the keys are up";
    }
}

TEST(Input, NamedClicksWaitUntilTaken) {
    World w;
    Input& in = w.system<Input>();
    in.click_named("FightButton");
    EXPECT_TRUE(in.take_named_clicks().empty());  // not before the frame
    w.step(kStep);
    // Fed after the first click became visible, and then left for three frames. Both clicks are
    // still there afterwards, in the order they were made.
    in.click_named("Canvas/Retry");
    w.run_frames(3);
    EXPECT_EQ(in.take_named_clicks(), (std::vector<std::string>{"FightButton", "Canvas/Retry"}));
    // Taking the clicks removes them, so one click cannot be acted on twice.
    EXPECT_TRUE(in.take_named_clicks().empty());
}

TEST(KeyCode, NamesRoundTrip) {
    // Any code here must come back from its own name, including 300, which is neither a letter nor
    // a digit.
    for (int code : {int('a'), int('z'), int('0'), key::escape, key::backspace, key::space, key::up,
                     key::left, key::f1, key::f12, 300})
        EXPECT_EQ(key::from_name(key::name(code)), code) << key::name(code);
    // Escape and backspace keep their ASCII values, 27 and 8.
    EXPECT_EQ(key::from_name("escape"), 27);
    EXPECT_EQ(key::from_name("backspace"), 8);
    // Case is ignored, and a letter gives its lowercase code, the form in which the tests feed
    // keys.
    EXPECT_EQ(key::from_name("A"), 'a');
    EXPECT_EQ(key::from_name("Escape"), key::escape);
    // Unknown names give -1, and so do f13, just past the last function key tested, and a code
    // number that is too large.
    EXPECT_EQ(key::from_name("ctrl"), -1);
    EXPECT_EQ(key::from_name("f13"), -1);
    EXPECT_EQ(key::from_name("code9999"), -1);
}
