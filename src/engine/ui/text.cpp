#include "engine/ui/text.h"

#include "engine/data/reflection.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace ff {

glm::vec2 Text::preferred_size() const {
    // Measured at the pixel size it is drawn at, so a real font's rounding shows.
    const RectTransform* rt = get_component<RectTransform>();
    const Canvas* canvas = rt ? rt->root_canvas() : nullptr;
    const float scale = canvas ? canvas->scale_factor() : 1.0f;
    return ui::measure_text(text, font_size * scale, 0) / scale;
}

void Text::fields(FieldList<Text>& f) {
    f.field("text", &Text::text)
        .field("font_size", &Text::font_size)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("wrap", &Text::wrap)
        .field("line_spacing", &Text::line_spacing)
        .field("raycast_target", &Text::raycast_target);
}

}  // namespace ff
