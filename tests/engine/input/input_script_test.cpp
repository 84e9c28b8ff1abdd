// Input scripts: the text format, its messages, replay timing and recording
// a session that replays the same.

#include "engine/core/world.h"
#include "engine/data/data_error.h"
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace ff;

namespace {

// One frame at 60 frames a second, so an event at t seconds is due in frame t * 60: 0.50 s falls
// in frame 30.
constexpr float kStep = 1.0f / 60.0f;

// Returns the message of the DataError that parsing throws. Text that parses returns "no error",
// which matches none of the expected messages, so a bad line that gets accepted fails its case.
std::string parse_error(const std::string& text) {
    try {
        InputScript::parse(text, "demo.txt");
    } catch (const DataError& e) {
        return e.what();
    }
    return "no error";
}

// What game code can see of the input in one frame, as text, to compare runs.
std::string frame_state(Input& in) {
    std::ostringstream s;
    // Flags print as 0 or 1, so a frame in which 'a' goes down and stays down begins "a110". Two
    // runs are then compared as plain strings, and a mismatch shows which part differs.
    s << "a" << in.key_down('a') << in.key_held('a') << in.key_up('a') << " esc" << in.key_down(key::escape)
      << " p" << in.pointer_pressed() << in.pointer_held() << in.pointer_released() << " @"
      << in.pointer_position().x << "," << in.pointer_position().y << " j" << in.joystick().x << ","
      << in.joystick().y;
    // Taking the clicks also empties the list, so call this function once per frame: a second call
    // in the same frame would miss them.
    for (const std::string& c : in.take_named_clicks()) s << " click " << c;
    return s.str();
}

std::filesystem::path temp_file(const std::string& name) {
    // The process id keeps test processes running at the same time from writing over each other's
    // file.
    return std::filesystem::temp_directory_path() / ("ff_input_" + std::to_string(getpid()) + "_" + name);
}

}  // namespace

TEST(InputScript, ParsesEveryCommand) {
    // The text also mixes in what the parser has to tolerate: a comment line, a blank line, a
    // comment after a command, times with none to two decimals, and key names in either case.
    const InputScript s = InputScript::parse(R"(# a session
0.5 stick 0 1
2.00 stick -0.5 0   # back a bit
3.10 key a
3.2 keydown Escape
3.3 keyup escape

4 click Canvas/FightButton
4.50 tap 270 800
5.00 press 100 900
5.20 drag 150.5 900
5.40 release 150 900
6 move 1 2
)",
                                             "demo.txt");
    // Fields are time, kind, key code, point and name; those a command does not use stay zero or
    // empty. A stick event keeps its two axes in the point. The comparison is exact, which works
    // because fractions such as -0.5 and 150.5 have exact float values.
    const std::vector<InputEvent> expected = {
        {0.5, InputKind::Stick, 0, {0, 1}, ""},       {2.0, InputKind::Stick, 0, {-0.5f, 0}, ""},
        {3.1, InputKind::Key, 'a', {}, ""},           {3.2, InputKind::KeyDown, key::escape, {}, ""},
        {3.3, InputKind::KeyUp, key::escape, {}, ""}, {4.0, InputKind::Click, 0, {}, "Canvas/FightButton"},
        {4.5, InputKind::Tap, 0, {270, 800}, ""},     {5.0, InputKind::Press, 0, {100, 900}, ""},
        {5.2, InputKind::Drag, 0, {150.5f, 900}, ""}, {5.4, InputKind::Release, 0, {150, 900}, ""},
        {6.0, InputKind::Move, 0, {1, 2}, ""},
    };
    EXPECT_EQ(s.events, expected);
    EXPECT_EQ(InputScript::parse(s.text(), "again").events, expected);  // the written form reads back
}

TEST(InputScript, BadLinesNameTheFileTheLineAndWhatWasExpected) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"0.5 stick 0 1\n\nsoon key a",
         "input script demo.txt line 3: expected a time in seconds, got 'soon'"},
        {"1 jump", "line 1: expected a command (stick, key,"},
        {"1 stick 2 0", "line 1: expected stick: two numbers from -1 to 1, got '2 0'"},
        {"1 stick 0", "line 1: expected stick: two numbers from -1 to 1, got '0'"},
        {"1 key ctrl", "line 1: expected a key name (a..z, 0..9, escape,"},
        {"1 tap 10", "line 1: expected tap: a screen point in pixels (two numbers), got '10'"},
        {"1 click", "line 1: expected click: a button name, got ''"},
        {"-1 key a", "line 1: expected a time in seconds, got '-1'"},
        {"2 key a\n1 key b", "input script demo.txt line 2: time 1 is before the time of the line above"},
    };
    for (const Case& c : cases)
        EXPECT_NE(parse_error(c.text).find(c.message), std::string::npos) << parse_error(c.text);
}

TEST(InputScript, NumbersMustBeFiniteAndInRange) {
    struct Case {
        const char* text;
        const char* message;
    };
    // These look like numbers to the usual conversion functions, so a check for bad syntax alone
    // would let them in. NaN also fails every comparison, so a test such as x < -1 || x > 1 does
    // not catch it. 1e400 is too large for a double, 1e39 is too large for a float, and 1e10 is
    // finite but still refused as a time.
    const Case cases[] = {
        {"nan key n", "line 1: expected a time in seconds, got 'nan'"},
        {"inf key n", "line 1: expected a time in seconds, got 'inf'"},
        {"1e10 key n", "line 1: expected a time in seconds, got '1e10'"},
        {"1e400 key n", "line 1: expected a time in seconds, got '1e400'"},
        {"1 stick nan 0", "line 1: expected stick: two numbers from -1 to 1, got 'nan 0'"},
        {"1 stick 0 -nan", "line 1: expected stick: two numbers from -1 to 1, got '0 -nan'"},
        {"1 tap inf 800", "line 1: expected tap: a screen point in pixels (two numbers), got 'inf 800'"},
        {"1 drag 10 NaN", "line 1: expected drag: a screen point in pixels (two numbers), got '10 NaN'"},
        {"1 move 1e39 0", "line 1: expected move: a screen point in pixels (two numbers), got '1e39 0'"},
    };
    for (const Case& c : cases)
        EXPECT_NE(parse_error(c.text).find(c.message), std::string::npos)
            << c.text << ": " << parse_error(c.text);
}

TEST(InputScript, EveryAcceptedTimeIsWrittenSoThatItReadsBack) {
    // The values run from zero and the smallest written step, 0.0001, up to the limit itself,
    // where rounding while writing must not yield a time that the parser refuses.
    for (double t : {0.0, 0.0001, 12.5, 123456.789, 999999999.9999, kMaxInputTime}) {
        SCOPED_TRACE(t);
        const InputScript s{"t", {{t, InputKind::Key, 'a', {}, ""}}};
        const InputScript back = InputScript::parse(s.text(), "back");
        ASSERT_EQ(back.events.size(), 1u);
        // Times are written to 0.0001 s, so rounding moves one by at most half of that.
        EXPECT_NEAR(back.events[0].time, t, 0.5e-4);
        // Writing the parsed script again gives the same text, so repeated loading and saving does
        // not drift.
        EXPECT_EQ(back.text(), s.text());
    }
}

TEST(InputScript, MissingFileIsADataErrorNamingIt) {
    try {
        InputScript::load("/nonexistent/play.txt");
        // Reached only if load() returns. FAIL leaves the test without throwing, so the handler
        // below does not swallow it.
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "input script /nonexistent/play.txt: cannot be read");
    }
}

// Lines apply at the first frame whose unscaled time since playback reaches
// them, also while the game's time scale is 0 (an ad pausing the game).
TEST(InputScript, ReplaysAtTheRightFrames) {
    World w;
    Input& in = w.system<Input>();
    in.play_script(InputScript::parse("0.50 stick 0 1\n2.00 stick 0 0\n3.10 key a\n4.50 tap 270 800\n", "t"));
    std::vector<int> stick_up, key_a, pressed, released;
    for (int frame = 1; frame <= 300; ++frame) {
        // Frame 100 is about 1.67 s in, so the lines at 2.00, 3.10 and 4.50 s all fall due while
        // scaled time stands still.
        if (frame == 100) w.time.time_scale = 0;
        w.step(kStep);
        if (in.joystick().y == 1) stick_up.push_back(frame);
        if (in.key_down('a')) key_a.push_back(frame);
        // Releases go in as negative frame numbers, so one list holds both the frames and their
        // order.
        if (in.key_up('a')) key_a.push_back(-frame);
        if (in.pointer_pressed()) pressed.push_back(frame);
        if (in.pointer_released()) released.push_back(frame);
    }
    // front() and back() on an empty vector are undefined, so the test has to stop here if the
    // stick never moved.
    ASSERT_FALSE(stick_up.empty());
    EXPECT_EQ(stick_up.front(), 30);                  // 0.50 s at 60 frames a second
    EXPECT_EQ(stick_up.back(), 119);                  // until 2.00 s
    EXPECT_EQ(key_a, (std::vector<int>{186, -187}));  // down at 3.10 s, up one frame later
    // 4.50 s * 60 is frame 270. A tap is pressed in that frame and released in the next one.
    EXPECT_EQ(pressed, std::vector<int>{270});
    EXPECT_EQ(released, std::vector<int>{271});
    EXPECT_EQ(in.pointer_position(), glm::vec2(270, 800));
    EXPECT_FALSE(in.script_playing());
}

// A live session recorded to a file parses back to the same events, and
// replaying it shows game code the same input in every frame.
TEST(InputScript, RecordedSessionReplaysFrameForFrame) {
    const std::filesystem::path file = temp_file("session.txt");
    std::vector<std::string> live;
    {
        World w;
        Input& in = w.system<Input>();
        // Event times have to count from start_recording(): counted from the start of the world,
        // they would replay five frames late.
        w.run_frames(5);  // recording may start mid-run
        in.start_recording(file);
        for (int frame = 1; frame <= 120; ++frame) {
            // Events are fed before the step, so they show in the frame of the same number. The
            // cases cover a held key, two drags within one frame, a key and a pointer that go down
            // and up within one frame, a named click and a hover.
            switch (frame) {  // what a window would feed before these frames
                case 3:
                    in.key_event('a', true);
                    break;
                case 4:
                    in.pointer_event({100.25f, 900}, true);
                    break;
                case 5:
                    in.pointer_event({120, 901}, true);
                    in.pointer_event({150, 902}, true);
                    break;
                case 9:
                    in.pointer_event({150, 902}, false);
                    in.key_event(key::escape, true);
                    in.key_event(key::escape, false);
                    break;
                case 40:
                    in.key_event('a', false);
                    break;
                case 41:
                    in.click_named("FightButton");
                    break;
                case 60:
                    in.pointer_event({7, 8}, false);
                    break;
                case 61:
                    in.pointer_event({200, 300}, true);
                    in.pointer_event({200, 300}, false);
                    break;
            }
            w.step(kStep);
            // Read after the step and once per frame, just as in the replay loop, because reading
            // takes the named clicks.
            live.push_back(frame_state(in));
        }
        in.stop_recording();

        const InputScript parsed = InputScript::load(file);
        const std::vector<InputEvent>& recorded = in.recording().events;
        // The loop below indexes both lists by the same i, so unequal sizes must end the test
        // here.
        ASSERT_EQ(parsed.events.size(), recorded.size());
        // By frame: 1 in 3, 1 in 4, 2 in 5, 3 in 9, 1 each in 40, 41 and 60, and 2 in 61.
        EXPECT_EQ(recorded.size(), 12u);  // every key, pointer and click event, nothing twice
        for (size_t i = 0; i < recorded.size(); ++i) {
            // Copies, so that the times can be set to zero once they are compared with a
            // tolerance; == then checks the remaining fields exactly.
            InputEvent a = parsed.events[i], b = recorded[i];
            EXPECT_NEAR(a.time, b.time, 5e-5) << i;  // written to 0.0001 s
            a.time = b.time = 0;
            EXPECT_EQ(a, b) << format_input_line(b);
        }
    }
    // A fresh world, so that no held key or pointer position carries over from the live run.
    World w;
    Input& in = w.system<Input>();
    in.play_script(InputScript::load(file));
    std::vector<std::string> replay;
    for (int frame = 1; frame <= 120; ++frame) {
        w.step(kStep);
        replay.push_back(frame_state(in));
    }
    EXPECT_EQ(replay, live);
    std::filesystem::remove(file);
}

TEST(InputScript, RecordingToAnUnwritablePathIsADataError) {
    World w;
    // The error comes from start_recording() itself, before any frame is run, so a session is not
    // played through and then lost.
    EXPECT_THROW(w.system<Input>().start_recording("/nonexistent/dir/rec.txt"), DataError);
}
