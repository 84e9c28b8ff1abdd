#pragma once
// AnimationClip: keyframed local position, rotation and scale of named child
// objects, as data (format: docs/animation.md).
//
// A track names one object by its path relative to the animated object ("" is
// the object itself, "Body/Gun" a grandchild) and holds up to three key lists.
// Values between keys are linear: positions and scales per axis, rotations
// per Euler angle in degrees (so a key of 360 after 0 turns a full circle).
// Before the first key a channel holds the first key's value, after the last
// the last one's; a channel without keys is left alone.

#include "engine/core/template.h"

#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace ff {

struct AnimationKey {
    float time = 0;  // seconds from the clip's start
    glm::vec3 value{0};
};

struct AnimationTrack {
    std::string path;                    // child path, relative to the animator's object
    std::vector<AnimationKey> position;  // local position
    std::vector<AnimationKey> rotation;  // local Euler angles, degrees
    std::vector<AnimationKey> scale;     // local scale
};

class AnimationClip : public Asset {
public:
    std::vector<AnimationTrack> tracks;
    float length = 0;   // seconds; defaults to the last key's time
    bool loop = false;  // wrap at the end, or hold the last pose

    // Reads a clip from JSON; throws FieldError naming the member that is wrong.
    static std::shared_ptr<AnimationClip> from_json(const nlohmann::json& j);
    // The value of `keys` at `time` (keys sorted by time, at least one).
    static glm::vec3 sample(const std::vector<AnimationKey>& keys, float time);
    // The time inside the clip after `elapsed` seconds of playing.
    float clip_time(float elapsed) const;
};

}  // namespace ff
