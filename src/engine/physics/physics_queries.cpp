// Ray casts and overlap spheres on the query index (query_grid.h): its cells
// pick candidates, the exact tests of query_shapes.cpp decide.

#include "engine/physics/collider.h"
#include "engine/physics/physics_backend.h"

#include <algorithm>
#include <cmath>

namespace ff {

std::optional<RaycastHit> PhysicsWorld::Impl::raycast(glm::vec3 origin, glm::vec3 direction,
                                                      float max_distance, LayerMask mask,
                                                      QueryTriggers triggers) {
    const float length = glm::length(direction);
    if (!(length > 0) || !std::isfinite(length) || !(max_distance >= 0) || mask.empty() || live_slots == 0)
        return std::nullopt;
    if (grid_dirty) refresh_grid();
    const glm::vec3 dir = direction / length;
    const auto found =
        grid.raycast(items, origin, dir, max_distance, mask, triggers == QueryTriggers::Collide);
    if (found.slot < 0) return std::nullopt;
    RaycastHit hit;
    hit.collider = slots[static_cast<size_t>(found.slot)].collider;
    hit.distance = found.hit.distance;
    hit.point = origin + dir * found.hit.distance;
    hit.normal = found.hit.normal;
    return hit;
}

namespace {
// The search, after the sync and the index refresh that the fast path below
// leaves to it.
[[gnu::noinline]] void overlap_sphere_after_sync(PhysicsWorld::Impl& impl, glm::vec3 center, float radius,
                                                 LayerMask mask, std::vector<Collider*>& out, bool triggers) {
    impl.ensure_synced();
    if (!(radius >= 0) || mask.empty() || impl.live_slots == 0) return;
    if (impl.grid_dirty) impl.refresh_grid();
    if (impl.grid.far_from(center - glm::vec3(radius), center + glm::vec3(radius), mask.bits)) return;
    impl.grid.overlap_sphere(impl.items, center, radius, mask, triggers, out);
}
}  // namespace

// One call from the caller to the answer: a search far from every collider of
// its layers (an enemy soldier looking for targets with nobody near, most of
// a level's searches) ends here after a few tests and no further call.
void PhysicsWorld::overlap_sphere(glm::vec3 center, float radius, LayerMask mask, std::vector<Collider*>& out,
                                  QueryTriggers triggers) {
    Impl& impl = *impl_;
    out.clear();
    const bool collide = triggers == QueryTriggers::Collide;
    if (impl.stale || impl.synced_frame != impl.world.time.frame_count() || impl.grid_dirty) [[unlikely]]
        return overlap_sphere_after_sync(impl, center, radius, mask, out, collide);
    if (!(radius >= 0) || mask.empty() || impl.live_slots == 0) return;
    if (impl.grid.far_from(center - glm::vec3(radius), center + glm::vec3(radius), mask.bits)) return;
    impl.grid.overlap_sphere(impl.items, center, radius, mask, collide, out);
}

}  // namespace ff
