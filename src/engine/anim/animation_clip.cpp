/*
 * Builds animation clips from JSON and samples them. Loading checks shape, key order and member
 * names and throws FieldError at the first mismatch, so sampling can rely on non-empty,
 * time-ordered key lists without checking again. For playback, clip_time turns elapsed seconds
 * into a time within the clip, and sample interpolates one key list at such a time.
 */
#include "engine/anim/animation_clip.h"

#include "engine/data/data_error.h"
#include "engine/data/reflection.h"

#include <algorithm>
#include <cmath>

namespace ff {

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& expected, const json& got) {
    throw FieldError(where + ": expected " + expected + ", got " + detail::short_json(got));
}

// Rejects an empty array because sample reads the first and last key unconditionally. A channel
// without keys is expressed by leaving its member out.
std::vector<AnimationKey> read_keys(const json& j, const std::string& where) {
    const char* shape = "an array of keys [time, x, y, z]";
    if (!j.is_array() || j.empty()) fail(where, shape, j);
    std::vector<AnimationKey> keys;
    for (size_t i = 0; i < j.size(); ++i) {
        const json& k = j[i];
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (!k.is_array() || k.size() != 4 ||
            !std::all_of(k.begin(), k.end(), [](const json& n) { return n.is_number(); }))
            fail(at, "[time, x, y, z] numbers", k);
        AnimationKey key{k[0].get<float>(), {k[1].get<float>(), k[2].get<float>(), k[3].get<float>()}};
        // Equal times are allowed and make a step: with keys at 0, 1, 1 and 2, sampling at 1 finds
        // the second of the pair.
        if (key.time < 0 || (!keys.empty() && key.time < keys.back().time))
            fail(at, "a time of 0 or more, not before the key above", k[0]);
        keys.push_back(key);
    }
    return keys;
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::from_json(const json& j) {
    if (!j.is_object()) fail("clip", "an object {\"loop\", \"length\", \"tracks\"}", j);
    auto clip = std::make_shared<AnimationClip>();
    float last_key = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const json& v = it.value();
        if (it.key() == "loop") {
            if (!v.is_boolean()) fail("loop", "true or false", v);
            clip->loop = v.get<bool>();
        } else if (it.key() == "length") {
            if (!v.is_number() || v.get<float>() < 0) fail("length", "seconds (0 or more)", v);
            clip->length = v.get<float>();
        } else if (it.key() == "tracks") {
            if (!v.is_array()) fail("tracks", "an array of tracks", v);
            for (size_t i = 0; i < v.size(); ++i) {
                const std::string where = "tracks[" + std::to_string(i) + "]";
                const json& t = v[i];
                if (!t.is_object())
                    fail(where, "an object {\"path\", \"position\", \"rotation\", \"scale\"}", t);
                AnimationTrack track;
                for (auto m = t.begin(); m != t.end(); ++m) {
                    const std::string at = where + "." + m.key();
                    if (m.key() == "path") {
                        if (!m->is_string()) fail(at, "a child path (\"\" for the object itself)", *m);
                        track.path = m->get<std::string>();
                    } else if (m.key() == "position") {
                        track.position = read_keys(*m, at);
                    } else if (m.key() == "rotation") {
                        track.rotation = read_keys(*m, at);
                    } else if (m.key() == "scale") {
                        track.scale = read_keys(*m, at);
                    } else {
                        // Unknown members are errors, so a misspelt name cannot silently drop a
                        // channel.
                        fail(at, "one of path, position, rotation, scale", m.key());
                    }
                }
                // Tracks may end at different times; the latest key of all counts. Last keys at
                // 1.5 and 2 give 2.
                for (auto* keys : {&track.position, &track.rotation, &track.scale})
                    if (!keys->empty()) last_key = std::max(last_key, keys->back().time);
                clip->tracks.push_back(std::move(track));
            }
        } else {
            fail(it.key(), "one of loop, length, tracks", it.key());
        }
    }
    // A written length wins even when it is shorter or longer than the keys, and the check on the
    // document keeps an explicit 0 from being replaced.
    if (!j.contains("length")) clip->length = last_key;
    return clip;
}

// Needs at least one key, in time order. Times outside the keys hold the first or last value.
glm::vec3 AnimationClip::sample(const std::vector<AnimationKey>& keys, float time) {
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key strictly later than time. The two returns above ensure that it exists
    // and has a predecessor. Between keys at 1 and 3, time 1.5 blends with weight 0.5 / 2 = 0.25.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const AnimationKey& k) { return t < k.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    const float span = b.time - a.time;
    return span > 0 ? glm::mix(a.value, b.value, (time - a.time) / span) : b.value;
}

// With length 2, 5 elapsed seconds give 1 when looping and 2 otherwise; exactly 2 wraps to 0 in a
// loop. The zero-length return also keeps fmod from a zero divisor, which would yield NaN.
float AnimationClip::clip_time(float elapsed) const {
    if (length <= 0) return 0;
    if (!loop) return std::min(elapsed, length);
    return std::fmod(elapsed, length);
}

}  // namespace ff
