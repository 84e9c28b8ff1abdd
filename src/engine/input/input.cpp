/*
 * Gathers key, pointer and click events between frames and turns them into per-frame input state.
 * Key, pointer and click calls only queue an event; input_step, run once a frame, clears last
 * frame's edges, adds the script lines that are due and passes the queue through apply, which
 * updates the state and records what changed. Scripts feed through the same calls as live input,
 * so both follow the same rules. The stick skips the queue and changes at once.
 */
#include "engine/input/input.h"

#include "engine/core/world.h"
#include "engine/data/data_error.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ff {

Input::Input(World& world) : System(world) {}
Input::~Input() = default;

// ===== Reading =============================================================

bool Input::key_down(int code) const { return valid(code) && down_keys_[static_cast<size_t>(code)]; }
bool Input::key_up(int code) const { return valid(code) && up_keys_[static_cast<size_t>(code)]; }
bool Input::key_held(int code) const { return valid(code) && held_keys_[static_cast<size_t>(code)]; }

// Keys win over the stick. Diagonals are scaled to length 1: D and W give (1, 1), length about
// 1.414, so the result is about (0.707, 0.707). Holding both D and the right arrow still counts as
// 1.
glm::vec2 Input::joystick() const {
    auto held = [this](int a, int b) { return key_held(a) || key_held(b); };
    const glm::vec2 keys{float(held('d', key::right)) - float(held('a', key::left)),
                         float(held('w', key::up)) - float(held('s', key::down))};
    const bool any =
        held('d', key::right) || held('a', key::left) || held('w', key::up) || held('s', key::down);
    // Tests the keys, not their sum, so opposite keys that cancel don't let the stick through.
    if (!any) return stick_;
    const float length = std::sqrt(keys.x * keys.x + keys.y * keys.y);
    return length > 1 ? keys / length : keys;  // opposite keys held together cancel to (0, 0)
}

// Hands over the clicks and leaves the list empty. input_step doesn't clear it, so clicks pile up
// across frames until taken.
std::vector<std::string> Input::take_named_clicks() {
    std::vector<std::string> out;
    out.swap(named_clicks_);
    return out;
}

// ===== Feeding =============================================================

void Input::key_event(int code, bool down) {
    // apply indexes the key sets by this code with no range check of its own.
    if (!valid(code)) return;
    queue_.push_back(Fed{down ? InputKind::KeyDown : InputKind::KeyUp, code, {}, {}});
}

void Input::pointer_event(glm::vec2 position, bool down) {
    queue_.push_back(Fed{down ? InputKind::Press : InputKind::Release, 0, position, {}});
}

void Input::set_stick(glm::vec2 value) { stick_ = glm::clamp(value, glm::vec2(-1), glm::vec2(1)); }

void Input::click_named(std::string name) { queue_.push_back(Fed{InputKind::Click, 0, {}, std::move(name)}); }

// ===== Frame ===============================================================

void Input::input_step() {
    const double now = world().time.unscaled_time();
    down_keys_.reset();
    up_keys_.reset();
    pressed_ = released_ = false;
    wheel_ = std::exchange(wheel_pending_, 0.0f);

    // The second halves of last frame's script taps and key presses come first.
    later_.swap(next_frame_);
    // A tap's release must run before this frame's presses, or a new press would find the pointer
    // still held and count as a drag.
    for (const Fed& f : later_) apply(f);
    later_.clear();

    // Lines run in file order, several in one frame if it was long. With a start at 10.0, a line
    // at 1.5 is due once the clock reaches 11.5, less the slack.
    while (script_playing() && script_.events[script_next_].time <= now - script_start_ + kInputTimeSlack)
        feed_script_line(script_.events[script_next_++]);

    for (size_t i = 0; i < queue_.size(); ++i) apply(queue_[i]);
    queue_.clear();

    if (record_dirty_) {
        record_file_.flush();
        record_dirty_ = false;
    }
}

// Edges come from changes against the held state. A key pressed and released within one frame ends
// with both edges set and held false.
void Input::apply(const Fed& f) {
    const size_t code = static_cast<size_t>(f.key);
    switch (f.kind) {
        case InputKind::KeyDown:
            if (held_keys_[code]) return;  // auto-repeat
            held_keys_[code] = down_keys_[code] = true;
            record(InputEvent{0, InputKind::KeyDown, f.key, {}, {}});
            return;
        case InputKind::KeyUp:
            if (!held_keys_[code]) return;
            held_keys_[code] = false;
            up_keys_[code] = true;
            record(InputEvent{0, InputKind::KeyUp, f.key, {}, {}});
            return;
        case InputKind::Press: {  // the pointer, down
            const InputKind what = held_ ? InputKind::Drag : InputKind::Press;
            if (!held_) pressed_ = true;
            held_ = true;
            pointer_ = f.position;
            record(InputEvent{0, what, 0, f.position, {}});
            return;
        }
        case InputKind::Release: {  // the pointer, up
            const InputKind what = held_ ? InputKind::Release : InputKind::Move;
            if (held_) released_ = true;
            held_ = false;
            pointer_ = f.position;
            record(InputEvent{0, what, 0, f.position, {}});
            return;
        }
        case InputKind::Click:
            named_clicks_.push_back(f.name);
            record(InputEvent{0, InputKind::Click, 0, {}, f.name});
            return;
        default:
            return;
    }
}

void Input::feed_script_line(const InputEvent& e) {
    switch (e.kind) {
        case InputKind::Stick:
            set_stick(e.value);
            return;
        case InputKind::Key:
            key_event(e.key, true);
            next_frame_.push_back(Fed{InputKind::KeyUp, e.key, {}, {}});
            return;
        case InputKind::KeyDown:
            key_event(e.key, true);
            return;
        case InputKind::KeyUp:
            key_event(e.key, false);
            return;
        case InputKind::Press:
        case InputKind::Drag:
            // Press and Drag feed alike because apply picks between them again from whether the
            // pointer is held.
            pointer_event(e.value, true);
            return;
        case InputKind::Release:
        case InputKind::Move:
            pointer_event(e.value, false);
            return;
        case InputKind::Tap:
            pointer_event(e.value, true);
            next_frame_.push_back(Fed{InputKind::Release, 0, e.value, {}});
            return;
        case InputKind::Click:
            click_named(e.name);
            return;
    }
}

// ===== Scripts =============================================================

void Input::play_script(InputScript script) {
    script_ = std::move(script);
    script_next_ = 0;
    script_start_ = world().time.unscaled_time();
}

// An empty path records in memory only. The earlier recording is stopped first, since an open
// stream can't be opened again.
void Input::start_recording(const std::filesystem::path& file) {
    stop_recording();
    if (!file.empty()) {
        record_file_.open(file, std::ios::binary | std::ios::trunc);
        if (!record_file_) throw DataError("input recording " + file.string() + ": cannot be written");
        record_file_ << "# Flagfront input script: seconds, command, arguments (docs/formats.md)\n";
        record_file_.flush();
    }
    recorded_ = InputScript{file.string(), {}};
    record_start_ = world().time.unscaled_time();
    recording_ = true;
}

// Leaves recorded_ in place, so the events stay until the next start_recording.
void Input::stop_recording() {
    if (record_file_.is_open()) record_file_.close();
    recording_ = false;
    record_dirty_ = false;
}

void Input::record(InputEvent e) {
    if (!recording_) return;
    e.time = std::max(0.0, world().time.unscaled_time() - record_start_);
    if (record_file_.is_open()) {
        record_file_ << format_input_line(e) << '\n';
        record_dirty_ = true;
    }
    recorded_.events.push_back(std::move(e));
}

}  // namespace ff
