#pragma once
// Graphic: the base of interface elements that draw (Image, Text). Its rect
// is the object's RectTransform. A graphic with `raycast_target` set catches
// pointer presses that land on its rect (the top-most one wins) and hands
// them to the nearest Button or Joystick on its object or above it; a press
// caught by any graphic does not reach the 3D world (ui_system.h).

#include "engine/core/component.h"

#include <glm/glm.hpp>

namespace ff {

class Graphic : public Component {
public:
    glm::vec4 color{1, 1, 1, 1};  // straight RGBA, 0..1
    bool raycast_target = true;
};

}  // namespace ff
