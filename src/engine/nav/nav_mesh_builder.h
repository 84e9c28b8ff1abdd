#pragma once
// Turns walkable boxes and obstacle boxes into the data of one nav mesh tile
// (the Recast pipeline). Used by NavMeshWorld; no backend type crosses here.

#include "engine/nav/nav_settings.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace ff {

// A box of `size` (local units) centred on its object, placed by the object's
// local-to-world matrix (so scale and rotation apply). size.y may be 0: a plane.
struct NavBox {
    glm::mat4 to_world{1};
    glm::vec3 size{0};
};

struct NavBuildInput {
    std::vector<NavBox> walkables;  // their top faces are the ground
    std::vector<NavBox> obstacles;  // carved out, with the agent radius around them
};

struct NavMeshData {
    std::vector<unsigned char> tile;  // Detour tile data; empty when the build failed
    int polygons = 0;
    std::string error;  // why `tile` is empty
};

NavMeshData build_nav_mesh_data(const NavBuildInput& input, const NavSettings& settings);

}  // namespace ff
