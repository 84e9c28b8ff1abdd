#pragma once
// Registers the navigation components for scene files: "NavWalkable",
// "NavObstacle" and "NavMeshAgent". Call once at start-up (tests: in their
// fixture); calling again is harmless.

namespace ff {

void register_nav_types();

}  // namespace ff
