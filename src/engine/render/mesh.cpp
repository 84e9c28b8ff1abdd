#include "engine/render/mesh.h"

#include "engine/data/reflection.h"

#include <cmath>
#include <numbers>

namespace ff {

namespace {

// Segments around the y axis and rings pole to pole of a sphere, by detail.
struct Division {
    int segments, rings;
};
constexpr Division kDivisions[kMeshDetails] = {{24, 16}, {12, 8}, {8, 6}};

// How far an inscribed polygon of `segments` sides falls inside its circle,
// as a share of the radius.
float outline_gap(int segments) {
    return 1.0f - std::cos(std::numbers::pi_v<float> / static_cast<float>(segments));
}

// One ring of a surface of revolution: radius and height, and the normal's
// radial and vertical parts.
struct ProfilePoint {
    float radius, y;
    float normal_radial, normal_y;
};

void add_revolution(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    const uint32_t per_ring = static_cast<uint32_t>(segments) + 1;  // the seam is doubled for the uv
    for (size_t i = 0; i < profile.size(); ++i) {
        const ProfilePoint& p = profile[i];
        for (int j = 0; j <= segments; ++j) {
            const float a =
                2 * std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(segments);
            const float c = std::cos(a), s = std::sin(a);
            const glm::vec3 n =
                glm::normalize(glm::vec3(p.normal_radial * c, p.normal_y, p.normal_radial * s));
            m.vertices.push_back({{p.radius * c, p.y, p.radius * s},
                                  n,
                                  {static_cast<float>(j) / static_cast<float>(segments),
                                   static_cast<float>(i) / static_cast<float>(profile.size() - 1)}});
        }
    }
    // Around +y the angle grows from +x towards +z, and rings climb in y:
    // (a, c, b) has its cross product pointing outwards.
    for (uint32_t i = 0; i + 1 < profile.size(); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            const uint32_t a = first + i * per_ring + j, b = a + 1;
            const uint32_t c = a + per_ring, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
}

// A flat disc at height y facing +y (up) or -y.
void add_disc(MeshData& m, float radius, float y, bool up, int segments) {
    const uint32_t centre = static_cast<uint32_t>(m.vertices.size());
    const glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int j = 0; j <= segments; ++j) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        m.vertices.push_back({{radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s}});
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
        const uint32_t p = centre + 1 + j, q = p + 1;
        if (up) m.indices.insert(m.indices.end(), {centre, q, p});
        else m.indices.insert(m.indices.end(), {centre, p, q});
    }
}

// A rectangle through `centre` with normal cross(u, v); u and v are half extents.
void add_face(MeshData& m, glm::vec3 centre, glm::vec3 u, glm::vec3 v) {
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    const glm::vec3 n = glm::normalize(glm::cross(u, v));
    m.vertices.push_back({centre - u - v, n, {0, 0}});
    m.vertices.push_back({centre + u - v, n, {1, 0}});
    m.vertices.push_back({centre + u + v, n, {1, 1}});
    m.vertices.push_back({centre - u + v, n, {0, 1}});
    m.indices.insert(m.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

std::vector<ProfilePoint> hemisphere(float centre_y, float from, float to, int rings) {
    std::vector<ProfilePoint> out;
    for (int k = 0; k <= rings; ++k) {
        const float phi = from + (to - from) * static_cast<float>(k) / static_cast<float>(rings);
        out.push_back({0.5f * std::cos(phi), centre_y + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
    }
    return out;
}

MeshData make(PrimitiveMesh kind, MeshDetail detail) {
    constexpr float half_pi = std::numbers::pi_v<float> / 2;
    const int n = kDivisions[static_cast<size_t>(detail)].segments;
    const int rings = kDivisions[static_cast<size_t>(detail)].rings;
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    MeshData m;
    switch (kind) {
        case PrimitiveMesh::Cube:
            add_face(m, 0.5f * x, 0.5f * y, 0.5f * z);
            add_face(m, -0.5f * x, 0.5f * z, 0.5f * y);
            add_face(m, 0.5f * y, 0.5f * z, 0.5f * x);
            add_face(m, -0.5f * y, 0.5f * x, 0.5f * z);
            add_face(m, 0.5f * z, 0.5f * x, 0.5f * y);
            add_face(m, -0.5f * z, 0.5f * y, 0.5f * x);
            break;
        case PrimitiveMesh::Sphere:
            add_revolution(m, hemisphere(0, -half_pi, half_pi, rings), n);
            break;
        case PrimitiveMesh::Cylinder:
            add_revolution(m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, n);
            add_disc(m, 0.5f, 1, true, n);
            add_disc(m, 0.5f, -1, false, n);
            break;
        case PrimitiveMesh::Capsule: {
            auto profile = hemisphere(-0.5f, -half_pi, 0, rings / 2);
            auto top = hemisphere(0.5f, 0, half_pi, rings / 2);
            profile.insert(profile.end(), top.begin(), top.end());  // the equators join by the straight side
            add_revolution(m, profile, n);
            break;
        }
        case PrimitiveMesh::Cone: {
            // The side leans in by 0.5 over a height of 1: its normal is (1, 0.5) normalised.
            add_revolution(m, {{0.5f, -0.5f, 1, 0.5f}, {0, 0.5f, 1, 0.5f}}, n);
            add_disc(m, 0.5f, -0.5f, false, n);
            break;
        }
        case PrimitiveMesh::Plane:
            add_face(m, glm::vec3(0), 5.0f * z, 5.0f * x);
            break;
        case PrimitiveMesh::Quad:
            add_face(m, glm::vec3(0), 0.5f * y, 0.5f * x);
            break;
    }
    for (const MeshVertex& v : m.vertices)
        m.bounding_radius = std::max(m.bounding_radius, glm::length(v.position));
    return m;
}

}  // namespace

const MeshData& builtin_mesh(PrimitiveMesh kind, MeshDetail detail) {
    constexpr size_t kinds = EnumNames<PrimitiveMesh>::values.size();
    static const std::array<std::array<MeshData, kMeshDetails>, kinds> meshes = [] {
        std::array<std::array<MeshData, kMeshDetails>, kinds> all;
        for (size_t i = 0; i < kinds; ++i)
            for (size_t d = 0; d < kMeshDetails; ++d)
                all[i][d] = make(static_cast<PrimitiveMesh>(i), static_cast<MeshDetail>(d));
        return all;
    }();
    return meshes[static_cast<size_t>(kind)][static_cast<size_t>(detail)];
}

MeshDetail mesh_detail_for(float radius_pixels) {
    constexpr float tolerance = 0.5f;  // pixels
    for (int d = kMeshDetails - 1; d > 0; --d)
        if (radius_pixels * outline_gap(kDivisions[d].segments) <= tolerance)
            return static_cast<MeshDetail>(d);
    return MeshDetail::Full;
}

}  // namespace ff
