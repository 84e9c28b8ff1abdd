#pragma once
// Built-in meshes: the shapes a MeshRenderer draws.
//
// Sizes follow the usual engine primitives, in metres, centred on the origin
// of the object unless said otherwise:
//   cube      1 x 1 x 1
//   sphere    diameter 1
//   cylinder  diameter 1, height 2 (y -1 .. 1), closed
//   capsule   diameter 1, height 2 (y -1 .. 1), round ends
//   cone      base diameter 1 at y -0.5, tip at y +0.5, closed
//   plane     10 x 10 in the x-z plane, facing +y
//   quad      1 x 1 in the x-y plane, facing -z (towards a camera that looks along +z)
//
// Winding: for every triangle (a, b, c), cross(b - a, c - a) points out of the
// surface (along the vertex normals). In this left-handed world (x right,
// y up, z forward) such a triangle appears clockwise on screen when its front
// faces the camera; the renderer culls accordingly.

#include "engine/data/fields.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <utility>
#include <vector>

namespace ff {

enum class PrimitiveMesh : uint8_t { Cube, Sphere, Cylinder, Capsule, Cone, Plane, Quad };

template <> struct EnumNames<PrimitiveMesh> {
    static constexpr std::array<std::pair<PrimitiveMesh, const char*>, 7> values{{
        {PrimitiveMesh::Cube, "cube"},
        {PrimitiveMesh::Sphere, "sphere"},
        {PrimitiveMesh::Cylinder, "cylinder"},
        {PrimitiveMesh::Capsule, "capsule"},
        {PrimitiveMesh::Cone, "cone"},
        {PrimitiveMesh::Plane, "plane"},
        {PrimitiveMesh::Quad, "quad"},
    }};
};

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;  // unit length
    glm::vec2 uv;
};

// How finely a round mesh (sphere, cylinder, capsule, cone) is divided:
// Full 24 segments around (16 rings pole to pole), Medium 12 (8), Low 8 (6).
// The renderer draws a round mesh that is small on screen with fewer
// segments (mesh_detail_for); the flat meshes are the same at every detail.
enum class MeshDetail : uint8_t { Full, Medium, Low };
constexpr int kMeshDetails = 3;

// Triangles on the CPU; the renderer uploads each built-in mesh once.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
    float bounding_radius = 0;      // around the object's origin
};

// The built-in mesh of a kind (made on first use, then shared).
const MeshData& builtin_mesh(PrimitiveMesh kind, MeshDetail detail = MeshDetail::Full);

// Sphere, cylinder, capsule and cone: the meshes that have details.
constexpr bool is_round(PrimitiveMesh kind) {
    return kind == PrimitiveMesh::Sphere || kind == PrimitiveMesh::Cylinder ||
           kind == PrimitiveMesh::Capsule || kind == PrimitiveMesh::Cone;
}

// The coarsest detail whose outline strays from the true round shape by at
// most half a pixel, for a round mesh whose radius (0.5 of the mesh's units
// times the object's scale) covers `radius_pixels` on screen.
MeshDetail mesh_detail_for(float radius_pixels);

}  // namespace ff
