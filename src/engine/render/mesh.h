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

// Triangles on the CPU; the renderer uploads each built-in mesh once.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
    float bounding_radius = 0;      // around the object's origin
};

// The built-in mesh of a kind (made on first use, then shared).
const MeshData& builtin_mesh(PrimitiveMesh kind);

}  // namespace ff
