/*
 * Moves or turns an object a little each frame, counts button presses, and registers these
 * behaviours with the fields that data can set.
 */
#include "engine/app/demo_behaviours.h"

#include "engine/data/reflection.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"

namespace ff {

void DemoMover::update() {
    const glm::vec2 stick = world().system<Input>().joystick();
    const float dt = world().time.delta_time();
    // The stick's y drives z, and the 0 leaves the height alone. Full deflection at speed 4 moves
    // 0.08 in a frame of 0.02 s.
    transform().translate(glm::vec3(stick.x, 0, stick.y) * speed * dt);
}

void DemoSpinner::update() {
    const float dt = world().time.delta_time();
    // The new turn stands on the left of the product, so it goes about the world's y axis even
    // when the object is tilted. At 90 degrees per second, a frame of 0.02 s turns it by 1.8
    // degrees.
    transform().set_rotation(glm::angleAxis(glm::radians(degrees_per_second * dt), glm::vec3(0, 1, 0)) *
                             transform().rotation());
}

void DemoCounter::press() {
    ++presses;
    // Presses are counted even without a label.
    if (label) label->text = "按下 " + std::to_string(presses) + " 次";
}

void DemoCounter::fields(FieldList<DemoCounter>& f) {
    f.field("label", &DemoCounter::label)
        .field("presses", &DemoCounter::presses)
        .method("press", &DemoCounter::press);
}

void register_demo_types() {
    register_component<DemoCounter>("DemoCounter");
    register_component<DemoMover>("DemoMover");
    register_component<DemoSpinner>("DemoSpinner");
}

void DemoMover::fields(FieldList<DemoMover>& f) { f.field("speed", &DemoMover::speed); }

void DemoSpinner::fields(FieldList<DemoSpinner>& f) {
    f.field("degrees_per_second", &DemoSpinner::degrees_per_second);
}

}  // namespace ff
