#pragma once
// The nav mesh builds already made in this process, so that loading the same
// scene again (the next level, a restart after a death) does not voxelise the
// same ground again. A build is reused only for exactly the same walkable
// and obstacle boxes (same matrices, same sizes, same order) and exactly the
// same settings; anything else builds anew. The few most recent builds are
// kept (each is a Detour tile of some hundred kilobytes).
//
//   const NavMeshData data = cached_nav_mesh_data(input, settings);

#include "engine/nav/nav_mesh_builder.h"

namespace ff {

// The data build_nav_mesh_data(input, settings) gives, from the cache when
// the same input and settings were built before.
NavMeshData cached_nav_mesh_data(const NavBuildInput& input, const NavSettings& settings);

// How many builds the cache answered without building, and how many it built
// (for tests and benchmarks).
struct NavBuildCacheCounts {
    int reused = 0;
    int built = 0;
};
NavBuildCacheCounts nav_build_cache_counts();

// Forgets every kept build.
void clear_nav_build_cache();

}  // namespace ff
