/*
 * Enabling an obstacle requests the world's NavMeshWorld, creating it on first use; nothing is
 * carved here.
 */
#include "engine/nav/nav_obstacle.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/nav/nav_mesh_world.h"

namespace ff {

void NavObstacle::fields(FieldList<NavObstacle>& f) { f.field("size", &NavObstacle::size); }

void NavObstacle::on_enable() { world().system<NavMeshWorld>(); }

}  // namespace ff
