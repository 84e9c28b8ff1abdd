#pragma once
// UiSystem: the interface of one World: screen size, layout, pointer
// routing, named clicks, the toast, and the draw list.
//
//   UiSystem& ui = world.system<UiSystem>();
//   ui.set_screen_size({1080, 1920});                 // the window, on resize
//   if (input.pointer_pressed() && !ui.pointer_over_ui()) tap_the_world();
//
// Frame. Its input_step runs right after Input's (the system makes Input
// first, so Input is fed before the interface reads it):
//   1 named clicks from Input (input scripts) click the active Button on the
//     active object of that name or path;
//   2 a press: the top-most raycast target under the pointer (screen
//     canvases from the highest sort order down, within a canvas the last
//     drawn first; masks cut targets to their rect) catches it. The press
//     then belongs to the nearest Button (interactable or not) or Joystick on
//     that element's object or above it; a press caught by the interface
//     never reaches the 3D world: pointer_over_ui() is true from the press
//     through the frame of its release;
//   3 a drag moves the held joystick; a release over the button that took
//     the press clicks it.
// Behaviours see the result in update(): read pointer_over_ui() before
// acting on Input's pointer_pressed() for taps on 3D objects.
//
// Layout is computed on every query (nothing cached); draw_list() lays out
// everything for the current state.

#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/rect_transform.h"

#include <string>
#include <vector>

namespace ff {

class Canvas;
class Button;
class Joystick;
class GameObject;

class UiSystem : public System {
public:
    explicit UiSystem(World& world);
    ~UiSystem() override;

    // ===== Screen ==========================================================
    glm::ivec2 screen_size() const { return screen_; }
    void set_screen_size(glm::ivec2 pixels);  // sizes below 1 become 1

    // ===== Pointer ===========================================================
    // True when the pointer is over an interface element now, or its current
    // press (held, or released in this frame) began on one. Without a press,
    // the hover test is made when first asked in a frame (at the pointer's
    // place of that frame) and kept for the rest of it: a frame in which
    // nobody asks walks no interface tree.
    bool pointer_over_ui();
    // True in the frame of a press that no interface element caught.
    bool press_reaches_world() const { return press_reaches_world_; }
    // The top-most raycast target at a screen point (pixels), or nullptr.
    GameObject* element_at(glm::vec2 pixel);

    // ===== Toast =============================================================
    void show_toast(std::string text, float seconds);
    const std::string* toast() const;

    // ===== Drawing ===========================================================
    const UiDrawList& draw_list();
    void set_world_projector(ui::WorldProjector projector) { projector_ = std::move(projector); }
    const ui::WorldProjector& world_projector() const { return projector_; }

    void input_step() override;

private:
    friend class Canvas;
    struct Hit;
    struct ListBuilder;
    void add_canvas(Canvas& c);
    void remove_canvas(Canvas& c);
    void sort_canvases();
    Hit hit_at(glm::vec2 pixel);
    void click_named(const std::string& name);
    void press(glm::vec2 pixel);
    void release(glm::vec2 pixel);
    void append_toast(ListBuilder& builder);

    glm::ivec2 screen_{540, 960};
    std::vector<Canvas*> canvases_;    // enabled canvases, in the order enabled
    std::vector<Canvas*> draw_order_;  // root screen canvases, back to front
    Ref<Button> pressed_button_;
    Ref<Joystick> held_joystick_;
    bool press_on_ui_ = false;
    bool over_ui_ = false;
    bool hover_known_ = true;  // over_ui_ holds this frame's answer
    glm::vec2 hover_at_{0};    // where the pointer is this frame
    bool press_reaches_world_ = false;
    std::string toast_;
    double toast_until_ = -1;  // unscaled time
    double toast_start_ = 0;
    ui::WorldProjector projector_;
    UiDrawList list_;
    size_t texts_used_ = 0;
    std::vector<std::pair<float, Canvas*>> world_order_;  // world-space canvases, far first
};

namespace ui {
// The screen size in pixels (540 x 960 until the window says otherwise).
glm::ivec2 screen_size(World& world);
// Same as world.system<UiSystem>().pointer_over_ui().
bool pointer_over_ui(World& world);
}  // namespace ui

}  // namespace ff
