#pragma once
// RectTransform: where an interface element sits inside its parent's rect.
//
// Canvas units. Each canvas measures its elements in its own units: for a
// screen canvas, screen pixels divided by the canvas's scale factor (see
// canvas.h); +x right, +y UP, origin at the canvas's lower-left corner. The
// draw list turns them into screen pixels (top-left origin, y down).
//
// Layout (the usual anchor model). Inside the parent's rect P:
//   anchor rect   A = P.min + anchor_min * P.size  ..  P.min + anchor_max * P.size
//   size          = A.size + size_delta
//   pivot point   = lerp(A.min, A.max, pivot) + anchored_position
//   own rect      = pivot point - pivot * size  ..  + (1 - pivot) * size
//   offset_min    = own rect min - A.min,  offset_max = own rect max - A.max
// Equal anchors give a fixed-size element placed relative to one point of the
// parent; anchors apart stretch the element with the parent, offsets giving
// the margins. The object's Transform local scale (x, y) then scales the
// element and everything under it about its pivot. The Transform's position
// and rotation are not used by screen layout (elements stay upright).
//
// A canvas's own rect follows the screen (or, in world space, its size_delta);
// an object under a canvas without a RectTransform takes its parent's rect.
// Nothing is cached: every query walks the parent chain, so a change anywhere
// is seen at once.

#include "engine/core/component.h"
#include "engine/ui/draw_list.h"

#include <glm/glm.hpp>

namespace ff {

template <class T> class FieldList;
class Canvas;

// A rectangle in canvas units (y up), min <= max.
struct CanvasRect {
    glm::vec2 min{0};
    glm::vec2 max{0};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool operator==(const CanvasRect&) const = default;
};

// An element's place: its own rect (pivot at the origin) and the map from its
// local units to its root canvas's units (scale, then offset).
struct RectPlacement {
    CanvasRect local;
    glm::vec2 scale{1};
    glm::vec2 offset{0};
    glm::vec2 to_canvas(glm::vec2 p) const { return p * scale + offset; }
    CanvasRect canvas_rect() const;  // `local` in canvas units (min <= max even for negative scales)
};

class RectTransform : public Component {
public:
    glm::vec2 anchor_min{0.5f, 0.5f};  // fractions of the parent rect, 0..1
    glm::vec2 anchor_max{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};     // fraction of the own rect
    glm::vec2 anchored_position{0};  // canvas units, pivot from the anchors' reference point
    glm::vec2 size_delta{100, 100};  // canvas units added to the anchor rect's size

    // Margins from the anchor rect (canvas units). Setting one moves that
    // corner only: the opposite corner and the anchors stay.
    glm::vec2 offset_min() const { return anchored_position - size_delta * pivot; }
    glm::vec2 offset_max() const { return anchored_position + size_delta * (1.0f - pivot); }
    void set_offset_min(glm::vec2 value);
    void set_offset_max(glm::vec2 value);
    // Both anchors at one point of the parent (fields only; the rect may move).
    void set_anchors(glm::vec2 anchor) { anchor_min = anchor_max = anchor; }
    // Makes the rect `size` canvas units with the current anchors (the pivot stays put).
    void set_size(glm::vec2 size);

    // The own rect, in own units (before this element's scale), relative to
    // the pivot: min = -pivot * size.
    CanvasRect rect() const;
    // The own rect in its root canvas's units, every scale applied.
    CanvasRect canvas_rect() const;
    // The own rect in screen pixels (screen canvases; for world-space ones,
    // the projected bounds, or an empty rect without a projector).
    UiRect screen_rect() const;
    // The canvas that lays this element out (the outermost above it), or nullptr.
    Canvas* root_canvas() const;

    static void fields(FieldList<RectTransform>& f);
};

namespace ui {
// The placement of a child laid out inside `parent` with the child's fields
// and local scale (x, y).
RectPlacement place_child(const RectPlacement& parent, const RectTransform& child, glm::vec2 scale);
// An object without a RectTransform: its parent's rect, scaled about the parent's pivot.
RectPlacement pass_through(const RectPlacement& parent, glm::vec2 scale);
// A root canvas's own placement (its size, centred; see canvas.h).
RectPlacement canvas_placement(const Canvas& canvas);
// The placement of any object's transform (walks up to its canvas). An
// object outside every canvas is laid out in a rect of its own size.
RectPlacement placement_of(const Transform& t);
}  // namespace ui

}  // namespace ff
