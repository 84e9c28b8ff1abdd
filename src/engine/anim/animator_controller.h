#pragma once
// AnimatorController: the named states of an animator and the clip each
// plays, plus the state an animator starts in. An asset, usually a file
// assets/anim/<name>.json (format: docs/animation.md), shared by every
// animator that names it.

#include "engine/anim/animation_clip.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ff {

class AnimatorController : public Asset {
public:
    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;  // never null
    };
    std::vector<State> states;  // by name
    std::string default_state;  // names one of `states` (empty only when there are none)

    const State* find(std::string_view name) const;

    // Reads a controller; a state's clip is inline or the path of an
    // "animation clip" asset. Throws FieldError naming what is wrong.
    static std::shared_ptr<AnimatorController> from_json(const nlohmann::json& j);

    // True the first time `what` is asked: warnings about this controller's
    // data (unknown state names, missing child paths) are given once, not
    // once per animator that uses it.
    bool first_warning(const std::string& what) const;

private:
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace ff
