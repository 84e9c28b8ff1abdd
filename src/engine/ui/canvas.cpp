/*
 * Works out how many pixels a canvas unit takes, how large a canvas is in its own units and where
 * its rectangles land on screen. Canvas combines the UiSystem's screen size with the CanvasScaler
 * on its own object. ScreenMap::of copies the resulting scale, or the world matrix for a
 * world-space canvas, so a map must be made anew after the screen, scaler or transform changes.
 */
#include "engine/ui/canvas.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_map.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace ff {

namespace ui {
float match_scale(glm::vec2 screen, glm::vec2 reference, float match) {
    const float t = std::clamp(match, 0.0f, 1.0f);
    // Both sizes must be positive; scale_for checks this first. Blending logarithms lets opposite
    // ratios cancel: 1600 x 300 against 800 x 600 gives 1 and -1, so match 0.5 yields scale 1,
    // where a plain average of 2 and 0.5 would give 1.25.
    const float log_w = std::log2(screen.x / reference.x);
    const float log_h = std::log2(screen.y / reference.y);
    return std::exp2(log_w + (log_h - log_w) * t);
}
}  // namespace ui

float CanvasScaler::scale_for(glm::vec2 screen) const {
    // Falling back to 1 also keeps Canvas::size() from dividing by zero.
    if (ui_scale_mode == CanvasScaleMode::ConstantPixelSize) return scale_factor > 0 ? scale_factor : 1;
    // A reference or screen side of 0 or less would give no usable scale.
    if (reference_resolution.x <= 0 || reference_resolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1;
    // For 540 x 960 against 800 x 600 the ratios are 0.675 and 1.6: Expand takes 0.675, Shrink
    // 1.6.
    const glm::vec2 ratio = screen / reference_resolution;
    switch (screen_match_mode) {
        case ScreenMatchMode::MatchWidthOrHeight:
            return ui::match_scale(screen, reference_resolution, match_width_or_height);
        case ScreenMatchMode::Expand:
            return std::min(ratio.x, ratio.y);
        case ScreenMatchMode::Shrink:
            return std::max(ratio.x, ratio.y);
    }
    return 1;
}

void CanvasScaler::fields(FieldList<CanvasScaler>& f) {
    f.field("ui_scale_mode", &CanvasScaler::ui_scale_mode)
        .field("scale_factor", &CanvasScaler::scale_factor)
        .field("reference_resolution", &CanvasScaler::reference_resolution)
        .field("screen_match_mode", &CanvasScaler::screen_match_mode)
        .field("match_width_or_height", &CanvasScaler::match_width_or_height);
}

bool Canvas::is_root() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->game_object().get_component<Canvas>()) return false;
    return true;
}

float Canvas::scale_factor() const {
    if (render_mode == CanvasRenderMode::WorldSpace) return 1;
    const CanvasScaler* scaler = get_component<CanvasScaler>();
    // A disabled scaler counts as none.
    if (!scaler || !scaler->enabled()) return 1;
    return scaler->scale_for(glm::vec2(world().system<UiSystem>().screen_size()));
}

glm::vec2 Canvas::size() const {
    if (render_mode == CanvasRenderMode::WorldSpace) {
        const RectTransform* rt = get_component<RectTransform>();
        return rt ? rt->size_delta : glm::vec2(100);
    }
    return glm::vec2(world().system<UiSystem>().screen_size()) / scale_factor();
}

void Canvas::on_enable() { world().system<UiSystem>().add_canvas(*this); }
void Canvas::on_disable() {
    // find_system, unlike system in on_enable, may return null, in which case there is no list to
    // leave.
    if (auto* ui = world().find_system<UiSystem>()) ui->remove_canvas(*this);
}

void Canvas::fields(FieldList<Canvas>& f) {
    f.field("render_mode", &Canvas::render_mode).field("sort_order", &Canvas::sort_order);
}

// ===== Screen map ==========================================================

namespace ui {

ScreenMap ScreenMap::of(const Canvas& canvas, UiSystem& ui) {
    ScreenMap m;
    m.screen_height = static_cast<float>(ui.screen_size().y);
    if (canvas.render_mode == CanvasRenderMode::WorldSpace) {
        m.world_space = true;
        m.to_world = canvas.transform().local_to_world();
        // This points at the UiSystem's own projector, so the map must not outlive it. Without
        // one, to_screen and depth return false.
        m.projector = ui.world_projector() ? &ui.world_projector() : nullptr;
    } else {
        m.scale = canvas.scale_factor();
    }
    return m;
}

bool ScreenMap::to_screen(const CanvasRect& r, UiRect& out, float& per_unit) const {
    if (!world_space) {
        // Canvas y grows upwards and screen y downwards, so the top edge comes from max.y. With
        // height 960 and scale 2, y 10..50 becomes 860..940.
        out.min = {r.min.x * scale, screen_height - r.max.y * scale};
        out.max = {r.max.x * scale, screen_height - r.min.y * scale};
        per_unit = scale;
        return true;
    }
    if (!projector) return false;
    // Under rotation or perspective any corner can be the outermost, so all four are projected and
    // their bounding box is returned.
    const glm::vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const glm::vec2& c : corners) {
        glm::vec2 pixel;
        float depth = 0;
        // One corner that cannot be projected fails the whole rectangle, leaving `out` and
        // `per_unit` untouched.
        if (!(*projector)(glm::vec3(to_world * glm::vec4(c, 0, 1)), pixel, depth)) return false;
        lo = glm::min(lo, pixel);
        hi = glm::max(hi, pixel);
    }
    out = {lo, hi};
    const glm::vec2 size = r.size();
    // Height decides, width stands in when the height is 0, and an empty rectangle gives 0. For
    // example, 2 units spanning 90 pixels give 45.
    per_unit = size.y > 0 ? (hi.y - lo.y) / size.y : size.x > 0 ? (hi.x - lo.x) / size.x : 0;
    return true;
}

// Measures the canvas object's origin, so one depth serves the whole canvas.
bool ScreenMap::depth(float& out) const {
    if (!projector) return false;
    glm::vec2 pixel;
    return (*projector)(glm::vec3(to_world * glm::vec4(0, 0, 0, 1)), pixel, out);
}

}  // namespace ui
}  // namespace ff
