#pragma once
// Where a scene's nav mesh comes from, cheapest first:
//
// 1. Kept: the builds already made in this process, so that loading the same
//    scene again (the next level, a restart after a death) does not voxelise
//    the same ground again. A build is reused only for exactly the same
//    walkable and obstacle boxes (same matrices, same sizes, same order) and
//    exactly the same settings. The few most recent are kept (each is a
//    Detour tile of some kilobytes).
// 2. Baked: <asset root>/navmesh/<nav_build_hash>.navmesh, written by
//    `flagfront --bake-nav` (nav_bake_file.h). Taken when it was baked from
//    exactly this input and every check passes. A file that fails a check
//    logs one error naming the file and what is wrong, and the mesh is built.
// 3. Built with Recast (nav_mesh_builder.h). The first time in a process that
//    an input has no baked file, one plain line says so.
//
//   const NavMeshData data = cached_nav_mesh_data(input, settings);

#include "engine/nav/nav_mesh_builder.h"

#include <filesystem>
#include <functional>

namespace ff {

// The data build_nav_mesh_data(input, settings) gives, kept or baked when
// it can be.
NavMeshData cached_nav_mesh_data(const NavBuildInput& input, const NavSettings& settings);

// <asset root>/navmesh: where baked nav meshes are read from.
std::filesystem::path nav_bake_folder();

// How many meshes came from each source (for tests and benchmarks).
struct NavBuildCacheCounts {
    int reused = 0;  // kept in this process
    int baked = 0;   // read from a baked file
    int built = 0;   // built with Recast
};
NavBuildCacheCounts nav_build_cache_counts();

// Forgets every kept build (and which inputs were already reported as
// having no baked file).
void clear_nav_build_cache();

// Called with every input cached_nav_mesh_data is asked for, whatever source
// answers it (the bake tool collects the inputs of scene loads this way).
// An empty function stops it.
using NavBuildWatcher = std::function<void(const NavBuildInput&, const NavSettings&)>;
void set_nav_build_watcher(NavBuildWatcher watcher);

}  // namespace ff
