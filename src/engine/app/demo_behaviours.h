#pragma once
// Behaviours of the small demo scene that shows the engine working before
// (and beside) the game: a box that walks under the joystick and one that spins.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/text.h"

namespace ff {

// Walks its object on the ground plane at `speed` metres per second times the
// joystick's deflection.
class DemoMover : public Behaviour {
public:
    float speed = 4;
    void update() override;
    static void fields(FieldList<DemoMover>& f);  // defined in the .cpp
};

// Turns its object about the world up axis at `degrees_per_second`.
class DemoSpinner : public Behaviour {
public:
    float degrees_per_second = 90;
    void update() override;
    static void fields(FieldList<DemoSpinner>& f);  // defined in the .cpp
};

// Counts the presses of a button (its onClick calls `press`) on a label.
class DemoCounter : public Behaviour {
public:
    Ref<Text> label;
    int presses = 0;
    void press();
    static void fields(FieldList<DemoCounter>& f);
};

void register_demo_types();

}  // namespace ff
