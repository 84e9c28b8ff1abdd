/*
 * Fits an element to its sprite, lists the image's data fields, and cuts a laid-out quad down to
 * the part a fill shows, moving the rect and its uv by the same fraction.
 */
#include "engine/ui/image.h"

#include "engine/core/game_object.h"
#include "engine/data/reflection.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>

namespace ff {

void Image::set_native_size() {
    RectTransform* rt = get_component<RectTransform>();
    if (!sprite || !rt) return;
    // With the anchors together the anchor rect has no size, so size_delta alone is the element's
    // size.
    rt->anchor_max = rt->anchor_min;
    rt->size_delta = {static_cast<float>(sprite->width), static_cast<float>(sprite->height)};
}

void Image::fields(FieldList<Image>& f) {
    f.field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("raycast_target", &Image::raycast_target)
        .field("fill_method", &Image::fill_method)
        .field("fill_origin", &Image::fill_origin)
        .field("fill_amount", &Image::fill_amount);
}

namespace ui {

bool apply_fill(UiQuad& q, FillMethod method, int origin, float amount) {
    const float a = std::clamp(amount, 0.0f, 1.0f);
    if (a <= 0) return false;
    if (a >= 1) return true;
    // Screen y grows downwards and uv v from the picture's top, so "bottom"
    // is the max side on both.
    const int axis = method == FillMethod::Horizontal ? 0 : 1;
    const bool keep_max_side = method == FillMethod::Horizontal ? origin == 1 : origin == 0;
    const float extent = q.rect.max[axis] - q.rect.min[axis];
    const float uv_extent = q.uv_max[axis] - q.uv_min[axis];
    // The kept side stays fixed and the other moves in. Vertical, origin 0, amount 0.25 on y
    // 100..200 with v 0..1 leaves y 175..200 and v 0.75..1, the bottom quarter.
    if (keep_max_side) {
        q.rect.min[axis] = q.rect.max[axis] - extent * a;
        q.uv_min[axis] = q.uv_max[axis] - uv_extent * a;
    } else {
        q.rect.max[axis] = q.rect.min[axis] + extent * a;
        q.uv_max[axis] = q.uv_min[axis] + uv_extent * a;
    }
    return true;
}

}  // namespace ui
}  // namespace ff
