#pragma once
// Light: a directional light (the sun) shining along its object's forward
// (+z), with simple diffuse shading plus an ambient term:
//   colour = material * (ambient + light colour * intensity * max(0, n . -forward))
// The first enabled light lights the scene. A scene without one gets a
// default sun from above and behind the camera (pitch 50, yaw -30) so that it
// still reads; see docs/rendering.md.
//
// Scene files: { "type": "Light", "intensity": 1.0, "ambient": [0.45, 0.47, 0.52, 1] }

#include "engine/core/component.h"
#include "engine/data/fields.h"

#include <glm/glm.hpp>

namespace ff {

class Light : public Component {
public:
    glm::vec4 color{1.0f, 0.97f, 0.92f, 1.0f};
    float intensity = 0.8f;
    glm::vec4 ambient{0.45f, 0.47f, 0.52f, 1.0f};  // light that reaches every surface

    static void fields(FieldList<Light>& f);

protected:
    void on_enable() override;
    void on_disable() override;
};

}  // namespace ff
