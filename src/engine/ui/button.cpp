/*
 * Runs what a click does and converts its stored calls to and from JSON. Loading checks names at
 * once but leaves the target object to a callback deferred through the LoadContext, which fills in
 * the call later. Each click then looks the component up again with the same answering() that the
 * deferred check used, so a call whose target or component has gone is logged and skipped.
 */
#include "engine/ui/button.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"

#include <algorithm>

namespace ff {
namespace {

// The component of `go` that answers a stored call: one of the named type,
// else (a derived class registered under its own name) one whose type
// answers the method.
Component* answering(const GameObject& go, const std::string& type, const std::string& method) {
    // An exact type name anywhere on the object wins over a method match, whatever the component
    // order.
    for (const auto& c : go.components())
        if (c->type() && c->type()->name == type) return c.get();
    // The first component with the method is taken, without a check that it derives from the named
    // type.
    for (const auto& c : go.components())
        if (c->type() && c->type()->method(method)) return c.get();
    return nullptr;
}

// The result refers into `call`, so it is valid only while that JSON value lives unchanged.
const std::string& required_string(const json& call, const char* key) {
    auto it = call.find(key);
    if (it == call.end() || !it->is_string())
        throw FieldError(std::string("expected a text \"") + key + "\" in each call, got " +
                         detail::short_json(call));
    return it->get_ref<const std::string&>();
}

}  // namespace

// ===== ClickEvent ==========================================================

int ClickEvent::add(Listener listener) {
    // Ids count up and are not reused after a removal: add, add, remove(1), add gives 1, 2, 3. An
    // old id therefore cannot remove a newer listener.
    listeners_.emplace_back(next_id_, std::move(listener));
    return next_id_++;
}

void ClickEvent::remove(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void ClickEvent::invoke(Component& source) const {
    World& world = source.world();
    for (const ButtonCall& call : calls) {
        GameObject* target = call.target.get();
        Component* c = target ? answering(*target, call.component, call.method) : nullptr;
        if (!c) {
            log::warning(source.describe() + ": onClick: " + call.component + "." + call.method +
                         ": its target is gone");
            continue;
        }
        const ComponentType::Method* m = c->type()->method(call.method);
        world.invoke(*c, "onClick", [&] { (*m)(*c, call.argument); });
    }
    // A listener may add or remove listeners: run the ones present now.
    const std::vector<std::pair<int, Listener>> now = listeners_;
    // A listener removed by an earlier one still runs in this click; one added now first runs in
    // the next.
    for (const auto& l : now) world.invoke(source, "onClick", l.second);
}

// ===== Button ==============================================================

bool Button::click() {
    if (!interactable || !is_active_and_enabled()) return false;
    on_click.invoke(*this);
    return true;
}

void Button::fields(FieldList<Button>& f) {
    f.field("interactable", &Button::interactable)
        .field("onClick", &Button::on_click)
        .field("pressed_tint", &Button::pressed_tint)
        .field("disabled_tint", &Button::disabled_tint);
}

// ===== Scene-file form =====================================================

void FieldCodec<ClickEvent>::read(const json& j, ClickEvent& e, LoadContext& ctx) {
    if (!j.is_array()) detail::field_error("an array of calls {\"target\", \"component\", \"method\"}", j);
    // Only the stored calls are replaced; listeners added in code stay.
    e.calls.clear();
    e.calls.resize(j.size());  // sized first: deferred targets keep their address
    for (size_t i = 0; i < j.size(); ++i) {
        const json& c = j[i];
        if (!c.is_object()) detail::field_error("a call {\"target\", \"component\", \"method\"}", c);
        // Rejecting unknown keys makes a misspelled optional "argument" fail the load instead of
        // being dropped silently.
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "method" &&
                it.key() != "argument")
                throw FieldError("unknown key \"" + it.key() +
                                 "\" in a call (keys: target, component, method, argument)");
        const std::string& target = required_string(c, "target");
        const std::string& type_name = required_string(c, "component");
        const std::string& method = required_string(c, "method");
        ButtonCall& call = e.calls[i];
        call.component = type_name;
        call.method = method;
        if (auto arg = c.find("argument"); arg != c.end()) {
            if (!arg->is_string()) detail::field_error("a text \"argument\"", *arg);
            call.argument = arg->get<std::string>();
        }
        const ComponentType* type = component_types::find(type_name);
        if (!type) throw FieldError("no component type '" + type_name + "'");
        if (!type->method(method)) throw FieldError("no method '" + method + "' on " + type_name);
        // `call` is captured by reference, so e.calls must not be resized or moved until this
        // callback has run. `target` is captured as a copy, because the original string belongs to
        // the JSON being read.
        ctx.defer_object(target, [&call, target](GameObject& go) {
            if (!answering(go, call.component, call.method))
                throw FieldError("object '" + target + "' has no " + call.component);
            call.target = Ref<GameObject>(go);
        });
    }
}

json FieldCodec<ClickEvent>::write(const ClickEvent& e, DumpContext& ctx) {
    json out = json::array();
    for (const ButtonCall& call : e.calls) {
        json c = {{"target", ctx.object_ref(call.target.get())},
                  {"component", call.component},
                  {"method", call.method}};
        // Reading leaves a missing argument empty, so omitting an empty one loses nothing.
        if (!call.argument.empty()) c["argument"] = call.argument;
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace ff
