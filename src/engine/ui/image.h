#pragma once
// Image: a sprite (or a plain rectangle when it has none) drawn over the
// element's rect, tinted by `color`.
//
// Fill: `fill_amount` (0..1, clamped) cuts the picture along `fill_method`
// from `fill_origin`, the picture's texture coordinates cut with it (the
// visible part is not squeezed). It always applies: 1 shows all, 0 nothing.
//   horizontal: origin 0 keeps the left part, 1 the right part
//   vertical:   origin 0 keeps the bottom part, 1 the top part

#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"

#include <array>
#include <memory>
#include <utility>

namespace ff {

template <class T> class FieldList;
template <class E> struct EnumNames;

enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;  // nullptr: a plain rectangle of `color`
    FillMethod fill_method = FillMethod::Horizontal;
    int fill_origin = 0;    // see above
    float fill_amount = 1;  // 0..1

    // Sets the anchors together (at anchor_min) and the size to the sprite's
    // pixel size, one canvas unit per sprite pixel. No sprite: no change.
    void set_native_size();

    static void fields(FieldList<Image>& f);
};

namespace ui {
// The part of `quad` (a screen-pixel rect with its uv, y down) that a fill
// shows. False when nothing shows (fill 0).
bool apply_fill(UiQuad& quad, FillMethod method, int origin, float amount);
}  // namespace ui

template <> struct EnumNames<FillMethod> {
    static constexpr std::array<std::pair<FillMethod, const char*>, 2> values{{
        {FillMethod::Horizontal, "Horizontal"},
        {FillMethod::Vertical, "Vertical"},
    }};
};

}  // namespace ff
