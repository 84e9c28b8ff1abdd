#pragma once
// Internal to the physics module (no game code includes it): a collider's
// shape in world space, computed from its fields and its transform, and the
// exact ray and sphere tests that queries run on it.

#include "engine/core/transform.h"
#include "engine/physics/collider.h"

#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

namespace ff::physics_detail {

// World pose of a transform: position, rotation and lossy scale, in one walk
// up the parent chain (the same arithmetic as Transform's own accessors).
struct Pose {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    bool operator==(const Pose&) const = default;
};
// The local values of one transform.
struct Locals {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
};
// Whether a transform's local values are `l`, bit for bit (the position, which
// changes most, first).
inline bool same_locals(const Transform& t, const Locals& l);
// What a world pose was worked out from, as far as a look compares it: the
// transform's own local values and its parent's, and who the parent and the
// grandparent were.
struct PoseSource {
    Locals own, parent_own;
    const Transform* parent = nullptr;
    const Transform* grandparent = nullptr;
    bool recorded = false;
};
// `chain` receives a fingerprint of the ancestors, so a re-parenting shows;
// `source` what the pose is worked out from.
inline Pose world_pose(const Transform& t, uintptr_t& chain, PoseSource& source);
// Whether `t`, changed since the pose clock read `seen` when `source` was
// recorded, still has the world pose worked out then: it and its parent were
// written again with the values they had (or not at all), nothing above the
// parent changed, and no pose is owed. A transform written every frame with
// the same values then costs no walk up its chain.
inline bool same_pose_source(const Transform& t, uint64_t seen, const PoseSource& source);

enum class ShapeKind { Box, Sphere, Capsule };

// A collider's shape after scaling, relative to its object's pose.
struct ShapeDims {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 half_extents{0.5f};  // box
    float radius = 0;              // sphere, capsule
    float half_segment = 0;        // capsule: centre to an end's sphere centre
    int axis = 1;                  // capsule: 0 x, 1 y, 2 z (local)
    glm::vec3 offset{0};           // scaled `center`, in the object's rotated frame
    bool operator==(const ShapeDims&) const = default;
};
// What a collider's dimensions are made of: its public fields and the scale.
// Comparing these few floats tells whether the dimensions must be worked out
// again (the fields may change at any time, with no notice).
struct ShapeInput {
    ColliderShape shape = ColliderShape::Box;
    glm::vec3 center{0};
    glm::vec3 size{0};  // box and mesh: size; sphere: radius, 0, 0; capsule: radius, height, axis
    glm::vec3 scale{0};
    bool operator==(const ShapeInput&) const = default;
};
// `shape` is the collider's shape(), which never changes for a collider.
ShapeInput shape_input(const Collider& c, ColliderShape shape, glm::vec3 lossy_scale);
// Sizes are kept at least 1 mm so that no shape degenerates.
ShapeDims shape_dims(const ShapeInput& in);

struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 center{0};
    glm::mat3 axes{1};          // box: columns are the shape's local x, y, z (unit); else unused
    glm::vec3 half_extents{0};  // box
    float radius = 0;           // sphere, capsule
    glm::vec3 half_segment{0};  // capsule: centre to one end's sphere centre
};
WorldShape world_shape(const ShapeDims& d, const Pose& p);
// Moves `w`, the world shape of `d` at some pose, to pose `p`: only what the
// pose decides is written (the kind and sizes are those of `d` already).
inline void place_shape(const ShapeDims& d, const Pose& p, WorldShape& w);

struct RayShapeHit {
    float distance;
    glm::vec3 normal;
};
// Where a ray (unit `dir`) first enters the shape within `max_distance`;
// nothing when the origin is inside the shape.
std::optional<RayShapeHit> ray_hit(const WorldShape& s, glm::vec3 origin, glm::vec3 dir, float max_distance);
// Whether the shape and a sphere touch (contact at the surface counts).
// Always inlined: overlap queries run it for most candidates.
[[gnu::always_inline]] inline bool sphere_touches(const WorldShape& s, glm::vec3 center, float radius) {
    glm::vec3 d;
    switch (s.kind) {
        case ShapeKind::Sphere:
            d = center - s.center;
            break;
        case ShapeKind::Capsule: {
            const glm::vec3 a = s.center - s.half_segment, ab = 2.0f * s.half_segment;
            const float len2 = glm::dot(ab, ab);
            const float t = len2 > 0 ? glm::clamp(glm::dot(center - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            d = center - (a + ab * t);
            break;
        }
        case ShapeKind::Box: {
            const glm::vec3 local = glm::transpose(s.axes) * (center - s.center);
            d = local - glm::clamp(local, -s.half_extents, s.half_extents);
            const float r = radius;
            return glm::dot(d, d) <= r * r;
        }
    }
    const float r = radius + s.radius;
    return glm::dot(d, d) <= r * r;
}

// How two shapes meet, for contact events of pairs that Bullet does not push
// apart (triggers, and solid pairs without a dynamic body).
struct ShapeContact {
    float separation;  // metres between the surfaces; negative while they overlap
    glm::vec3 normal;  // unit, from b towards a
    glm::vec3 point;   // world, between the two surfaces
};
// The contact of `a` and `b` when their surfaces are at most `margin` apart.
// Exact for pairs with a sphere or capsule; two boxes use the separating-axis
// distance (exact when they overlap, a lower bound otherwise) and one
// representative point.
std::optional<ShapeContact> shape_contact(const WorldShape& a, const WorldShape& b, float margin);

// Whether a physics world made from now on skips the steps of Bullet's contact
// algorithm that cannot change anything (pairs with an empty manifold, out of
// its reach). Always on in the game; tests turn it off to compare.
inline bool skip_idle_pairs = true;
inline uint64_t idle_pair_skips = 0;  // how many such steps were skipped (for tests)

// How many Bullet contact manifolds and contact algorithms a physics world made
// from now on keeps room for up front. Bullet takes further ones from the heap
// (the same objects, placed elsewhere), so this is only about speed: room for
// 4,096 of each (Bullet's default, ~4 MB written when the world is made) cost
// a few milliseconds of every scene load, while a level's fight has at most 4
// at once (only the commander is pushed by Bullet). Tests make it tiny to
// compare.
inline int contact_pool_size = 64;
inline int most_manifolds = 0;  // the most manifolds a world had after a step (for tests)

// ----- Inline definitions: a look runs these for every changed collider -----

[[gnu::always_inline]] inline bool same_locals(const Transform& t, const Locals& l) {
    const glm::vec3 position = t.local_position();
    if (std::memcmp(&position, &l.position, sizeof position) != 0) return false;
    const glm::quat rotation = t.local_rotation();
    const glm::vec3 scale = t.local_scale();
    return std::memcmp(&rotation, &l.rotation, sizeof rotation) == 0 &&
           std::memcmp(&scale, &l.scale, sizeof scale) == 0;
}

inline bool same_pose_source(const Transform& t, uint64_t seen, const PoseSource& source) {
    const Transform* parent = t.parent();
    if (!source.recorded || parent != source.parent || t.pose_debtor() || !same_locals(t, source.own))
        return false;
    if (!parent || !parent->moved_since(seen)) return true;
    const Transform* grandparent = parent->parent();
    if (grandparent != source.grandparent || parent->pose_debtor() ||
        !same_locals(*parent, source.parent_own))
        return false;
    return !grandparent || !grandparent->moved_since(seen);
}

// The local values of a transform.
inline Locals locals_of(const Transform& t) {
    return {t.local_position(), t.local_rotation(), t.local_scale()};
}

// A pose in the frame of a transform with local values `l`, in its parent's frame.
inline void up_one(const Locals& l, Pose& p) {
    p.position = l.position + l.rotation * (l.scale * p.position);
    p.rotation = l.rotation * p.rotation;
    p.scale = l.scale * p.scale;
}

// Inline: a look works it out for every moved collider.
inline Pose world_pose(const Transform& t, uintptr_t& chain, PoseSource& source) {
    source.own = locals_of(t);
    Pose p{source.own.position, source.own.rotation, source.own.scale};
    const Transform* at = t.parent();
    source.parent = at;
    source.grandparent = nullptr;
    source.recorded = true;
    uintptr_t print = 0;
    if (at) {
        source.parent_own = locals_of(*at);
        source.grandparent = at->parent();
        up_one(source.parent_own, p);
        print = reinterpret_cast<uintptr_t>(at);
        at = at->parent();
    }
    for (; at; at = at->parent()) {
        up_one(locals_of(*at), p);
        print = print * 31 + reinterpret_cast<uintptr_t>(at);
    }
    chain = print;
    return p;
}

[[gnu::always_inline]] inline void place_shape(const ShapeDims& d, const Pose& p, WorldShape& w) {
    w.center = p.position + p.rotation * d.offset;
    // Only a box needs all three axes; a capsule needs its own, which is
    // worked out as glm::mat3_cast works out that column.
    const glm::quat& q = p.rotation;
    switch (d.kind) {
        case ShapeKind::Box:
            w.axes = glm::mat3_cast(q);
            break;
        case ShapeKind::Capsule: {
            glm::vec3 axis;
            if (d.axis == 0)
                axis = {1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z),
                        2.0f * (q.x * q.z - q.w * q.y)};
            else if (d.axis == 1)
                axis = {2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                        2.0f * (q.y * q.z + q.w * q.x)};
            else
                axis = {2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                        1.0f - 2.0f * (q.x * q.x + q.y * q.y)};
            w.half_segment = axis * d.half_segment;
            break;
        }
        case ShapeKind::Sphere:
            break;
    }
}

}  // namespace ff::physics_detail
