#include "engine/physics/query_shapes.h"

#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ff::physics_detail {

namespace {
constexpr float kMinSize = 0.001f;  // metres

float max3(glm::vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// Ray against a sphere from outside: entry distance, or none.
std::optional<float> ray_sphere(glm::vec3 o, glm::vec3 d, glm::vec3 c, float r, float max_t) {
    const glm::vec3 oc = o - c;
    const float b = glm::dot(oc, d);
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc > 0 && b > 0) return std::nullopt;  // outside and moving away
    const float disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    const float t = -b - std::sqrt(disc);
    if (t < 0 || t > max_t) return std::nullopt;
    return t;
}

glm::vec3 closest_on_segment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

std::optional<RayShapeHit> ray_box(const WorldShape& s, glm::vec3 o, glm::vec3 d, float max_t) {
    // In the box's frame: slabs on each axis.
    const glm::mat3 to_local = glm::transpose(s.axes);
    const glm::vec3 lo = to_local * (o - s.center);
    const glm::vec3 ld = to_local * d;
    const glm::vec3 h = s.half_extents;
    if (std::abs(lo.x) < h.x && std::abs(lo.y) < h.y && std::abs(lo.z) < h.z) return std::nullopt;
    float t_enter = -std::numeric_limits<float>::infinity();
    float t_exit = std::numeric_limits<float>::infinity();
    int enter_axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(ld[i]) < 1e-12f) {
            if (lo[i] < -h[i] || lo[i] > h[i]) return std::nullopt;  // parallel, outside the slab
            continue;
        }
        float t0 = (-h[i] - lo[i]) / ld[i];
        float t1 = (h[i] - lo[i]) / ld[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > t_enter) {
            t_enter = t0;
            enter_axis = i;
        }
        t_exit = std::min(t_exit, t1);
    }
    // The origin is outside, so a line through the box enters it at t_enter.
    if (enter_axis < 0 || t_enter > t_exit || t_enter < 0 || t_enter > max_t) return std::nullopt;
    glm::vec3 n(0);
    n[enter_axis] = ld[enter_axis] > 0 ? -1.0f : 1.0f;
    return RayShapeHit{t_enter, s.axes * n};
}

std::optional<RayShapeHit> ray_capsule(const WorldShape& s, glm::vec3 o, glm::vec3 d, float max_t) {
    const glm::vec3 a = s.center - s.half_segment, b = s.center + s.half_segment;
    const float r = s.radius;
    {
        const glm::vec3 q = closest_on_segment(o, a, b);
        if (glm::dot(o - q, o - q) < r * r) return std::nullopt;  // origin inside
    }
    float best = max_t;
    bool hit = false;
    // The side: an infinite cylinder, kept where the point projects inside the segment.
    const glm::vec3 ba = b - a, oa = o - a;
    const float baba = glm::dot(ba, ba), bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
    const float k2 = baba - bard * bard;
    if (k2 > 1e-12f * baba) {
        const float k1 = baba * glm::dot(oa, d) - baoa * bard;
        const float k0 = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
        const float disc = k1 * k1 - k2 * k0;
        if (disc >= 0) {
            const float t = (-k1 - std::sqrt(disc)) / k2;
            const float y = baoa + t * bard;
            if (t >= 0 && t <= best && y >= 0 && y <= baba) {
                best = t;
                hit = true;
            }
        }
    }
    // The ends.
    for (glm::vec3 c : {a, b})
        if (auto t = ray_sphere(o, d, c, r, best)) {
            best = *t;
            hit = true;
        }
    if (!hit) return std::nullopt;
    const glm::vec3 p = o + d * best;
    return RayShapeHit{best, glm::normalize(p - closest_on_segment(p, a, b))};
}
} // namespace

Pose world_pose(const Transform& t, uintptr_t& chain) {
    Pose p{t.local_position(), t.local_rotation(), t.local_scale()};
    uintptr_t print = 0;
    for (const Transform* at = t.parent(); at; at = at->parent()) {
        p.position = at->local_position() + at->local_rotation() * (at->local_scale() * p.position);
        p.rotation = at->local_rotation() * p.rotation;
        p.scale = at->local_scale() * p.scale;
        print = print * 31 + reinterpret_cast<uintptr_t>(at);
    }
    chain = print;
    return p;
}

ShapeDims shape_dims(const Collider& c, glm::vec3 lossy_scale) {
    const glm::vec3 s = glm::abs(lossy_scale);
    ShapeDims d;
    d.offset = c.center * lossy_scale;
    switch (c.shape()) {
    case ColliderShape::Box:
    case ColliderShape::Mesh: {
        const glm::vec3 size = c.shape() == ColliderShape::Box ? static_cast<const BoxCollider&>(c).size
                                                               : static_cast<const MeshCollider&>(c).size;
        d.kind = ShapeKind::Box;
        d.half_extents = glm::max(glm::abs(size) * s * 0.5f, glm::vec3(kMinSize));
        break;
    }
    case ColliderShape::Sphere:
        d.kind = ShapeKind::Sphere;
        d.radius = std::max(std::abs(static_cast<const SphereCollider&>(c).radius) * max3(s), kMinSize);
        break;
    case ColliderShape::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        const int axis = std::clamp(static_cast<int>(cap.direction), 0, 2);
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        d.kind = ShapeKind::Capsule;
        d.axis = axis;
        d.radius = std::max(std::abs(cap.radius) * across, kMinSize);
        const float length = std::max(std::abs(cap.height) * s[axis], 2 * d.radius);
        d.half_segment = length * 0.5f - d.radius;
        break;
    }
    }
    return d;
}

WorldShape world_shape(const ShapeDims& d, const Pose& p) {
    WorldShape w;
    w.kind = d.kind;
    w.axes = glm::mat3_cast(p.rotation);
    w.center = p.position + p.rotation * d.offset;
    w.half_extents = d.half_extents;
    w.radius = d.radius;
    if (d.kind == ShapeKind::Capsule) w.half_segment = w.axes[d.axis] * d.half_segment;
    return w;
}

std::optional<RayShapeHit> ray_hit(const WorldShape& s, glm::vec3 origin, glm::vec3 dir, float max_distance) {
    switch (s.kind) {
    case ShapeKind::Box: return ray_box(s, origin, dir, max_distance);
    case ShapeKind::Sphere:
        if (glm::dot(origin - s.center, origin - s.center) < s.radius * s.radius) return std::nullopt;
        if (auto t = ray_sphere(origin, dir, s.center, s.radius, max_distance))
            return RayShapeHit{*t, glm::normalize(origin + dir * *t - s.center)};
        return std::nullopt;
    case ShapeKind::Capsule: return ray_capsule(s, origin, dir, max_distance);
    }
    return std::nullopt;
}

bool sphere_touches(const WorldShape& s, glm::vec3 center, float radius) {
    switch (s.kind) {
    case ShapeKind::Box: {
        const glm::vec3 local = glm::transpose(s.axes) * (center - s.center);
        const glm::vec3 q = glm::clamp(local, -s.half_extents, s.half_extents);
        return glm::dot(local - q, local - q) <= radius * radius;
    }
    case ShapeKind::Sphere: {
        const float r = radius + s.radius;
        return glm::dot(center - s.center, center - s.center) <= r * r;
    }
    case ShapeKind::Capsule: {
        const glm::vec3 q = closest_on_segment(center, s.center - s.half_segment, s.center + s.half_segment);
        const float r = radius + s.radius;
        return glm::dot(center - q, center - q) <= r * r;
    }
    }
    return false;
}

} // namespace ff::physics_detail
