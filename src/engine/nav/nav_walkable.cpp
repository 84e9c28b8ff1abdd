#include "engine/nav/nav_walkable.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/nav/nav_mesh_world.h"

namespace ff {

void NavWalkable::fields(FieldList<NavWalkable>& f) { f.field("size", &NavWalkable::size); }

// The world's navigation must exist before the scene-loaded build, even in a
// scene that has ground but no agent yet.
void NavWalkable::on_enable() { world().system<NavMeshWorld>(); }

}  // namespace ff
