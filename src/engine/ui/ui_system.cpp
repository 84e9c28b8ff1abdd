#include "engine/ui/ui_system.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/mask.h"
#include "engine/ui/screen_map.h"
#include "engine/ui/text.h"
#include "engine/ui/toast.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace ff {

// ===== Index ================================================================
//   Walking a canvas tree   (shared by drawing and hit testing)
//   Hit testing and pointer routing
//   Draw list
//   Toast
//   Free functions

namespace {

struct Clip {
    bool on = false;
    UiRect rect;
    bool contains(glm::vec2 p) const { return !on || rect.contains(p); }
    Clip narrowed(const UiRect& r) const {
        if (!on) return {true, r};
        return {true,
                {glm::max(rect.min, r.min), glm::max(glm::max(rect.min, r.min), glm::min(rect.max, r.max))}};
    }
};

// The toolkit's components on one object, found in one pass by exact type
// (a failed dynamic_cast costs a walk of the class tree with name compares,
// and the walk below meets every component of every element each frame).
// Types are compared by the identity of their type_info, which is one object
// per type in a program linked as one binary (the engine is static
// libraries). Classes derived from the toolkit's are not drawn. Enabled
// state is left to the users.
struct Parts {
    RectTransform* rect = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    Joystick* joystick = nullptr;
    Mask* mask = nullptr;
};

Parts parts_of(const GameObject& go) {
    Parts p;
    const auto& all = go.components();
    for (size_t i = 1; i < all.size(); ++i) {  // 0 is the Transform
        Component* raw = all[i].get();
        const std::type_info* t = &typeid(*raw);
        if (t == &typeid(RectTransform)) p.rect = static_cast<RectTransform*>(raw);
        else if (t == &typeid(Image)) p.image = static_cast<Image*>(raw);
        else if (t == &typeid(Text)) p.text = static_cast<Text*>(raw);
        else if (t == &typeid(Button)) p.button = static_cast<Button*>(raw);
        else if (t == &typeid(Joystick)) p.joystick = static_cast<Joystick*>(raw);
        else if (t == &typeid(Mask)) p.mask = static_cast<Mask*>(raw);
    }
    return p;
}

bool on(const Component* c) { return c && c->enabled(); }

// One element reached by the walk: its object and toolkit parts, its rect in
// pixels (valid when `shown`), pixels per canvas unit there, and the clip it
// draws in.
struct Element {
    GameObject& object;
    const Parts& parts;
    UiRect rect;
    float per_unit;
    bool shown;
    const Clip& clip;
};

// Visits `go` and its active children depth first, parents before children
// and siblings in order: the draw order, back to front.
template <class Visit>
void walk(GameObject& go, const Parts& parts, const RectPlacement& placement, const ui::ScreenMap& map,
          Clip clip, Visit& visit) {
    UiRect rect;
    float per_unit = 0;
    const bool shown = map.to_screen(placement.canvas_rect(), rect, per_unit);
    // Text and the joystick's reach grow with the element's own scale (and
    // its parents'), as its rect does.
    per_unit *= std::abs(placement.scale.y);
    visit(Element{go, parts, rect, per_unit, shown, clip});
    if (on(parts.mask)) clip = shown ? clip.narrowed(rect) : Clip{true, {}};
    for (Transform* child_t : go.transform().children()) {
        GameObject& child = child_t->game_object();
        if (!child.active_self()) continue;
        const glm::vec2 scale(child_t->local_scale());
        const Parts child_parts = parts_of(child);
        walk(child, child_parts,
             child_parts.rect ? ui::place_child(placement, *child_parts.rect, scale)
                              : ui::pass_through(placement, scale),
             map, clip, visit);
    }
}

template <class Visit> void walk_canvas(Canvas& canvas, UiSystem& ui, Visit& visit) {
    walk(canvas.game_object(), parts_of(canvas.game_object()), ui::canvas_placement(canvas),
         ui::ScreenMap::of(canvas, ui), Clip{}, visit);
}

bool usable(const Canvas* c) { return c && c->is_active_and_enabled() && c->is_root(); }

}  // namespace

UiSystem::UiSystem(World& world) : System(world) {
    world.system<Input>();  // made first, so that its input_step runs before ours
}
UiSystem::~UiSystem() = default;

void UiSystem::set_screen_size(glm::ivec2 pixels) { screen_ = glm::max(pixels, glm::ivec2(1)); }

void UiSystem::add_canvas(Canvas& c) {
    if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
}
void UiSystem::remove_canvas(Canvas& c) { std::erase(canvases_, &c); }

// Root screen canvases by sort order, then the order they were enabled
// (insertion sort: stable, and it allocates nothing).
void UiSystem::sort_canvases() {
    draw_order_.clear();
    for (Canvas* c : canvases_)
        if (usable(c) && c->render_mode == CanvasRenderMode::ScreenSpaceOverlay) draw_order_.push_back(c);
    for (size_t i = 1; i < draw_order_.size(); ++i)
        for (size_t k = i; k > 0 && draw_order_[k - 1]->sort_order > draw_order_[k]->sort_order; --k)
            std::swap(draw_order_[k - 1], draw_order_[k]);
}

// ===== Hit testing and pointer routing =======================================

struct UiSystem::Hit {
    GameObject* element = nullptr;  // the top-most raycast target
    Button* button = nullptr;       // nearest enabled button on it or above
    Joystick* joystick = nullptr;   // nearest enabled joystick, when no button is nearer
    float scale = 1;                // pixels per canvas unit of its canvas
};

UiSystem::Hit UiSystem::hit_at(glm::vec2 pixel) {
    sort_canvases();
    Hit hit;
    for (Canvas* canvas : draw_order_) {
        const float scale = canvas->scale_factor();
        auto visit = [&](const Element& e) {
            if (!e.shown || !e.rect.contains(pixel) || !e.clip.contains(pixel)) return;
            const Parts& p = e.parts;
            if ((on(p.image) && p.image->raycast_target) || (on(p.text) && p.text->raycast_target) ||
                on(p.joystick)) {
                hit.element = &e.object;
                hit.scale = scale;
            }
        };
        walk_canvas(*canvas, *this, visit);
    }
    if (!hit.element) return hit;
    for (Transform* t = &hit.element->transform(); t; t = t->parent()) {
        const Parts p = parts_of(t->game_object());
        if (on(p.button)) {
            hit.button = p.button;
            return hit;
        }
        if (on(p.joystick)) {
            hit.joystick = p.joystick;
            return hit;
        }
    }
    return hit;
}

GameObject* UiSystem::element_at(glm::vec2 pixel) { return hit_at(pixel).element; }

void UiSystem::press(glm::vec2 pixel) {
    const Hit hit = hit_at(pixel);
    press_on_ui_ = hit.element != nullptr;
    press_reaches_world_ = !press_on_ui_;
    if (hit.button) {
        pressed_button_ = hit.button;
        hit.button->pressed_ = true;
    } else if (hit.joystick) {
        held_joystick_ = hit.joystick;
        hit.joystick->begin(pixel, hit.scale);
    }
}

void UiSystem::release(glm::vec2 pixel) {
    if (Button* b = pressed_button_.get()) {
        b->pressed_ = false;
        if (hit_at(pixel).button == b) b->click();
    }
    pressed_button_ = nullptr;
    if (Joystick* j = held_joystick_.get()) j->end();
    held_joystick_ = nullptr;
}

void UiSystem::click_named(const std::string& name) {
    auto clickable = [](GameObject* go) -> Button* {
        if (!go || !go->active_in_hierarchy()) return nullptr;
        for (Button* b : go->get_components<Button>())
            if (b->enabled() && b->interactable) return b;
        return nullptr;
    };
    Button* button = nullptr;
    if (name.find('/') != std::string::npos) {
        button = clickable(world().find(name));
    } else {
        for (GameObject* go : world().objects())
            if (go->name() == name && (button = clickable(go))) break;
    }
    if (!button) {
        const std::string shown = log::excerpt(name);
        log::warning("click " + shown + ": no active button named '" + shown + "'");
        return;
    }
    button->click();
}

void UiSystem::input_step() {
    Input& in = world().system<Input>();
    for (const std::string& name : in.take_named_clicks()) click_named(name);

    press_reaches_world_ = false;
    const glm::vec2 at = in.pointer_position();
    if (!in.pointer_pressed() && !in.pointer_held() && !in.pointer_released()) press_on_ui_ = false;
    // Both edges in one frame: held at the end means the release came first.
    const bool release_first = in.pointer_pressed() && in.pointer_released() && in.pointer_held();
    if (release_first) release(at);
    if (in.pointer_pressed()) press(at);
    if (in.pointer_held())
        if (Joystick* j = held_joystick_.get(); j && j->held()) j->drag(at);
    if (in.pointer_released() && !release_first) release(at);
    // A press made this frame has just hit-tested this very point.
    over_ui_ = press_on_ui_;
    hover_known_ = press_on_ui_ || in.pointer_pressed();
    hover_at_ = at;
}

bool UiSystem::pointer_over_ui() {
    if (!hover_known_) {
        over_ui_ = element_at(hover_at_) != nullptr;
        hover_known_ = true;
    }
    return over_ui_;
}

// ===== Draw list ============================================================

namespace {

const Sprite& joystick_ring() {
    static const std::shared_ptr<Sprite> s = Sprite::round(128, 10, "sprites/builtin/joystick_ring");
    return *s;
}
const Sprite& joystick_knob() {
    static const std::shared_ptr<Sprite> s = Sprite::round(128, 0, "sprites/builtin/joystick_knob");
    return *s;
}

}  // namespace

// Text runs are reused from frame to frame (their strings keep their
// storage), so a steady interface allocates nothing once warmed up.
struct UiSystem::ListBuilder {
    UiDrawList& list;
    size_t& texts_used;

    void command(UiDrawCommand::Kind kind, uint32_t index, const Clip& clip) {
        list.commands.push_back(UiDrawCommand{kind, index, clip.on, clip.rect});
    }
    void quad(const UiQuad& q, const Clip& clip) {
        command(UiDrawCommand::Kind::Quad, static_cast<uint32_t>(list.quads.size()), clip);
        list.quads.push_back(q);
    }
    // The next text run to fill in (its string keeps last frame's storage).
    UiTextRun& text(const Clip& clip) {
        command(UiDrawCommand::Kind::Text, static_cast<uint32_t>(texts_used), clip);
        if (texts_used == list.texts.size()) list.texts.emplace_back();
        return list.texts[texts_used++];
    }

    void image(const Image& img, const Element& e) {
        if (on(e.parts.mask) && !e.parts.mask->show_mask_graphic) return;
        UiQuad q;
        q.rect = e.rect;
        q.color = img.color;
        if (const Button* b = e.parts.button; on(b))
            q.color *= !b->interactable ? b->disabled_tint : b->pressed() ? b->pressed_tint : glm::vec4(1);
        q.sprite = img.sprite.get();
        if (ui::apply_fill(q, img.fill_method, img.fill_origin, img.fill_amount)) quad(q, e.clip);
    }

    void label(const Text& t, const Element& e) {
        if (t.text.empty()) return;
        UiTextRun& run = text(e.clip);
        run.utf8.assign(t.text);
        run.rect = e.rect;
        run.font_size_px = t.font_size * e.per_unit;
        run.color = t.color;
        run.alignment = t.alignment;
        run.wrap = t.wrap;
        run.line_spacing = t.line_spacing;
    }

    void stick(const Joystick& j, const Element& e) {
        if (!j.held() && !j.always_visible) return;
        const glm::vec2 centre = j.held() ? j.press_origin() : e.rect.center();
        const float range = j.handle_range * e.per_unit;
        const glm::vec2 v = j.stick_value();
        const glm::vec2 knob = centre + glm::vec2(v.x, -v.y) * range;
        quad(UiQuad{{centre - range, centre + range}, j.ring_color, &joystick_ring()}, e.clip);
        quad(UiQuad{{knob - range * 0.45f, knob + range * 0.45f}, j.knob_color, &joystick_knob()}, e.clip);
    }

    // An object's picture, then its label, then its stick.
    void operator()(const Element& e) {
        if (!e.shown) return;
        if (on(e.parts.image)) image(*e.parts.image, e);
        if (on(e.parts.text)) label(*e.parts.text, e);
        if (on(e.parts.joystick)) stick(*e.parts.joystick, e);
    }
};

const UiDrawList& UiSystem::draw_list() {
    list_.quads.clear();
    list_.commands.clear();
    list_.screen_size = screen_;
    texts_used_ = 0;
    ListBuilder builder{list_, texts_used_};

    // World-space canvases first, farthest first (insertion sort: stable).
    world_order_.clear();
    if (projector_) {
        for (Canvas* c : canvases_) {
            float depth = 0;
            if (usable(c) && c->render_mode == CanvasRenderMode::WorldSpace &&
                ui::ScreenMap::of(*c, *this).depth(depth))
                world_order_.emplace_back(depth, c);
        }
        for (size_t i = 1; i < world_order_.size(); ++i)
            for (size_t k = i; k > 0 && world_order_[k - 1].first < world_order_[k].first; --k)
                std::swap(world_order_[k - 1], world_order_[k]);
        for (auto& [depth, c] : world_order_) walk_canvas(*c, *this, builder);
    }

    sort_canvases();
    for (Canvas* c : draw_order_) walk_canvas(*c, *this, builder);
    append_toast(builder);
    list_.texts.resize(texts_used_);
    return list_;
}

// ===== Toast ================================================================

void UiSystem::show_toast(std::string text, float seconds) {
    log::info("toast: " + log::excerpt(text));
    toast_ = std::move(text);
    toast_start_ = world().time.unscaled_time();
    toast_until_ = toast_start_ + std::max(seconds, 0.0f);
}

const std::string* UiSystem::toast() const {
    return world().time.unscaled_time() < toast_until_ ? &toast_ : nullptr;
}

// A dark box with white text, centred, its lower edge 140 px above the
// screen's (sizes for a 540-pixel-wide portrait screen, scaled with the
// shorter side); it fades out over its last quarter second.
void UiSystem::append_toast(ListBuilder& builder) {
    if (!toast()) return;
    const glm::vec2 screen(screen_);
    const float unit = std::min(screen.x, screen.y) / 540.0f;
    const float font = 26 * unit;
    const glm::vec2 pad{24 * unit, 14 * unit};
    const glm::vec2 text = ui::measure_text(toast_, font, screen.x * 0.8f);
    const glm::vec2 size = text + pad * 2.0f;
    const float bottom = screen.y - 140 * unit;
    const UiRect box{{(screen.x - size.x) * 0.5f, bottom - size.y}, {(screen.x + size.x) * 0.5f, bottom}};
    const float left = static_cast<float>(toast_until_ - world().time.unscaled_time());
    const float alpha = std::clamp(left / 0.25f, 0.0f, 1.0f);

    builder.quad(UiQuad{box, {0.08f, 0.08f, 0.08f, 0.82f * alpha}}, Clip{});
    UiTextRun& run = builder.text(Clip{});
    run.utf8.assign(toast_);
    run.rect = {box.min + pad, box.max - pad};
    run.font_size_px = font;
    run.color = {1, 1, 1, alpha};
    run.alignment = TextAlignment::MiddleCenter;
    run.wrap = true;
    run.line_spacing = 1;
}

// ===== Free functions =======================================================

namespace ui {
const UiDrawList& draw_list(World& world) { return world.system<UiSystem>().draw_list(); }
void set_screen_size(World& world, glm::ivec2 pixels) { world.system<UiSystem>().set_screen_size(pixels); }
void set_world_projector(World& world, WorldProjector projector) {
    world.system<UiSystem>().set_world_projector(std::move(projector));
}
glm::ivec2 screen_size(World& world) { return world.system<UiSystem>().screen_size(); }
bool pointer_over_ui(World& world) { return world.system<UiSystem>().pointer_over_ui(); }
void show_toast(World& world, std::string text, float seconds) {
    world.system<UiSystem>().show_toast(std::move(text), seconds);
}
const std::string* current_toast(World& world) { return world.system<UiSystem>().toast(); }
}  // namespace ui

}  // namespace ff
