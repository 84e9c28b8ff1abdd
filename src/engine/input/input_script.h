#pragma once
// Input scripts: a session's input as timed text lines (format in
// docs/formats.md, "Input scripts"), played into Input by a headless run
// (`--input FILE`) and written by a windowed one (`--record FILE`).
//
//   # seconds  command  arguments
//   0.50 stick 0 1          on-screen stick value (x, y), each -1 .. 1
//   3.10 key a              key a goes down, and up one frame later
//   4.00 click FightButton  a click on the named button
//   4.50 tap 270 800        pointer press, release one frame later (pixels, top-left origin)
//
// Times are seconds of unscaled game time since playback (or recording)
// began; a line applies at the first frame that has reached it.

#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ff {

enum class InputKind {
    Stick,    // value: the on-screen stick's axes
    Key,      // key goes down, and up at the next frame
    KeyDown,  // key goes down and stays held
    KeyUp,    // key comes up
    Press,    // value: pointer position; primary button / first touch goes down
    Drag,     // pointer moves while held
    Release,  // pointer comes up
    Move,     // pointer moves while up (mouse hover)
    Tap,      // press, and release at the next frame, at one point
    Click,    // name: a click on the named button, for the UI to take
};

struct InputEvent {
    double time = 0;  // seconds since the script began
    InputKind kind = InputKind::Stick;
    int key = 0;         // key code (engine/input/key_code.h) of the key kinds
    glm::vec2 value{0};  // stick axes, or pointer position in pixels
    std::string name;    // button name of a click
    bool operator==(const InputEvent&) const = default;
};

// Slack when comparing a frame's time with a line's time: recorded times are
// written to 0.0001 s, and every frame step is much longer than this.
constexpr double kInputTimeSlack = 1e-4;
// The latest time a line may have (about 31 years): every time up to it is
// written to 0.0001 s and reads back as written.
constexpr double kMaxInputTime = 1e9;

struct InputScript {
    std::string file;                // names the script in messages
    std::vector<InputEvent> events;  // times never decrease

    // Parses the text; a bad line throws DataError
    // "input script <file> line <n>: expected ..., got '...'".
    static InputScript parse(std::string_view text, const std::string& file);
    // Reads and parses a file; DataError names the file when it cannot be read.
    static InputScript load(const std::filesystem::path& path);
    // The script in its file format, one line per event (parses back to equal events).
    std::string text() const;
};

// One line of the file format for an event (no newline).
std::string format_input_line(const InputEvent& e);

}  // namespace ff
