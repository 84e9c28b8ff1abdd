#pragma once
// Joystick: the on-screen stick the player steers with. It is floating: a
// press that starts inside the joystick's rect (for example the lower 60 %
// of the screen: anchors (0, 0) .. (1, 0.6)) and on no other interface
// element above it puts the stick's ring where the press began; dragging
// moves the knob, at most `handle_range` canvas units from the centre. The
// value is the knob's offset divided by that range, each axis -1 .. 1
// (+x right, +y up), inside the unit circle; values shorter than
// `dead_zone` read 0; releasing the press returns it to (0, 0).
//
// The stick's value goes to Input (Input::set_stick) whenever it changes,
// and game code steers by Input::joystick(), which also carries the movement
// keys and input-script stick values; value() here returns that same thing.
//
// Drawn while held as a ring and a knob (generated round sprites); with
// `always_visible` the ring and knob rest at the rect's centre when released.

#include "engine/core/component.h"

#include <glm/glm.hpp>

namespace ff {

template <class T> class FieldList;

class Joystick : public Component {
public:
    float handle_range = 100;  // canvas units: knob travel, and the ring's radius
    float dead_zone = 0;       // 0..1 of the range
    glm::vec4 ring_color{1, 1, 1, 0.45f};
    glm::vec4 knob_color{1, 1, 1, 0.85f};
    bool always_visible = false;

    // What the player steers by this frame: Input::joystick().
    glm::vec2 value() const;
    float horizontal() const { return value().x; }
    float vertical() const { return value().y; }
    // This control's own value (0 when released).
    glm::vec2 stick_value() const { return value_; }
    bool held() const { return held_; }
    // Where the ring stands while held (screen pixels).
    glm::vec2 press_origin() const { return origin_; }

    static void fields(FieldList<Joystick>& f);

protected:
    void on_disable() override;

private:
    friend class UiSystem;
    // Driven by UiSystem with screen pixels and the canvas's scale factor.
    void begin(glm::vec2 pixel, float scale);
    void drag(glm::vec2 pixel);
    void end();
    void report();

    bool held_ = false;
    glm::vec2 origin_{0};
    float scale_ = 1;
    glm::vec2 value_{0};
    glm::vec2 reported_{0};
};

}  // namespace ff
