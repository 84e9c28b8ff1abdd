// Built-in meshes: sizes, outward winding (what back-face culling relies
// on), and closed solids enclosing the volume they should.

#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace ff;

namespace {

// Signed volume from the divergence theorem: positive when every triangle
// winds outwards.
double signed_volume(const MeshData& m) {
    double v = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const glm::dvec3 a(m.vertices[m.indices[i]].position), b(m.vertices[m.indices[i + 1]].position),
            c(m.vertices[m.indices[i + 2]].position);
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

glm::vec3 extent(const MeshData& m) {
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : m.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    return hi - lo;
}

}  // namespace

constexpr MeshDetail kDetails[] = {MeshDetail::Full, MeshDetail::Medium, MeshDetail::Low};

TEST(BuiltinMesh, TrianglesWindOutwardsAlongTheirNormals) {
    for (const auto& [kind, name] : EnumNames<PrimitiveMesh>::values)
        for (MeshDetail detail : kDetails) {
            const MeshData& m = builtin_mesh(kind, detail);
            ASSERT_FALSE(m.indices.empty()) << name;
            ASSERT_EQ(m.indices.size() % 3, 0u) << name;
            int faced = 0;
            for (size_t i = 0; i < m.indices.size(); i += 3) {
                const MeshVertex& a = m.vertices.at(m.indices[i]);
                const MeshVertex& b = m.vertices.at(m.indices[i + 1]);
                const MeshVertex& c = m.vertices.at(m.indices[i + 2]);
                const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
                if (glm::length(n) < 1e-7f) continue;  // the poles' collapsed triangles
                const glm::vec3 average = a.normal + b.normal + c.normal;
                EXPECT_GT(glm::dot(n, average), 0)
                    << name << " detail " << static_cast<int>(detail) << " triangle " << i / 3;
                ++faced;
            }
            EXPECT_GT(faced, 0) << name;
            for (const MeshVertex& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f) << name;
        }
}

TEST(BuiltinMesh, SizesAndVolumesMatchTheUsualPrimitives) {
    constexpr double pi = std::numbers::pi;
    struct Case {
        PrimitiveMesh kind;
        glm::vec3 extent;
        double volume;     // 0: an open surface
        double tolerance;  // the tessellation's share of the volume
    } cases[] = {
        {PrimitiveMesh::Cube, {1, 1, 1}, 1.0, 1e-6},
        {PrimitiveMesh::Sphere, {1, 1, 1}, 4.0 / 3.0 * pi * 0.125, 0.03},
        {PrimitiveMesh::Cylinder, {1, 2, 1}, pi * 0.25 * 2, 0.02},
        {PrimitiveMesh::Capsule, {1, 2, 1}, pi * 0.25 * 1 + 4.0 / 3.0 * pi * 0.125, 0.03},
        {PrimitiveMesh::Cone, {1, 1, 1}, pi * 0.25 / 3.0, 0.02},
        {PrimitiveMesh::Plane, {10, 0, 10}, 0, 0},
        {PrimitiveMesh::Quad, {1, 1, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        const MeshData& m = builtin_mesh(c.kind);
        const glm::vec3 e = extent(m);
        EXPECT_NEAR(e.x, c.extent.x, 1e-4f) << static_cast<int>(c.kind);
        EXPECT_NEAR(e.y, c.extent.y, 1e-4f) << static_cast<int>(c.kind);
        EXPECT_NEAR(e.z, c.extent.z, 1e-4f) << static_cast<int>(c.kind);
        if (c.volume > 0) {
            const double v = signed_volume(m);
            EXPECT_GT(v, 0) << static_cast<int>(c.kind);
            EXPECT_NEAR(v, c.volume, c.volume * c.tolerance) << static_cast<int>(c.kind);
        }
        float farthest = 0;
        for (const MeshVertex& v : m.vertices) farthest = std::max(farthest, glm::length(v.position));
        EXPECT_FLOAT_EQ(m.bounding_radius, farthest);
    }
    // Coarser details of the round meshes keep their size and bounds, have
    // fewer triangles, and stay close to the true volume.
    for (const Case& c : cases) {
        if (!is_round(c.kind)) continue;
        size_t finer_triangles = builtin_mesh(c.kind).indices.size();
        for (MeshDetail detail : {MeshDetail::Medium, MeshDetail::Low}) {
            const MeshData& m = builtin_mesh(c.kind, detail);
            const glm::vec3 e = extent(m);
            EXPECT_NEAR(e.y, c.extent.y, 1e-4f) << static_cast<int>(c.kind);
            EXPECT_LE(e.x, c.extent.x + 1e-4f) << static_cast<int>(c.kind);
            EXPECT_LT(m.indices.size(), finer_triangles) << static_cast<int>(c.kind);
            finer_triangles = m.indices.size();
            EXPECT_NEAR(signed_volume(m), c.volume, c.volume * 0.2) << static_cast<int>(c.kind);
            EXPECT_LE(m.bounding_radius, builtin_mesh(c.kind).bounding_radius + 1e-5f);
        }
    }
    // The plane faces up and the quad faces a camera that looks along +z.
    EXPECT_EQ(builtin_mesh(PrimitiveMesh::Plane).vertices[0].normal, glm::vec3(0, 1, 0));
    EXPECT_EQ(builtin_mesh(PrimitiveMesh::Quad).vertices[0].normal, glm::vec3(0, 0, -1));
}

// The detail drawn for a round mesh of a given radius on screen: the coarsest
// whose outline stays within half a pixel of the true circle.
TEST(BuiltinMesh, SmallRoundMeshesOnScreenGetFewerSegments) {
    struct Case {
        float radius_pixels;
        MeshDetail detail;
    } cases[] = {
        {0, MeshDetail::Low},     {4, MeshDetail::Low},   {6.5f, MeshDetail::Low}, {7, MeshDetail::Medium},
        {14, MeshDetail::Medium}, {15, MeshDetail::Full}, {400, MeshDetail::Full},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mesh_detail_for(c.radius_pixels), c.detail) << c.radius_pixels << " px";
}
