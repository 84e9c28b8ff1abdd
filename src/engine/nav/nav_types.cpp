/*
 * Ties each navigation component class to the string scene files know it by, independent of the
 * C++ class name.
 */
#include "engine/nav/nav_types.h"

#include "engine/data/reflection.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/nav/nav_walkable.h"

namespace ff {

void register_nav_types() {
    register_component<NavWalkable>("NavWalkable");
    register_component<NavObstacle>("NavObstacle");
    register_component<NavMeshAgent>("NavMeshAgent");
}

}  // namespace ff
