/*
 * Turns boxes into one Detour tile in a single straight run: walkable boxes become triangles, then
 * voxels, regions, contours and polygons, which Detour packs into bytes. Obstacles never become
 * triangles; they clear areas of the compact height field before it is eroded. Each stage reads
 * what an earlier one made, so the order is fixed, and the first failure ends the build with an
 * empty tile and the reason in its error. No state outlives a call.
 */
#include "engine/nav/nav_mesh_builder.h"

#include "engine/core/log.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace ff {

namespace {

// ===== Geometry ============================================================

struct Mesh {
    std::vector<float> verts;  // x, y, z
    std::vector<int> tris;     // three vertex indices each
};

// The bits of the index choose the side on each axis: bit 0 is x, bit 1 y, bit 2 z, so corner 5
// (binary 101) is +x, -y, +z. The face table in add_box relies on this numbering: its top face 2,
// 3, 7, 6 is the four corners with bit 1 set.
std::array<glm::vec3, 8> corners(const NavBox& box) {
    std::array<glm::vec3, 8> out;
    const glm::vec3 h = box.size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        out[i] = glm::vec3(box.to_world * glm::vec4(local, 1));
    }
    return out;
}

// Adds the six faces of a box. Each triangle is wound so that Recast's normal
// (cross of its first two edges) points out of the box, whatever the scale's
// sign; zero-area triangles (the sides of a plane) are left out.
void add_box(Mesh& mesh, const NavBox& box) {
    const auto c = corners(box);
    // The inverse transpose keeps normals on the right side under uneven or mirrored scale. The
    // box's size is not in this matrix, so a plane with a size of 0 on one axis does not make it
    // singular.
    const glm::mat3 normal_to_world = glm::transpose(glm::inverse(glm::mat3(box.to_world)));
    struct Face {
        glm::vec3 normal;
        std::array<int, 4> quad;
    };
    static constexpr std::array<Face, 6> faces{{
        {{0, 1, 0}, {2, 3, 7, 6}},
        {{0, -1, 0}, {0, 1, 5, 4}},
        {{1, 0, 0}, {1, 3, 7, 5}},
        {{-1, 0, 0}, {0, 2, 6, 4}},
        {{0, 0, 1}, {4, 5, 7, 6}},
        {{0, 0, -1}, {0, 1, 3, 2}},
    }};
    // Taken before the corners are appended, so that corner numbers 0 to 7 become indices into the
    // shared list; a second box starts at 8.
    const int base = static_cast<int>(mesh.verts.size() / 3);
    for (const glm::vec3& p : c) mesh.verts.insert(mesh.verts.end(), {p.x, p.y, p.z});
    for (const Face& f : faces) {
        const glm::vec3 out = normal_to_world * f.normal;
        for (const std::array<int, 3> t : {std::array<int, 3>{f.quad[0], f.quad[1], f.quad[2]},
                                           std::array<int, 3>{f.quad[0], f.quad[2], f.quad[3]}}) {
            const glm::vec3 n = glm::cross(c[t[1]] - c[t[0]], c[t[2]] - c[t[0]]);
            // The cross product is twice the triangle's area in length, so this drops areas below
            // about 5e-7. For a 10 x 0 x 10 plane the side triangles have two corners in one place
            // and go, while top and bottom stay.
            if (glm::dot(n, n) < 1e-12f) continue;
            if (glm::dot(n, out) >= 0)
                mesh.tris.insert(mesh.tris.end(), {base + t[0], base + t[1], base + t[2]});
            else mesh.tris.insert(mesh.tris.end(), {base + t[0], base + t[2], base + t[1]});
        }
    }
}

// The outline of a box seen from above (convex hull of its corners in x, z).
std::vector<float> footprint(const std::array<glm::vec3, 8>& c, float y) {
    std::array<glm::vec2, 8> p;
    for (int i = 0; i < 8; ++i) p[i] = {c[i].x, c[i].z};
    std::sort(p.begin(), p.end(),
              [](glm::vec2 a, glm::vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto turn = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const size_t start = hull.size();
        for (int k = 0; k < 8; ++k) {
            const glm::vec2 q = pass == 0 ? p[k] : p[7 - k];
            // Turns of 0 are popped too, which removes repeated points and points along an edge.
            // The limit of start + 2 keeps the second half from eating into the first.
            while (hull.size() >= start + 2 && turn(hull[hull.size() - 2], hull.back(), q) <= 0)
                hull.pop_back();
            hull.push_back(q);
        }
        hull.pop_back();  // the last point starts the other half
    }
    std::vector<float> out;
    // An upright box has its 8 corners in 4 places from above and gives 4 points, 12 floats.
    // Corners all on one line give 2 points, 6 floats, which the caller skips.
    for (glm::vec2 q : hull) out.insert(out.end(), {q.x, y, q.y});
    return out;
}

// ===== Recast plumbing =====================================================

// Recast's own complaints go to the debug log.
class LogContext : public rcContext {
public:
    LogContext() : rcContext(true) {}

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // The length is held at 0 or above because a negative one would turn into a huge size_t.
        const std::string line = "navigation: " + std::string(msg, static_cast<size_t>(std::max(len, 0)));
        if (category == RC_LOG_ERROR) log::error(line);
        else if (category == RC_LOG_WARNING) log::warning(line);
    }
};

// Ties each Recast object to its own free function, so every early return in the build releases
// what was allocated so far.
template <class T, void (*Free)(T*)> struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield =
    std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

constexpr unsigned short kWalkFlag = 1;  // every polygon: the query filters pass it
// At a cell_size of 0.3 this allows 1228.8 m on a side.
constexpr int kMaxGridSide = 4096;       // cells; a larger ground needs a coarser cell_size

rcConfig make_config(const NavSettings& s) {
    rcConfig cfg;
    // The grid size and bounds are filled in by the build once the ground is known.
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.agent_max_slope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / s.cell_height));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / s.cell_height));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / s.cell_size));
    cfg.maxEdgeLen = static_cast<int>(s.edge_max_length / s.cell_size);
    cfg.maxSimplificationError = s.edge_max_error;
    // Region settings are side lengths in cells and Recast wants areas: 8 becomes 64 cells.
    cfg.minRegionArea = static_cast<int>(s.region_min_size * s.region_min_size);
    cfg.mergeRegionArea = static_cast<int>(s.region_merge_size * s.region_merge_size);
    cfg.maxVertsPerPoly = s.verts_per_poly;
    // A distance of 0 turns off Recast's extra height samples; otherwise the setting counts cells,
    // so 6 at a cell_size of 0.3 samples every 1.8 m.
    cfg.detailSampleDist = s.detail_sample_distance < 0.9f ? 0 : s.cell_size * s.detail_sample_distance;
    cfg.detailSampleMaxError = s.cell_height * s.detail_sample_max_error;
    return cfg;
}

NavMeshData fail(std::string why) {
    NavMeshData d;
    d.error = std::move(why);
    return d;
}

}  // namespace

NavMeshData build_nav_mesh_data(const NavBuildInput& input, const NavSettings& settings) {
    Mesh mesh;
    for (const NavBox& b : input.walkables) add_box(mesh, b);
    // Tests triangles, not vertices, since a box without area still adds its 8 corners.
    if (mesh.tris.empty()) return fail("no walkable ground (add a NavWalkable with a size above 0)");

    LogContext ctx;
    rcConfig cfg = make_config(settings);
    const int nverts = static_cast<int>(mesh.verts.size() / 3);
    const int ntris = static_cast<int>(mesh.tris.size() / 3);
    // Only walkable boxes set the bounds; an obstacle outside them does not enlarge the grid.
    rcCalcBounds(mesh.verts.data(), nverts, cfg.bmin, cfg.bmax);
    cfg.bmax[1] += settings.agent_height;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Refused before the height field is allocated, as its memory grows with width times height.
    if (cfg.width > kMaxGridSide || cfg.height > kMaxGridSide)
        return fail("the ground is " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                    " cells; raise cell_size so that each side stays within " + std::to_string(kMaxGridSide));

    // Voxelise the ground; keep the walkable tops with room above them.
    Heightfield solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("out of memory for the height field");
    // Recast marks only the triangles within the slope limit. The steep ones keep 0, the null
    // area, but are still rasterised, so they take up space without being walkable.
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, mesh.verts.data(), nverts, mesh.tris.data(), ntris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, mesh.verts.data(), nverts, mesh.tris.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb))
        return fail("could not rasterise the ground");
    // This filter can make spans walkable while the next two only clear them, so it goes first;
    // run last, it could bring back spans they had ruled out.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactHeightfield chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("could not build the compact height field");
    solid.reset();

    // Obstacles clear every surface whose headroom they reach; then the
    // erosion keeps the agent radius from every edge, obstacles included.
    for (const NavBox& b : input.obstacles) {
        const auto c = corners(b);
        float lo = c[0].y, hi = c[0].y;
        for (const glm::vec3& p : c) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
        const std::vector<float> outline = footprint(c, lo);
        if (outline.size() < 9) continue;  // a box flat from above carves nothing
        // The range starts an agent height below the box. For an agent of 2 m, a box whose
        // underside is at 1.5 clears from -0.5 and so takes ground at 0 away; with its underside
        // at 2.5 it clears from 0.5 and the ground beneath stays walkable. A tilted box clears its
        // whole outline over its full height.
        rcMarkConvexPolyArea(&ctx, outline.data(), static_cast<int>(outline.size() / 3),
                             lo - settings.agent_height, hi, RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("could not erode the walkable area");

    // The region step grows its regions from these distances, so they are computed after the last
    // change to the areas.
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("could not build the distance field");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("could not build regions");
    ContourSet cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("could not trace contours");
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail("could not build polygons");
    PolyMeshDetail dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("could not build the height detail");
    if (pmesh->npolys == 0) return fail("nothing walkable is left after the agent radius and obstacles");
    // Polygons hold 16-bit vertex indices in which 0xffff marks an unused corner. Detour would
    // refuse such a mesh as well, but without saying why.
    if (pmesh->nverts >= 0xffff) return fail("too many vertices for one tile; raise cell_size");

    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
        // Detour's standard query filter passes a polygon only when it shares a flag with the
        // filter, so a flag of 0 would shut it out of every path.
        pmesh->flags[i] = kWalkFlag;
    }

    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof p);
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // These three are in metres, unlike their counterparts in cfg, which count cells. The vertices
    // stay in cells, and cs and ch below give Detour their scale.
    p.walkableHeight = settings.agent_height;
    p.walkableRadius = settings.agent_radius;
    p.walkableClimb = settings.agent_max_climb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    // Voxel tops sit one cell above the surface they sample; lowering the
    // tile's origin by a cell puts the mesh on the lowest ground's top face.
    p.bmin[1] -= cfg.ch;
    // With ch at 0.2 and the lowest ground at 0, the mesh lies one cell up, at 0.2, and an origin
    // of -0.2 brings it back to 0. The top moves along so that the bounds keep their height.
    p.bmax[1] -= cfg.ch;
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    // Lets Detour find polygons near a point through a tree instead of testing every one in the
    // tile.
    p.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return fail("could not create the nav mesh data");
    NavMeshData out;
    // The tile is copied because Detour allocated the buffer with its own allocator, and only
    // dtFree may release it.
    out.tile.assign(data, data + size);
    out.polygons = pmesh->npolys;
    dtFree(data);
    return out;
}

}  // namespace ff
