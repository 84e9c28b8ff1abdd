#pragma once
// Button: a control that is clicked. A click is a pointer press that lands on
// the button (on a raycast-target graphic of its object or below it) and is
// released over the same button; a release elsewhere clicks nothing. An
// input script's "click <name>" clicks the active button of that object.
//
// What a click does is `on_click` (field "onClick" in scene files):
//   - calls stored in the scene: each names a target object of the same
//     file, a component type and a method of that type's method table
//     (data/reflection.h: `.method("fightstart", ...)`), with an optional
//     text argument:
//       "onClick": [{"target": "UiManager", "component": "UiManager",
//                    "method": "fightstart"}]
//     Loading checks that the type has the method ("no method 'fightstart'
//     on UiManager") and that the target object carries the type;
//   - listeners added in code: `button.on_click.add([this] { ... })`.
// Stored calls run first, then the listeners, each in the order added. An
// exception from one call is logged with the object's path (World::invoke)
// and the next call still runs.
//
// While pressed, the button's own Image is drawn tinted by `pressed_tint`;
// while not interactable, by `disabled_tint`, and it takes no clicks (a press
// on it is still caught by the interface).

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/data/fields.h"

#include <functional>
#include <string>
#include <vector>

namespace ff {

// One stored call of a click.
struct ButtonCall {
    Ref<GameObject> target;
    std::string component;  // registered component type name
    std::string method;     // a method of that type
    std::string argument;   // passed to the method (empty: none)
};

class ClickEvent {
public:
    std::vector<ButtonCall> calls;

    using Listener = std::function<void()>;
    // Adds a listener; the id removes it again.
    int add(Listener listener);
    void remove(int id);
    void remove_all_listeners() { listeners_.clear(); }
    int listener_count() const { return static_cast<int>(listeners_.size()); }

    // Runs the stored calls, then the listeners; `source` names the caller in logs.
    void invoke(Component& source) const;

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int next_id_ = 1;
};

class Button : public Component {
public:
    bool interactable = true;
    ClickEvent on_click;
    glm::vec4 pressed_tint{0.78f, 0.78f, 0.78f, 1};
    glm::vec4 disabled_tint{0.78f, 0.78f, 0.78f, 0.5f};

    // Clicks it now (as a completed press and release would), if it is
    // interactable, enabled and its object active. True when it clicked.
    bool click();
    // True while a press that began on this button is held.
    bool pressed() const { return pressed_; }

    static void fields(FieldList<Button>& f);

private:
    friend class UiSystem;
    bool pressed_ = false;
};

// Scene-file form of a click: an array of calls (see above).
template <> struct FieldCodec<ClickEvent> {
    static void read(const json& j, ClickEvent& e, LoadContext& ctx);
    static json write(const ClickEvent& e, DumpContext& ctx);
};

}  // namespace ff
