#pragma once
// Input: this frame's keyboard, pointer and joystick state of one World.
//
//   Input& in = world.system<Input>();       // made before any system that reads
//                                            // it in its own input_step (systems
//                                            // step in the order they were made)
//   if (in.key_down(key::escape)) ...        // went down in this frame
//   glm::vec2 stick = in.joystick();          // (x, y), each -1 .. 1
//   if (in.pointer_pressed()) ... in.pointer_position() ...
//
// Feeding. The window backend, the on-screen joystick, input scripts and
// tests all feed the same methods (key_event, pointer_event, click_named,
// set_stick). Events fed between frames are queued and applied, in the order
// fed, at the start of the next frame (input_step); the edge flags of one
// frame (key_down, key_up, pointer_pressed, pointer_released) hold for that
// frame only. A press and a release fed before the same frame both show in
// that frame. The stick value is a level, not an event: set_stick takes
// effect at once.
//
// Pointer: the primary mouse button or the first touch; touch and mouse look
// the same. Positions are pixels of the window, origin at the top-left
// corner, y growing downwards.
//
// Joystick: the on-screen stick's value, unless a movement key is held
// (W A S D or the arrow keys): then the keys decide, as a unit vector (a
// diagonal is (±0.707, ±0.707)). W and up give +y, D and right give +x.
//
// Main thread only.

#include "engine/core/system.h"
#include "engine/input/input_script.h"
#include "engine/input/key_code.h"

#include <bitset>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace ff {

class Input : public System {
public:
    explicit Input(World& world);
    ~Input() override;

    // ===== Reading (during a frame) ========================================
    bool key_down(int code) const;                           // went down in this frame
    bool key_up(int code) const;                             // came up in this frame
    bool key_held(int code) const;                           // down now
    bool pointer_pressed() const { return pressed_; }        // went down in this frame
    bool pointer_held() const { return held_; }              // down now
    bool pointer_released() const { return released_; }      // came up in this frame
    glm::vec2 pointer_position() const { return pointer_; }  // pixels, top-left origin
    // Mouse wheel turned in this frame, in notches: + away from the player
    // (scroll up), - towards; 0 when it did not turn.
    float wheel() const { return wheel_; }
    // The movement value game code steers by: each axis -1 .. 1, (0, 0) when
    // released. Keys win over the on-screen stick while any is held.
    glm::vec2 joystick() const;
    // The on-screen stick's own value, as last set.
    glm::vec2 stick() const { return stick_; }
    // Clicks on named buttons (from scripts), oldest first; taking empties the
    // queue. They wait until taken, whichever frame that is.
    std::vector<std::string> take_named_clicks();

    // ===== Feeding (between frames, or from tests) ===========================
    // A key went down or up. A repeated down while held is ignored.
    void key_event(int code, bool down);
    // The pointer is at `position` (pixels) with the button down or up: a
    // press, drag, release or hover move, as it changes the held state.
    void pointer_event(glm::vec2 position, bool down);
    // The on-screen joystick's value (axes clamped to -1 .. 1). Applies at
    // once. The on-screen control calls it when its value changes, not every
    // frame, so that a script's stick values are not overwritten.
    void set_stick(glm::vec2 value);
    // The mouse wheel turned by `notches` (+ away from the player). Turns fed
    // before a frame add up and show in that frame only. Not recorded.
    void wheel_event(float notches) { wheel_pending_ += notches; }
    // A click on the button named `name`, for the UI to take.
    void click_named(std::string name);

    // ===== Scripts ===========================================================
    // Plays a script from now on: a line at time t applies at the first frame
    // whose unscaled time since this call reaches t. Replaces a script that is
    // still playing.
    void play_script(InputScript script);
    bool script_playing() const { return script_next_ < script_.events.size(); }
    // Records every event applied from the next frame on (keys, pointer,
    // named clicks; not the stick, which the on-screen control derives from
    // the pointer), timed from this call. With a file, each frame's lines are
    // written and flushed as they happen; DataError when it cannot be opened.
    void start_recording(const std::filesystem::path& file = {});
    void stop_recording();
    const InputScript& recording() const { return recorded_; }

    void input_step() override;

private:
    struct Fed {
        InputKind kind;  // KeyDown, KeyUp, Press (pointer_event: down), Release (up), Click
        int key = 0;
        glm::vec2 position{0};
        std::string name;
    };
    void apply(const Fed& f);
    void feed_script_line(const InputEvent& e);
    void record(InputEvent e);
    bool valid(int code) const { return code >= 0 && code < key::count; }

    std::vector<Fed> queue_;
    std::vector<Fed> next_frame_;  // the ups of script keys and taps
    std::vector<Fed> later_;       // next_frame_ while it is applied
    std::bitset<key::count> held_keys_, down_keys_, up_keys_;
    bool pressed_ = false, held_ = false, released_ = false;
    glm::vec2 pointer_{0};
    float wheel_ = 0, wheel_pending_ = 0;
    glm::vec2 stick_{0};
    std::vector<std::string> named_clicks_;

    InputScript script_;
    size_t script_next_ = 0;
    double script_start_ = 0;

    bool recording_ = false;
    double record_start_ = 0;
    InputScript recorded_;
    std::ofstream record_file_;
    bool record_dirty_ = false;
};

}  // namespace ff
