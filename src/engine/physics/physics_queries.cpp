// Ray casts and overlap spheres: Bullet's broadphase tree picks candidates by
// their bounds, then the exact tests of query_shapes.cpp decide.

#include "engine/physics/collider.h"
#include "engine/physics/physics_backend.h"

#include <algorithm>
#include <cmath>

namespace ff {

namespace {
// Broadphase bounds are exact and Bullet's ray-box test is strict, so the
// candidate search reaches this much further (metres); the exact test decides.
constexpr float kSearchPad = 0.001f;

btVector3 to_bt(glm::vec3 v) { return {v.x, v.y, v.z}; }

struct RayCandidates : btBroadphaseRayCallback {
    const PhysicsWorld::Impl& impl;
    glm::vec3 origin, dir;
    float max_distance;
    LayerMask mask;
    bool triggers;
    int best = -1;
    physics_detail::RayShapeHit hit{0, glm::vec3(0)};

    RayCandidates(const PhysicsWorld::Impl& i, glm::vec3 o, glm::vec3 d, float max, LayerMask m, bool t)
        : impl(i), origin(o), dir(d), max_distance(max), mask(m), triggers(t) {
        for (int k = 0; k < 3; ++k) {
            m_rayDirectionInverse[k] = d[k] == 0 ? BT_LARGE_FLOAT : 1.0f / d[k];
            m_signs[k] = m_rayDirectionInverse[k] < 0;
        }
        m_lambda_max = max + kSearchPad;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        const int i = static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex();
        const Slot& s = impl.slots[static_cast<size_t>(i)];
        if (!s.collider || !mask.contains(s.layer) || (s.trigger && !triggers)) return true;
        const float reach = best < 0 ? max_distance : hit.distance;
        const auto h = physics_detail::ray_hit(s.query, origin, dir, reach);
        if (!h) return true;
        const bool nearer = best < 0 || h->distance < hit.distance ||
                            (h->distance == hit.distance && s.serial < impl.slots[static_cast<size_t>(best)].serial);
        if (nearer) {
            best = i;
            hit = *h;
        }
        return true;
    }
};

struct SphereCandidates : btBroadphaseAabbCallback {
    const PhysicsWorld::Impl& impl;
    glm::vec3 center;
    float radius;
    LayerMask mask;
    bool triggers;
    std::vector<std::pair<uint64_t, int>>& found;

    SphereCandidates(const PhysicsWorld::Impl& i, glm::vec3 c, float r, LayerMask m, bool t,
                     std::vector<std::pair<uint64_t, int>>& out)
        : impl(i), center(c), radius(r), mask(m), triggers(t), found(out) {}

    bool process(const btBroadphaseProxy* proxy) override {
        const int i = static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex();
        const Slot& s = impl.slots[static_cast<size_t>(i)];
        if (!s.collider || !mask.contains(s.layer) || (s.trigger && !triggers)) return true;
        if (physics_detail::sphere_touches(s.query, center, radius)) found.emplace_back(s.serial, i);
        return true;
    }
};
} // namespace

std::optional<RaycastHit> PhysicsWorld::Impl::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                      LayerMask mask, QueryTriggers triggers) {
    const float length = glm::length(direction);
    if (!(length > 0) || !std::isfinite(length) || !(max_distance >= 0) || mask.empty() || live_slots == 0)
        return std::nullopt;
    const glm::vec3 dir = direction / length;
    if (std::isinf(max_distance)) {
        // Nothing lies beyond the far corner of the bounds of everything.
        btVector3 lo, hi;
        broadphase.getBroadphaseAabb(lo, hi);
        float reach = 0;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 p(corner & 1 ? hi.x() : lo.x(), corner & 2 ? hi.y() : lo.y(), corner & 4 ? hi.z() : lo.z());
            reach = std::max(reach, glm::length(p - origin));
        }
        max_distance = reach + 1;
    }
    RayCandidates ray(*this, origin, dir, max_distance, mask, triggers == QueryTriggers::Collide);
    broadphase.rayTest(to_bt(origin), to_bt(origin + dir * (max_distance + kSearchPad)), ray);
    if (ray.best < 0) return std::nullopt;
    RaycastHit hit;
    hit.collider = slots[static_cast<size_t>(ray.best)].collider;
    hit.distance = ray.hit.distance;
    hit.point = origin + dir * ray.hit.distance;
    hit.normal = ray.hit.normal;
    return hit;
}

void PhysicsWorld::Impl::overlap_sphere(glm::vec3 center, float radius, LayerMask mask, QueryTriggers triggers,
                                        std::vector<Collider*>& out) {
    out.clear();
    if (!(radius >= 0) || mask.empty() || live_slots == 0) return;
    query_scratch.clear();
    SphereCandidates sphere(*this, center, radius, mask, triggers == QueryTriggers::Collide, query_scratch);
    const glm::vec3 reach(radius + kSearchPad);
    broadphase.aabbTest(to_bt(center - reach), to_bt(center + reach), sphere);
    std::sort(query_scratch.begin(), query_scratch.end());
    for (const auto& [serial, slot] : query_scratch) out.push_back(slots[static_cast<size_t>(slot)].collider);
}

} // namespace ff
