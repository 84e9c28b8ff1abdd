#include "ads/notices/kvx_privacy_policy.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include <algorithm>

namespace ads {

namespace {

ff::RectTransform* rect_of(ff::Component* c) {
    return c ? c->game_object().get_component<ff::RectTransform>() : nullptr;
}

constexpr float kThumbWidth = 5;  // canvas units of the panel
constexpr float kThumbGap = 9;    // between the view's right edge and the thumb

}  // namespace

void KVXPrivacyPolicy::fields(ff::FieldList<KVXPrivacyPolicy>& f) {
    base_fields(f);
    f.field("maskView", &KVXPrivacyPolicy::maskView).field("scrollBar", &KVXPrivacyPolicy::scrollBar);
}

void KVXPrivacyPolicy::awake() {
    Adapt();
    set_margins(maskView.get());
    lay_out_text();
}

void KVXPrivacyPolicy::on_enable() {
    dragging_ = false;
    set_scroll(0);  // each opening starts at the top of the policy
}

float KVXPrivacyPolicy::scroll_limit() const {
    ff::RectTransform* view = rect_of(maskView.get());
    ff::Text* text = content.get();
    if (!view || !text) return 0;
    const float width = view->rect().size().x;
    const float height = ff::ui::measure_text(text->text, text->font_size, width).y * text->line_spacing;
    return std::max(0.0f, height - view->rect().size().y);
}

// The text's rect: the view's width, the whole text's height, its top at the
// view's top moved up by the scroll.
void KVXPrivacyPolicy::lay_out_text() {
    ff::RectTransform* view = rect_of(maskView.get());
    ff::RectTransform* rt = rect_of(content.get());
    if (!view || !rt) return;
    rt->anchor_min = {0, 1};
    rt->anchor_max = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->size_delta.x = 0;
    rt->size_delta.y = view->rect().size().y + scroll_limit();
    rt->anchored_position = {0, scroll_};

    // The thumb: beside the view, as tall as the part shown, where it is.
    ff::RectTransform* thumb = rect_of(scrollBar.get());
    if (!thumb) return;
    const float limit = scroll_limit();
    thumb->game_object().set_active(limit > 0);
    if (limit <= 0) return;
    const float view_h = view->rect().size().y, text_h = view_h + limit;
    // A fixed-size element hung from the view's top-right anchor.
    thumb->anchor_min = thumb->anchor_max = view->anchor_max;
    thumb->pivot = {0, 1};
    thumb->size_delta = {kThumbWidth, view_h * (view_h / text_h)};
    thumb->anchored_position = {view->offset_max().x + kThumbGap,
                                view->offset_max().y - view_h * (scroll_ / text_h)};
}

void KVXPrivacyPolicy::set_scroll(float value) {
    scroll_ = std::clamp(value, 0.0f, scroll_limit());
    lay_out_text();
}

void KVXPrivacyPolicy::update() {
    ff::RectTransform* view = rect_of(maskView.get());
    if (!view) return;
    const ff::Input& input = world().system<ff::Input>();
    const ff::UiRect on_screen = view->screen_rect();
    const glm::vec2 pointer = input.pointer_position();
    // Pixels per canvas unit of the view (every scale on the way).
    const float own = view->rect().size().y;
    const float pixels_per_unit = own > 0 ? on_screen.size().y / own : 1.0f;

    if (input.pointer_pressed() && on_screen.contains(pointer)) {
        dragging_ = true;
        drag_from_y_ = pointer.y;
    }
    if (dragging_ && input.pointer_held()) {
        // Screen y grows downwards: dragging up (y falls) moves the text up,
        // showing what comes later.
        const float moved = drag_from_y_ - pointer.y;
        drag_from_y_ = pointer.y;
        if (moved != 0 && pixels_per_unit > 0) set_scroll(scroll_ + moved / pixels_per_unit);
    }
    if (!input.pointer_held()) dragging_ = false;
    if (input.wheel() != 0 && on_screen.contains(pointer)) set_scroll(scroll_ - input.wheel() * kWheelStep);
}

}  // namespace ads
