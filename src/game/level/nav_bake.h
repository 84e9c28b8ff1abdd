#pragma once
// Baking the game's nav meshes, as a level designer bakes them in an editor:
// every scene of the build list is loaded at every level its gamemanager
// has content for and the first level beyond them (each in a fresh world,
// through its first frame), and every distinct
// ground-and-obstacles input a nav mesh was made from is built with Recast
// and written to <asset root>/navmesh/<input hash>.navmesh (the engine's
// nav_build_cache.h reads them at scene loads).
//
//   build/flagfront --bake-nav      writes them (and removes files no scene uses)
//
// The program's component types must be registered first.

#include "engine/nav/nav_mesh_builder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace game {

// The command that bakes, as messages name it.
inline constexpr const char* kBakeNavCommand = "build/flagfront --bake-nav";

// One distinct input and the scene loads that ask for it ("Main level 0").
struct NavBakeInput {
    std::uint64_t hash = 0;
    ff::NavBuildInput input;
    ff::NavSettings settings;
    std::vector<std::string> uses;
};
// Scenes that fail to load add a line to `errors`.
std::vector<NavBakeInput> collect_nav_inputs(std::vector<std::string>& errors);

// Builds every input into `folder` and removes the .navmesh files there no
// input uses. One line per file for the user in `report`; false when a scene
// could not be loaded or a mesh could not be built or written.
bool bake_nav_meshes(const std::filesystem::path& folder, std::vector<std::string>& report);

// What is wrong with the baked meshes in `folder` for `inputs` (from
// collect_nav_inputs): a file missing for an input, one that does not read
// back, one that differs from what a build makes now, or one no input uses;
// one line each, naming the file, its scenes and the bake command. Empty
// when every file is current.
std::vector<std::string> baked_nav_mesh_problems(const std::vector<NavBakeInput>& inputs,
                                                 const std::filesystem::path& folder);

}  // namespace game
