/*
 * Turns a collider's fields into a shape in world space and runs the exact ray and contact tests
 * on it. Data goes one way: shape_input gathers the raw fields and the scale, shape_dims works out
 * scaled sizes, and world_shape places them at a pose for ray_hit and shape_contact. Nothing is
 * kept between calls. Ray tests need a unit direction and report nothing from inside a shape.
 * Contact tests bring each pair with a sphere or capsule down to a sphere against a sphere or box;
 * two boxes go by separating axes.
 */
#include "engine/physics/query_shapes.h"

#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ff::physics_detail {

namespace {
// A floor for half extents and radii, so the thinnest box is 2 mm through.
constexpr float kMinSize = 0.001f;  // metres

float max3(glm::vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// Ray against a sphere from outside: entry distance, or none.
std::optional<float> ray_sphere(glm::vec3 o, glm::vec3 d, glm::vec3 c, float r, float max_t) {
    // Solves t*t + 2*b*t + cc = 0, which holds only for a unit `d`. Five metres from the centre of
    // a sphere of radius 1 and heading straight at it: b = -5, cc = 24, disc = 1, t = 4.
    const glm::vec3 oc = o - c;
    const float b = glm::dot(oc, d);
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc > 0 && b > 0) return std::nullopt;  // outside and moving away
    const float disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    const float t = -b - std::sqrt(disc);
    // From inside, the root is larger than |b|, so the near crossing is negative and dropped here.
    if (t < 0 || t > max_t) return std::nullopt;
    return t;
}

// A segment of no length (a capsule as short as it is wide) gives `a` instead of dividing by zero.
glm::vec3 closest_on_segment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

std::optional<RayShapeHit> ray_box(const WorldShape& s, glm::vec3 o, glm::vec3 d, float max_t) {
    // In the box's frame: slabs on each axis.
    const glm::mat3 to_local = glm::transpose(s.axes);
    // The axes are orthonormal, so the transpose is the inverse, and distances along the ray are
    // the same in both frames.
    const glm::vec3 lo = to_local * (o - s.center);
    const glm::vec3 ld = to_local * d;
    const glm::vec3 h = s.half_extents;
    // Strict on purpose of the rule: an origin exactly on a face counts as outside, and a ray
    // going inwards from there hits at distance 0.
    if (std::abs(lo.x) < h.x && std::abs(lo.y) < h.y && std::abs(lo.z) < h.z) return std::nullopt;
    float t_enter = -std::numeric_limits<float>::infinity();
    float t_exit = std::numeric_limits<float>::infinity();
    int enter_axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(ld[i]) < 1e-12f) {
            if (lo[i] < -h[i] || lo[i] > h[i]) return std::nullopt;  // parallel, outside the slab
            continue;
        }
        // Half extent 1, origin at -3, direction +1: in at t0 = 2, out at t1 = 4. A negative
        // direction gives them the other way round, hence the swap.
        float t0 = (-h[i] - lo[i]) / ld[i];
        float t1 = (h[i] - lo[i]) / ld[i];
        if (t0 > t1) std::swap(t0, t1);
        // The ray is in the box once it is in all the slabs, so the last entry counts, and its
        // axis gives the face. A tie at an edge keeps the lower axis.
        if (t0 > t_enter) {
            t_enter = t0;
            enter_axis = i;
        }
        t_exit = std::min(t_exit, t1);
    }
    // The origin is outside, so a line through the box enters it at t_enter.
    if (enter_axis < 0 || t_enter > t_exit || t_enter < 0 || t_enter > max_t) return std::nullopt;
    glm::vec3 n(0);
    // The face that was hit looks against the ray.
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
    // `best` shrinks with each hit and is the limit for the next test, so the nearest of the side
    // and both ends wins.
    float best = max_t;
    bool hit = false;
    // The side: an infinite cylinder, kept where the point projects inside the segment.
    const glm::vec3 ba = b - a, oa = o - a;
    const float baba = glm::dot(ba, ba), bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
    // Close to zero when the ray runs along the capsule or the segment has no length. The side
    // test would divide by it; only the ends can be hit first then.
    const float k2 = baba - bard * bard;
    if (k2 > 1e-12f * baba) {
        // The cylinder's quadratic k2*t*t + 2*k1*t + k0 = 0, scaled by baba to save a division.
        // Segment (0,-1,0) to (0,1,0), r = 0.5, ray from (-3,0,0) along +x: k2 = 4, k1 = -12, k0 =
        // 35, disc = 4, t = 2.5.
        const float k1 = baba * glm::dot(oa, d) - baoa * bard;
        const float k0 = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
        const float disc = k1 * k1 - k2 * k0;
        if (disc >= 0) {
            const float t = (-k1 - std::sqrt(disc)) / k2;
            // The hit's place along the segment, times baba: 0 at `a`, baba at `b`. Beyond these
            // the ends decide.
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
    // The direction from the nearest point of the segment is the normal on the side and on the
    // round ends alike.
    return RayShapeHit{best, glm::normalize(p - closest_on_segment(p, a, b))};
}
}  // namespace

// The casts are unchecked, so `shape` must be the collider's own. Values go in raw, signs
// included; shape_dims does the scaling and limits.
ShapeInput shape_input(const Collider& c, ColliderShape shape, glm::vec3 lossy_scale) {
    ShapeInput in;
    in.shape = shape;
    in.center = c.center;
    in.scale = lossy_scale;
    switch (shape) {
        case ColliderShape::Box:
            in.size = static_cast<const BoxCollider&>(c).size;
            break;
        case ColliderShape::Mesh:
            in.size = static_cast<const MeshCollider&>(c).size;
            break;
        case ColliderShape::Sphere:
            in.size = glm::vec3(static_cast<const SphereCollider&>(c).radius, 0, 0);
            break;
        case ColliderShape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            // The axis travels as a float so that one vector holds all three values; shape_dims
            // turns it back into an index.
            in.size =
                glm::vec3(cap.radius, cap.height, static_cast<float>(static_cast<int>(cap.direction.get())));
            break;
        }
    }
    return in;
}

ShapeDims shape_dims(const ShapeInput& in) {
    const glm::vec3 s = glm::abs(in.scale);
    ShapeDims d;
    // The offset keeps the sign of the scale, so mirroring moves the centre to the other side,
    // while sizes use the absolute scale.
    d.offset = in.center * in.scale;
    switch (in.shape) {
        case ColliderShape::Box:
        case ColliderShape::Mesh:
            d.kind = ShapeKind::Box;
            d.half_extents = glm::max(glm::abs(in.size) * s * 0.5f, glm::vec3(kMinSize));
            break;
        case ColliderShape::Sphere:
            d.kind = ShapeKind::Sphere;
            // A sphere stays round under uneven scale by taking the largest factor.
            d.radius = std::max(std::abs(in.size.x) * max3(s), kMinSize);
            break;
        case ColliderShape::Capsule: {
            // Clamped because it indexes the scale below.
            const int axis = std::clamp(static_cast<int>(in.size.z), 0, 2);
            // The two axes across the capsule: for axis 1 these are 2 and 0.
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            d.kind = ShapeKind::Capsule;
            d.axis = axis;
            d.radius = std::max(std::abs(in.size.x) * across, kMinSize);
            // At least two radii long, so half_segment is never negative. Radius 0.5, height 2
            // along y, scale (1, 2, 3): radius 1.5, length max(4, 3) = 4, half_segment 0.5.
            const float length = std::max(std::abs(in.size.y) * s[axis], 2 * d.radius);
            d.half_segment = length * 0.5f - d.radius;
            break;
        }
    }
    return d;
}

// The sizes hold the scale already, so only the position and rotation of the pose are used.
// place_shape leaves kind and sizes alone, so they must be set here.
WorldShape world_shape(const ShapeDims& d, const Pose& p) {
    WorldShape w;
    w.kind = d.kind;
    w.half_extents = d.half_extents;
    w.radius = d.radius;
    place_shape(d, p, w);
    return w;
}

std::optional<RayShapeHit> ray_hit(const WorldShape& s, glm::vec3 origin, glm::vec3 dir, float max_distance) {
    switch (s.kind) {
        case ShapeKind::Box:
            return ray_box(s, origin, dir, max_distance);
        case ShapeKind::Sphere:
            if (glm::dot(origin - s.center, origin - s.center) < s.radius * s.radius) return std::nullopt;
            if (auto t = ray_sphere(origin, dir, s.center, s.radius, max_distance))
                return RayShapeHit{*t, glm::normalize(origin + dir * *t - s.center)};
            return std::nullopt;
        case ShapeKind::Capsule:
            return ray_capsule(s, origin, dir, max_distance);
    }
    return std::nullopt;
}

}  // namespace ff::physics_detail

// ===== Shape against shape =================================================

namespace ff::physics_detail {

namespace {
// Two spheres; `a` at ca with radius ra.
ShapeContact spheres(glm::vec3 ca, float ra, glm::vec3 cb, float rb) {
    const glm::vec3 d = ca - cb;
    const float len = glm::length(d);
    // Centres that coincide give no direction, so up stands in and the normal stays a unit vector.
    const glm::vec3 n = len > 1e-6f ? d / len : glm::vec3(0, 1, 0);
    const float sep = len - ra - rb;
    const glm::vec3 on_a = ca - n * ra, on_b = cb + n * rb;
    return {sep, n, (on_a + on_b) * 0.5f};
}

// A sphere (a) against a box (b).
ShapeContact sphere_box(glm::vec3 c, float r, const WorldShape& box) {
    const glm::vec3 local = glm::transpose(box.axes) * (c - box.center);
    const glm::vec3 h = box.half_extents;
    const glm::vec3 q = glm::clamp(local, -h, h);
    glm::vec3 n_local, surface;
    float dist;
    // Exact comparison works because clamp returns a value in range unchanged. A centre on the
    // surface comes here too, which keeps a zero length out of the division below.
    if (q == local) {  // the centre is inside: leave through the nearest face
        int axis = 0;
        float depth = h.x - std::abs(local.x);
        for (int i = 1; i < 3; ++i)
            if (h[i] - std::abs(local[i]) < depth) {
                depth = h[i] - std::abs(local[i]);
                axis = i;
            }
        n_local = glm::vec3(0);
        n_local[axis] = local[axis] < 0 ? -1.0f : 1.0f;
        surface = local;
        surface[axis] = n_local[axis] * h[axis];
        // Negative inside. Half extents 1, centre at local (0.75, 0, 0), radius 0.5: depth 0.25,
        // separation -0.75.
        dist = -depth;
    } else {
        const glm::vec3 d = local - q;
        dist = glm::length(d);
        n_local = d / dist;
        surface = q;
    }
    const glm::vec3 n = box.axes * n_local;
    const glm::vec3 on_b = box.center + box.axes * surface, on_a = c - n * r;
    return {dist - r, n, (on_a + on_b) * 0.5f};
}

// Closest points of segments p1-q1 and p2-q2: parameters s and t.
void segment_segment(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2, float& s, float& t) {
    // Finds the nearest points of the two infinite lines, limits s to its segment and derives t
    // from it. If t falls outside 0 to 1, it is pinned to that end and s is worked out again for
    // it.
    const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    constexpr float eps = 1e-12f;
    // These are squared lengths; segments this short are treated as points, since the formulas
    // below divide by them.
    if (a <= eps && e <= eps) {
        s = t = 0;
        return;
    }
    if (a <= eps) {
        s = 0;
        t = std::clamp(f / e, 0.0f, 1.0f);
        return;
    }
    const float c = glm::dot(d1, r);
    if (e <= eps) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
        return;
    }
    const float b = glm::dot(d1, d2), denom = a * e - b * b;
    // The denominator vanishes for parallel segments, where s = 0 serves as a start and the steps
    // below correct it.
    s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
    t = (b * s + f) / e;
    if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
    } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
    }
}

// Squared, and 0 inside the box; enough for the comparisons in capsule_box.
float box_distance2(const WorldShape& box, glm::vec3 p) {
    const glm::vec3 local = glm::transpose(box.axes) * (p - box.center);
    const glm::vec3 d = local - glm::clamp(local, -box.half_extents, box.half_extents);
    return glm::dot(d, d);
}

// A capsule (a) against a box (b): the point of the capsule's segment nearest
// the box stands in for the capsule as a sphere.
ShapeContact capsule_box(const WorldShape& cap, const WorldShape& box) {
    const glm::vec3 p0 = cap.center - cap.half_segment, p1 = cap.center + cap.half_segment;
    // Where the segment runs through the box, take the middle of that stretch.
    const glm::mat3 to_local = glm::transpose(box.axes);
    const glm::vec3 o = to_local * (p0 - box.center), d = to_local * (p1 - p0);
    // Starting from 0 to 1 keeps the stretch within the segment. A stretch from 0.2 to 0.6 gives
    // its middle, 0.4.
    float t0 = 0, t1 = 1;
    bool through = true;
    for (int i = 0; i < 3 && through; ++i) {
        const float h = box.half_extents[i];
        if (std::abs(d[i]) < 1e-12f) {
            through = std::abs(o[i]) <= h;
            continue;
        }
        float ta = (-h - o[i]) / d[i], tb = (h - o[i]) / d[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        through = t0 <= t1;
    }
    float best;
    if (through) {
        best = (t0 + t1) * 0.5f;
    } else {  // distance to a convex set along a segment is convex: narrow it down
        float lo = 0, hi = 1;
        // Each round keeps two thirds of the range, so 40 rounds leave about a ten-millionth of
        // the segment. On equal distances the minimum lies between m1 and m2, so dropping the part
        // below m1 loses nothing.
        for (int k = 0; k < 40; ++k) {
            const float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (box_distance2(box, p0 + (p1 - p0) * m1) < box_distance2(box, p0 + (p1 - p0) * m2)) hi = m2;
            else lo = m1;
        }
        best = (lo + hi) * 0.5f;
    }
    return sphere_box(p0 + (p1 - p0) * best, cap.radius, box);
}

glm::vec3 closest_in_box(const WorldShape& box, glm::vec3 p) {
    const glm::vec3 local = glm::transpose(box.axes) * (p - box.center);
    return box.center + box.axes * glm::clamp(local, -box.half_extents, box.half_extents);
}

// Two boxes by their separating axes: the largest separation along the 15
// candidate axes.
ShapeContact box_box(const WorldShape& a, const WorldShape& b) {
    const glm::vec3 t = b.center - a.center;
    float best = -std::numeric_limits<float>::infinity();
    glm::vec3 best_axis(0, 1, 0);
    auto try_axis = [&](glm::vec3 axis) {
        const float len = glm::length(axis);
        if (len < 1e-6f) return;  // parallel edges: covered by the face axes
        // Unit length makes separations comparable between axes and puts them in metres.
        axis /= len;
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += a.half_extents[i] * std::abs(glm::dot(a.axes[i], axis));
            rb += b.half_extents[i] * std::abs(glm::dot(b.axes[i], axis));
        }
        const float sep = std::abs(glm::dot(t, axis)) - ra - rb;
        // Among negative values the largest is the shallowest overlap. Cubes of half extent 0.5
        // set 0.8 apart along x give -0.2 on x and -1 on y and z, so x wins. Ties keep the earlier
        // axis, which favours faces over edge pairs.
        if (sep > best) {
            best = sep;
            best_axis = axis;
        }
    };
    for (int i = 0; i < 3; ++i) try_axis(a.axes[i]);
    for (int i = 0; i < 3; ++i) try_axis(b.axes[i]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) try_axis(glm::cross(a.axes[i], b.axes[j]));
    // An axis has no direction of its own, so it is turned to point from b towards a.
    const glm::vec3 n = glm::dot(best_axis, a.center - b.center) < 0 ? -best_axis : best_axis;
    return {best, n, (closest_in_box(a, b.center) + closest_in_box(b, a.center)) * 0.5f};
}

// The order that shape_contact sorts a pair by, so it needs a branch for six pairings instead of
// nine.
int rank(ShapeKind k) { return k == ShapeKind::Sphere ? 0 : k == ShapeKind::Capsule ? 1 : 2; }
}  // namespace

std::optional<ShapeContact> shape_contact(const WorldShape& first, const WorldShape& second, float margin) {
    // Order the pair sphere < capsule < box; turn the normal back at the end.
    const bool swapped = rank(first.kind) > rank(second.kind);
    const WorldShape& a = swapped ? second : first;
    const WorldShape& b = swapped ? first : second;
    ShapeContact c;
    if (a.kind == ShapeKind::Sphere) {
        if (b.kind == ShapeKind::Sphere) c = spheres(a.center, a.radius, b.center, b.radius);
        else if (b.kind == ShapeKind::Capsule)
            c = spheres(a.center, a.radius,
                        closest_on_segment(a.center, b.center - b.half_segment, b.center + b.half_segment),
                        b.radius);
        else c = sphere_box(a.center, a.radius, b);
    } else if (a.kind == ShapeKind::Capsule) {
        if (b.kind == ShapeKind::Capsule) {
            float s, t;
            const glm::vec3 a0 = a.center - a.half_segment, a1 = a.center + a.half_segment;
            const glm::vec3 b0 = b.center - b.half_segment, b1 = b.center + b.half_segment;
            // Each capsule is then a sphere at its nearest point.
            segment_segment(a0, a1, b0, b1, s, t);
            c = spheres(a0 + (a1 - a0) * s, a.radius, b0 + (b1 - b0) * t, b.radius);
        } else {
            c = capsule_box(a, b);
        }
    } else {
        c = box_box(a, b);
    }
    // Written as a negation so that a NaN separation also counts as no contact.
    if (!(c.separation <= margin)) return std::nullopt;
    // Separation and point are the same either way round; only the normal depends on the order.
    if (swapped) c.normal = -c.normal;
    return c;
}

}  // namespace ff::physics_detail
