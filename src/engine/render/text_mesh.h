#pragma once
// TextMesh: a text label standing in the world (a build site's price tag).
// The text is drawn in the plane of its object, centred vertically on the
// object's position and aligned horizontally by `alignment`; `size` is the
// height of one line in metres. With `face_camera` the label turns to face
// the main camera every frame (upright on screen); without it, it keeps its
// object's rotation and reads from the side its -z faces (like a quad).
// Joins the Renderer while enabled and active.
//
// Scene files: { "type": "TextMesh", "text": "30", "size": 1.2, "color": [1, 1, 1, 1] }
// Game code changes `text` directly.

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/render/font.h"

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <utility>

namespace ff {

template <> struct EnumNames<TextAlign> {
    static constexpr std::array<std::pair<TextAlign, const char*>, 3> values{{
        {TextAlign::Left, "left"},
        {TextAlign::Center, "center"},
        {TextAlign::Right, "right"},
    }};
};

class TextMesh : public Component {
public:
    std::string text;   // UTF-8; '\n' breaks lines
    float size = 1.0f;  // line height, metres
    glm::vec4 color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::Center;
    bool face_camera = true;

    static void fields(FieldList<TextMesh>& f);

protected:
    void on_enable() override;
    void on_disable() override;
};

}  // namespace ff
