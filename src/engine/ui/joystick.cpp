/*
 * Turns a press in screen pixels into a stick value measured from where the press began. The value
 * passes through report(), which tells the world's Input only about changes, while value() reads
 * the stick back from Input.
 */
#include "engine/ui/joystick.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/input/input.h"

#include <algorithm>

namespace ff {

glm::vec2 Joystick::value() const { return world().system<Input>().joystick(); }

void Joystick::begin(glm::vec2 pixel, float scale) {
    held_ = true;
    origin_ = pixel;
    scale_ = scale > 0 ? scale : 1;
    value_ = {0, 0};
    report();
}

void Joystick::drag(glm::vec2 pixel) {
    if (!held_) return;
    const float range = std::max(handle_range, 1e-3f) * scale_;                 // pixels
    glm::vec2 v{(pixel.x - origin_.x) / range, (origin_.y - pixel.y) / range};  // y up
    const float length = glm::length(v);
    // With handle_range 100 and scale 2 the range is 200 pixels, so a 300 pixel pull gives 1.5 and
    // is cut to 1.
    if (length > 1) v /= length;
    // `length` is still the uncut one, so a pull past the range gets through even a dead_zone of
    // 1.
    if (length < std::clamp(dead_zone, 0.0f, 1.0f)) v = {0, 0};
    value_ = v;
    report();
}

void Joystick::end() {
    held_ = false;
    value_ = {0, 0};
    report();
}

void Joystick::report() {
    if (value_ == reported_) return;  // only changes, so script stick values stand
    reported_ = value_;
    world().system<Input>().set_stick(value_);
}

void Joystick::on_disable() {
    if (held_ || reported_ != glm::vec2(0)) end();
}

void Joystick::fields(FieldList<Joystick>& f) {
    f.field("handle_range", &Joystick::handle_range)
        .field("dead_zone", &Joystick::dead_zone)
        .field("ring_color", &Joystick::ring_color)
        .field("knob_color", &Joystick::knob_color)
        .field("always_visible", &Joystick::always_visible);
}

}  // namespace ff
