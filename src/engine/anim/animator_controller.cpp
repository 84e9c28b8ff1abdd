/*
 * Builds a controller from JSON and looks up its states by name. from_json() checks the outer
 * shape, then reads each state's clip, and checks the default last because that test searches the
 * finished list. A failure in these steps is thrown as a FieldError that puts the place before the
 * reason.
 */
#include "engine/anim/animator_controller.h"

#include "engine/data/data_error.h"
#include "engine/data/reflection.h"

namespace ff {

// The result points into `states`, so it holds only while that vector is left unchanged.
const AnimatorController::State* AnimatorController::find(std::string_view name) const {
    for (const State& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

// insert() tells whether the text was new, so one call both asks and remembers.
bool AnimatorController::first_warning(const std::string& what) const { return warned_.insert(what).second; }

std::shared_ptr<AnimatorController> AnimatorController::from_json(const nlohmann::json& j) {
    auto expected = [](const std::string& where, const std::string& what, const nlohmann::json& got) {
        return FieldError(where + ": expected " + what + ", got " + detail::short_json(got));
    };
    if (!j.is_object() || !j.contains("states") || !j["states"].is_object())
        throw expected("controller", "an object {\"default\": state, \"states\": {name: clip, ...}}", j);
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "default" && it.key() != "states")
            throw expected(it.key(), "only \"default\" and \"states\"", it.key());
    auto c = std::make_shared<AnimatorController>();
    for (auto it = j["states"].begin(); it != j["states"].end(); ++it) {
        const std::string where = "state " + it.key();
        State s{it.key(), nullptr};
        try {
            if (it->is_string()) s.clip = assets::load<AnimationClip>(it->get<std::string>());
            else s.clip = AnimationClip::from_json(*it);
        } catch (const std::exception& e) {
            // Wrapped again so that an error from inside a clip also names its state, as in "state
            // run: ...".
            throw FieldError(where + ": " + e.what());
        }
        c->states.push_back(std::move(s));
    }
    std::string names;
    for (const State& s : c->states) names += (names.empty() ? "" : ", ") + s.name;
    // A missing default becomes null here and fails the string test below, so it is reported like
    // a wrong one.
    const nlohmann::json def = j.value("default", nlohmann::json());
    if (!c->states.empty()) {
        if (!def.is_string() || !c->find(def.get<std::string>()))
            throw expected("default", "the name of one of the states (" + names + ")", def);
        c->default_state = def.get<std::string>();
    }
    return c;
}

}  // namespace ff
