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
    if (grid_dirty || !grid_moves.empty()) refresh_grid();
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

void PhysicsWorld::Impl::overlap_sphere(glm::vec3 center, float radius, LayerMask mask,
                                        QueryTriggers triggers, std::vector<Collider*>& out) {
    out.clear();
    if (!(radius >= 0) || mask.empty() || live_slots == 0) return;
    if (grid_dirty || !grid_moves.empty()) refresh_grid();
    if (grid.far_from(center - glm::vec3(radius), center + glm::vec3(radius), mask.bits)) return;
    grid.overlap_sphere(items, center, radius, mask, triggers == QueryTriggers::Collide, out);
}

}  // namespace ff
