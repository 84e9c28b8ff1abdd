#pragma once
// Text: a screen label. Its text (UTF-8; Chinese and Latin) is drawn inside
// the element's rect at `font_size` canvas units (scaled to pixels with the
// canvas), in `color`, placed by `alignment`, broken into lines at the rect's
// width when `wrap` is set. Text outside the rect is still drawn.
//
// Labels do not catch pointer presses unless `raycast_target` is set (off by
// default, unlike images), so a caption over the battlefield never swallows
// a tap or a joystick press.

#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"

#include <array>
#include <string>
#include <utility>

namespace ff {

template <class T> class FieldList;
template <class E> struct EnumNames;

class Text : public Graphic {
public:
    Text() {
        color = {0.196f, 0.196f, 0.196f, 1};
        raycast_target = false;
    }

    std::string text;
    float font_size = 14;  // canvas units
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wrap = true;
    float line_spacing = 1;

    // The size the text takes in canvas units on one line per '\n' (no wrapping).
    glm::vec2 preferred_size() const;

    static void fields(FieldList<Text>& f);
};

template <> struct EnumNames<TextAlignment> {
    static constexpr std::array<std::pair<TextAlignment, const char*>, 9> values{{
        {TextAlignment::UpperLeft, "UpperLeft"},
        {TextAlignment::UpperCenter, "UpperCenter"},
        {TextAlignment::UpperRight, "UpperRight"},
        {TextAlignment::MiddleLeft, "MiddleLeft"},
        {TextAlignment::MiddleCenter, "MiddleCenter"},
        {TextAlignment::MiddleRight, "MiddleRight"},
        {TextAlignment::LowerLeft, "LowerLeft"},
        {TextAlignment::LowerCenter, "LowerCenter"},
        {TextAlignment::LowerRight, "LowerRight"},
    }};
};

}  // namespace ff
