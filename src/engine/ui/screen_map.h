#pragma once
// How a root canvas's units become screen pixels (inside the module).
//   screen canvas: pixel = (x * scale, screen_height - y * scale)
//   world space:   the canvas object's local point (x, y, 0) through its
//                  Transform, then the renderer's projector; a rect becomes
//                  the bounds of its four projected corners.

#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/rect_transform.h"

#include <glm/glm.hpp>

namespace ff {
class UiSystem;
namespace ui {

struct ScreenMap {
    bool world_space = false;
    float scale = 1;          // screen canvases: pixels per canvas unit
    float screen_height = 0;  // pixels
    glm::mat4 to_world{1};    // world space: canvas units to world
    const ui::WorldProjector* projector = nullptr;

    static ScreenMap of(const Canvas& canvas, UiSystem& ui);
    // The rect in pixels, and pixels per canvas unit there. False when it
    // cannot be shown (world space: behind the camera, or no projector).
    bool to_screen(const CanvasRect& r, UiRect& out, float& per_unit) const;
    // World space: the depth of the canvas origin (false when not shown).
    bool depth(float& out) const;
};

}  // namespace ui
}  // namespace ff
