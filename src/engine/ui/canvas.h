#pragma once
// Canvas: the root of a tree of interface elements, and CanvasScaler: how
// many screen pixels one canvas unit takes.
//
// A screen canvas covers the whole screen; its size in canvas units is the
// screen size in pixels divided by its scale factor. With a scaler in
// "scale with screen size" mode and "match width or height":
//
//   scale = 2 ^ lerp(log2(screen.w / reference.w), log2(screen.h / reference.h), match)
//
// so match 0 keeps the reference width across the screen, match 1 keeps the
// reference height, and values between blend them geometrically. `match` is
// used clamped to 0..1 (a negative value acts as 0). "Expand" takes the
// smaller of the two ratios (the whole reference area stays visible),
// "shrink" the larger. Without a scaler, or in constant-pixel-size mode,
// one canvas unit is `scale_factor` pixels.
//
// A canvas below another canvas is an ordinary element of the outer one
// (its own settings are not used). Root screen canvases draw in order of
// `sort_order`, then in the order they became enabled; later ones are on top
// and get pointer presses first. World-space canvases stand in the world
// (their Transform places them, one canvas unit is one local unit of the
// canvas object) and are drawn behind every screen canvas; they take no
// pointer presses.

#include "engine/core/component.h"

#include <array>
#include <glm/glm.hpp>
#include <utility>

namespace ff {

template <class T> class FieldList;
template <class E> struct EnumNames;

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Component {
public:
    CanvasScaleMode ui_scale_mode = CanvasScaleMode::ConstantPixelSize;
    float scale_factor = 1;                    // constant-pixel-size mode
    glm::vec2 reference_resolution{800, 600};  // canvas units of the reference screen
    ScreenMatchMode screen_match_mode = ScreenMatchMode::MatchWidthOrHeight;
    float match_width_or_height = 0;  // 0 width .. 1 height (clamped when used)

    // Screen pixels per canvas unit on a screen of `screen` pixels.
    float scale_for(glm::vec2 screen) const;

    static void fields(FieldList<CanvasScaler>& f);
};

class Canvas : public Component {
public:
    CanvasRenderMode render_mode = CanvasRenderMode::ScreenSpaceOverlay;
    int sort_order = 0;  // root screen canvases: higher is drawn later (on top)

    // True when no canvas is above this one.
    bool is_root() const;
    // Screen pixels per canvas unit (1 for world-space canvases).
    float scale_factor() const;
    // The canvas's size in canvas units (screen canvases: the screen size
    // divided by scale_factor(); world space: its RectTransform's size_delta).
    glm::vec2 size() const;

    static void fields(FieldList<Canvas>& f);

protected:
    void on_enable() override;
    void on_disable() override;
};

namespace ui {
// The scale of "match width or height" (formula above), `match` clamped to 0..1.
float match_scale(glm::vec2 screen, glm::vec2 reference, float match);
}  // namespace ui

template <> struct EnumNames<CanvasRenderMode> {
    static constexpr std::array<std::pair<CanvasRenderMode, const char*>, 2> values{{
        {CanvasRenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
        {CanvasRenderMode::WorldSpace, "WorldSpace"},
    }};
};
template <> struct EnumNames<CanvasScaleMode> {
    static constexpr std::array<std::pair<CanvasScaleMode, const char*>, 2> values{{
        {CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
        {CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"},
    }};
};
template <> struct EnumNames<ScreenMatchMode> {
    static constexpr std::array<std::pair<ScreenMatchMode, const char*>, 3> values{{
        {ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
        {ScreenMatchMode::Expand, "Expand"},
        {ScreenMatchMode::Shrink, "Shrink"},
    }};
};

}  // namespace ff
