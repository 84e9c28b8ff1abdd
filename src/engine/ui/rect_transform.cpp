/*
 * Works out where an interface element sits by walking up its parents on every query.
 * placement_of() recurses to the root canvas, and each level on the way back applies
 * place_child(), or pass_through() for an object without a RectTransform. The result is a rect
 * about the pivot plus a scale and offset to canvas units, which rect(), canvas_rect() and
 * screen_rect() read; the last also needs a ScreenMap. The setters here write only size_delta and
 * anchored_position.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen_map.h"
#include "engine/ui/ui_system.h"

namespace ff {

CanvasRect RectPlacement::canvas_rect() const {
    const glm::vec2 a = to_canvas(local.min), b = to_canvas(local.max);
    return {glm::min(a, b), glm::max(a, b)};
}

void RectTransform::set_offset_min(glm::vec2 value) {
    // Raising the lower-left corner shrinks the size by the same amount, and the pivot follows by
    // its share so the upper-right corner stays. At position 0 with pivot 0.5 and size 100, a move
    // of 10 gives size 90 and position 5, and offset_max is still 5 + 45 = 50.
    const glm::vec2 moved = value - offset_min();
    size_delta -= moved;
    anchored_position += moved * (1.0f - pivot);
}

void RectTransform::set_offset_max(glm::vec2 value) {
    const glm::vec2 moved = value - offset_max();
    size_delta += moved;
    anchored_position += moved * pivot;
}

void RectTransform::set_size(glm::vec2 size) {
    const Transform* parent = transform().parent();
    const glm::vec2 parent_size = parent ? ui::placement_of(*parent).local.size() : glm::vec2(0);
    // Takes off what the anchors already give: anchors 0..1 in a parent 300 wide need size_delta
    // -100 for a width of 200. Without a parent nothing is taken off, matching placement_of().
    size_delta = size - (anchor_max - anchor_min) * parent_size;
}

CanvasRect RectTransform::rect() const { return ui::placement_of(transform()).local; }
CanvasRect RectTransform::canvas_rect() const { return ui::placement_of(transform()).canvas_rect(); }

UiRect RectTransform::screen_rect() const {
    Canvas* canvas = root_canvas();
    if (!canvas) return {};
    const ui::ScreenMap map = ui::ScreenMap::of(*canvas, world().system<UiSystem>());
    UiRect out;
    float per_unit = 0;
    if (!map.to_screen(canvas_rect(), out, per_unit)) return {};
    return out;
}

Canvas* RectTransform::root_canvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->game_object().get_component<Canvas>()) found = c;
    return found;
}

void RectTransform::fields(FieldList<RectTransform>& f) {
    f.field("anchor_min", &RectTransform::anchor_min)
        .field("anchor_max", &RectTransform::anchor_max)
        .field("pivot", &RectTransform::pivot)
        .field("anchored_position", &RectTransform::anchored_position)
        .field("size_delta", &RectTransform::size_delta);
}

namespace ui {

RectPlacement place_child(const RectPlacement& parent, const RectTransform& child, glm::vec2 scale) {
    const glm::vec2 parent_size = parent.local.size();
    const glm::vec2 a_min = parent.local.min + child.anchor_min * parent_size;
    const glm::vec2 a_max = parent.local.min + child.anchor_max * parent_size;
    const glm::vec2 size = a_max - a_min + child.size_delta;
    const glm::vec2 pivot_point = a_min + (a_max - a_min) * child.pivot + child.anchored_position;
    RectPlacement out;
    out.local = {-child.pivot * size, (1.0f - child.pivot) * size};
    out.scale = parent.scale * scale;
    // The pivot point is in the parent's local units, so the parent's map carries it; the child's
    // own scale does not move it. With parent scale 2 and offset 100, a pivot point at 10 lands at
    // 120.
    out.offset = parent.to_canvas(pivot_point);
    return out;
}

RectPlacement placement_of(const Transform& t) {
    const GameObject& go = t.game_object();
    const RectTransform* rt = go.get_component<RectTransform>();
    const glm::vec2 scale(t.local_scale());
    // A root canvas ends the walk here, before its parents or its own local scale can count.
    if (const Canvas* canvas = go.get_component<Canvas>(); canvas && canvas->is_root())
        return canvas_placement(*canvas);
    if (!t.parent()) {
        RectPlacement out;
        if (rt) out.local = {-rt->pivot * rt->size_delta, (1.0f - rt->pivot) * rt->size_delta};
        out.scale = scale;
        return out;
    }
    const RectPlacement parent = placement_of(*t.parent());
    return rt ? place_child(parent, *rt, scale) : pass_through(parent, scale);
}

RectPlacement pass_through(const RectPlacement& parent, glm::vec2 scale) {
    RectPlacement out = parent;
    out.scale = parent.scale * scale;
    return out;
}

RectPlacement canvas_placement(const Canvas& canvas) {
    RectPlacement out;
    const glm::vec2 size = canvas.size();
    if (canvas.render_mode == CanvasRenderMode::WorldSpace) {
        // Canvas units are the canvas object's local units, origin at its pivot.
        const RectTransform* rt = canvas.get_component<RectTransform>();
        const glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
        out.local = {-pivot * size, (1.0f - pivot) * size};
    } else {
        // Centred on the canvas; canvas units start at its lower-left corner.
        out.local = {-size * 0.5f, size * 0.5f};
        // A 540 x 960 canvas has the local rect -270..270 by -480..480, and this offset of (270,
        // 480) brings its lower-left corner to (0, 0).
        out.offset = size * 0.5f;
    }
    return out;
}

}  // namespace ui
}  // namespace ff
