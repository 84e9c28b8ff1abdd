/*
 * Packs a baked Detour tile behind a small header and unpacks it again after checking it. A hash
 * over the ground, the obstacles and the settings goes into the header, and decoding compares it
 * with the hash the caller expects, so a bake of other input is turned down. Decoding tests the
 * file's header and checksum first, then the tile's own header, array sizes, polygons, shapes and
 * bounding volumes. The order matters, since later steps index into the tile with counts and
 * indices that earlier ones have bounded. Problems come back as text, and an empty text means none
 * was found.
 */
#include "engine/nav/nav_bake_file.h"

#include <DetourNavMesh.h>
#include <glm/glm.hpp>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ff {

namespace {

constexpr std::array<unsigned char, 8> kMagic{'F', 'F', 'N', 'A', 'V', 'T', 'I', 'L'};
constexpr float kMaxCoordinate = 1e6f;         // m; beyond this a tile is not ours
constexpr float kMinTileSide = 0.01f;          // m; Detour divides by the tile's width and depth
constexpr std::uint64_t kMaxCount = 1u << 20;  // of any one kind of element in a tile

// ===== Little-endian numbers ===============================================

void put(std::vector<unsigned char>& out, std::uint64_t v, int bytes) {
    // Shifting puts the low byte first whatever the machine's own byte order: 0x0102 in 4 bytes
    // becomes 02 01 00 00.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The caller must have made sure that at + bytes lies inside the span. Each byte is widened before
// the shift, because an int could not be shifted by 32 bits or more.
std::uint64_t get(std::span<const unsigned char> in, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint64_t>(in[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

// Hashes the value's bytes as they lie in memory, so its type counts too: the same number held in
// a wider type gives another hash, and 0.0 and -0.0 differ. Pass plain numbers, as padding bytes
// in a struct have no fixed value.
template <class T> void hash_value(std::uint64_t& h, const T& v) {
    std::array<unsigned char, sizeof(T)> b;
    std::memcpy(b.data(), &v, sizeof(T));
    h = fnv1a64(b, h);
}

void hash_boxes(std::uint64_t& h, const std::vector<NavBox>& boxes) {
    // The count goes in first to mark where one list ends. Without it, moving the last walkable
    // box to the front of the obstacles would leave the hash unchanged.
    hash_value(h, static_cast<std::uint64_t>(boxes.size()));
    for (const NavBox& b : boxes) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) hash_value(h, b.to_world[c][r]);
        for (int i = 0; i < 3; ++i) hash_value(h, b.size[i]);
    }
}

// ===== Tile structure ======================================================

std::uint64_t align4(std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; }

// Copies the value out, because the bytes need not be aligned for T. There is no bounds test here:
// the caller must know that at + sizeof(T) is within the tile.
template <class T> T read_at(std::span<const unsigned char> tile, std::uint64_t at) {
    T v;
    std::memcpy(&v, tile.data() + at, sizeof(T));
    return v;
}

bool usable(float v) { return std::isfinite(v) && std::abs(v) <= kMaxCoordinate; }

std::string at_index(const char* what, std::uint64_t i, const char* problem) {
    return std::string(what) + " " + std::to_string(i) + " " + problem;
}

// Where each array of the tile starts (as Detour lays them out), and the length they add up to.
struct Layout {
    std::uint64_t verts, polys, links, detail_meshes, detail_verts, detail_tris, bv_nodes, end;
};

// Needs a header that check_header has passed, as a negative count would turn into a huge one
// here. With counts held to kMaxCount, the 64-bit sums cannot wrap. The order of the arrays has to
// stay Detour's own.
Layout layout_of(const dtMeshHeader& h) {
    auto n = [](int count) { return static_cast<std::uint64_t>(count); };
    Layout l{};
    l.verts = align4(sizeof(dtMeshHeader));
    l.polys = l.verts + align4(sizeof(float) * 3 * n(h.vertCount));
    l.links = l.polys + align4(sizeof(dtPoly) * n(h.polyCount));
    l.detail_meshes = l.links + align4(sizeof(dtLink) * n(h.maxLinkCount));
    l.detail_verts = l.detail_meshes + align4(sizeof(dtPolyDetail) * n(h.detailMeshCount));
    l.detail_tris = l.detail_verts + align4(sizeof(float) * 3 * n(h.detailVertCount));
    l.bv_nodes = l.detail_tris + align4(4 * n(h.detailTriCount));
    l.end = l.bv_nodes + align4(sizeof(dtBVNode) * n(h.bvNodeCount)) +
            align4(sizeof(dtOffMeshConnection) * n(h.offMeshConCount));
    return l;
}

std::string check_header(const dtMeshHeader& h) {
    if (h.magic != DT_NAVMESH_MAGIC) return "the tile is not Detour nav mesh data";
    if (h.version != DT_NAVMESH_VERSION)
        return "the tile has Detour format " + std::to_string(h.version) + ", not " +
               std::to_string(DT_NAVMESH_VERSION);
    if (h.x != 0 || h.y != 0 || h.layer != 0) return "the tile is not at the origin of a one-tile mesh";
    for (const int count : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                            h.detailTriCount, h.bvNodeCount})
        if (count < 0 || static_cast<std::uint64_t>(count) > kMaxCount)
            return "the tile has a count out of range";
    if (h.polyCount < 1) return "the tile has no polygons";
    // An edge stores its neighbour as index + 1 in 16 bits, whose top bit is DT_EXT_LINK. That
    // leaves 0x7fff as the highest number an edge can hold.
    if (h.polyCount > 0x7fff) return "the tile has more polygons than an edge can name";
    if (h.vertCount < 3) return "the tile has fewer than three vertices";
    if (h.maxLinkCount < 1) return "the tile has no room for links";
    if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return "the tile has off-mesh connections";
    if (h.detailMeshCount != h.polyCount) return "the tile's height detail does not match its polygons";
    for (const float v : {h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bvQuantFactor})
        if (!usable(v) || v < 0) return "the tile's agent sizes are not usable numbers";
    for (int i = 0; i < 3; ++i)
        if (!usable(h.bmin[i]) || !usable(h.bmax[i]) || h.bmin[i] > h.bmax[i])
            return "the tile's bounds are broken";
    // Tests the sides along x and z; the height may be zero, as it is for level ground.
    if (h.bmax[0] - h.bmin[0] < kMinTileSide || h.bmax[2] - h.bmin[2] < kMinTileSide)
        return "the tile's bounds are broken";
    if (h.bvNodeCount > 0) {
        // Detour quantises query boxes against the bounds into 16 bits.
        if (!(h.bvQuantFactor > 0)) return "the tile's bounding volumes have no scale";
        // With a factor of 10, a side of 6553 m gives 65531 and passes, while 6554 m gives 65541
        // and is refused.
        for (int i = 0; i < 3; ++i)
            if (h.bvQuantFactor * (h.bmax[i] - h.bmin[i]) + 1 >= 65535.0f)
                return "the tile's bounding volumes do not fit their scale";
    }
    return "";
}

std::string check_polygons(std::span<const unsigned char> tile, const dtMeshHeader& h, const Layout& l) {
    // Walks the coordinates one by one, three to a vertex, so v / 3 is the vertex to name.
    for (std::uint64_t v = 0; v < static_cast<std::uint64_t>(h.vertCount) * 3; ++v)
        if (!usable(read_at<float>(tile, l.verts + v * sizeof(float))))
            return at_index("vertex", v / 3, "is not a usable point");
    for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(h.polyCount); ++i) {
        const auto p = read_at<dtPoly>(tile, l.polys + i * sizeof(dtPoly));
        // Comes before the corner loop, because verts and neis have room for DT_VERTS_PER_POLYGON
        // entries.
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)
            return at_index("polygon", i, "has a wrong number of corners");
        if (p.getType() != DT_POLYTYPE_GROUND) return at_index("polygon", i, "is not ground");
        for (int k = 0; k < p.vertCount; ++k) {
            if (p.verts[k] >= h.vertCount) return at_index("polygon", i, "names a vertex beyond the tile's");
            // 0 is a border edge, and 1 .. polyCount is an inner neighbour by index + 1, so n
            // equal to polyCount still names the last polygon. With DT_EXT_LINK set, the low bits
            // are a side of the tile, 0 .. 7.
            const unsigned short n = p.neis[k];
            const bool inside = n != 0 && !(n & DT_EXT_LINK);
            if (inside && n > h.polyCount)
                return at_index("polygon", i, "names a neighbour beyond the tile's");
            if ((n & DT_EXT_LINK) && (n & ~DT_EXT_LINK) > 7)
                return at_index("polygon", i, "has an edge to no side of the tile");
        }
        const auto d = read_at<dtPolyDetail>(tile, l.detail_meshes + i * sizeof(dtPolyDetail));
        if (d.triCount < 1) return at_index("polygon", i, "has no height detail");
        // Widened to 64 bits before adding, so a large base cannot wrap round to a small sum and
        // pass.
        if (std::uint64_t{d.vertBase} + d.vertCount > static_cast<std::uint64_t>(h.detailVertCount) ||
            std::uint64_t{d.triBase} + d.triCount > static_cast<std::uint64_t>(h.detailTriCount))
            return at_index("polygon", i, "has height detail beyond the tile's");
        // Detour finds the point of a polygon nearest a point beside it along
        // the border edges of its detail triangles, and the nearest on it
        // along their edges from a lower to a higher corner: a polygon needs
        // at least one border edge, and each triangle three distinct corners.
        bool border = false;
        for (std::uint64_t t = d.triBase; t < std::uint64_t{d.triBase} + d.triCount; ++t) {
            const unsigned char* tri = tile.data() + l.detail_tris + t * 4;
            for (int c = 0; c < 3; ++c) {
                // Detail corners count the polygon's own corners first and its extra detail
                // vertices after them: with 4 corners and 2 detail vertices, 0 .. 5 are valid.
                if (tri[c] >= p.vertCount + d.vertCount)
                    return at_index("polygon", i, "has a detail triangle with a corner beyond its own");
                border = border || (dtGetDetailTriEdgeFlags(tri[3], c) & DT_DETAIL_EDGE_BOUNDARY);
            }
            if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
                return at_index("polygon", i, "has a detail triangle with a repeated corner");
        }
        if (!border) return at_index("polygon", i, "has no border in its height detail");
    }
    for (std::uint64_t v = 0; v < static_cast<std::uint64_t>(h.detailVertCount) * 3; ++v)
        if (!usable(read_at<float>(tile, l.detail_verts + v * sizeof(float))))
            return at_index("detail vertex", v / 3, "is not a usable point");
    return "";
}

// Detour walks rays and paths from polygon to polygon through shared edges
// and trusts that this gets somewhere (its ray cast has no step limit): every
// polygon must be convex, wound the same way as every other, and each edge to
// a neighbour must be that neighbour's edge to it, between the same two
// vertices the other way round.
std::string check_shapes(std::span<const unsigned char> tile, const dtMeshHeader& h, const Layout& l) {
    auto poly = [&](std::uint64_t i) { return read_at<dtPoly>(tile, l.polys + i * sizeof(dtPoly)); };
    // Looks at the ground from above, as x and z, and leaves the height out. The vertex index is
    // used untested here, since check_polygons has already bounded it.
    auto corner = [&](unsigned short v) {
        const std::uint64_t at = l.verts + std::uint64_t{v} * 3 * sizeof(float);
        return glm::vec2(read_at<float>(tile, at), read_at<float>(tile, at + 2 * sizeof(float)));
    };
    auto cross = [](glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; };
    int winding = 0;
    for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(h.polyCount); ++i) {
        const dtPoly p = poly(i);
        const int n = p.vertCount;
        float area = 0;
        // The cross products add up to twice the signed area: a unit square gives 2 or -2,
        // depending on its winding.
        for (int k = 0; k < n; ++k) area += cross(corner(p.verts[k]), corner(p.verts[(k + 1) % n]));
        // Written as "not greater" so that a NaN would be refused as well. A sliver with almost no
        // area has no dependable sign for the winding test below.
        if (!(std::abs(area) > 1e-6f)) return at_index("polygon", i, "has no area");
        const int sign = area > 0 ? 1 : -1;
        // The first polygon sets the direction that the rest must follow.
        if (winding != 0 && sign != winding) return at_index("polygon", i, "is wound the other way");
        winding = sign;
        for (int k = 0; k < n; ++k) {
            const glm::vec2 a = corner(p.verts[k]), b = corner(p.verts[(k + 1) % n]),
                            c = corner(p.verts[(k + 2) % n]);
            const float turn = cross(b - a, c - b) * static_cast<float>(sign);
            // The cross product grows with both edge lengths, so the tolerance does too, which
            // makes it a limit on the sine of the turn. For edges of 2 m and 3 m the limit is
            // -0.0006. Corners on a straight line turn by 0 and pass.
            if (turn < -1e-4f * glm::length(b - a) * glm::length(c - b))
                return at_index("polygon", i, "is not convex");
        }
        for (int k = 0; k < n; ++k) {
            const unsigned short nei = p.neis[k];
            if (nei == 0 || (nei & DT_EXT_LINK)) continue;
            // Neighbours are stored as index + 1, and 0 was skipped above, so the subtraction
            // cannot wrap.
            const dtPoly q = poly(nei - 1u);
            bool mutual = false;
            // If polygon 0 has an edge from vertex 4 to 7 with neighbour number 2, then polygon 1
            // must have an edge from 7 to 4 with neighbour number 1.
            for (int e = 0; e < q.vertCount && !mutual; ++e)
                mutual = q.neis[e] == i + 1 && q.verts[e] == p.verts[(k + 1) % n] &&
                         q.verts[(e + 1) % q.vertCount] == p.verts[k];
            if (!mutual) return at_index("polygon", i, "has a neighbour that does not share its edge");
        }
    }
    return "";
}

std::string check_bounding_volumes(std::span<const unsigned char> tile, const dtMeshHeader& h,
                                   const Layout& l) {
    // Signed and 64 bits wide, so that subtracting a negative skip from k below cannot overflow.
    const auto count = static_cast<std::int64_t>(h.bvNodeCount);
    for (std::int64_t k = 0; k < count; ++k) {
        const auto node =
            read_at<dtBVNode>(tile, l.bv_nodes + static_cast<std::uint64_t>(k) * sizeof(dtBVNode));
        // A node with i of 0 or more is a leaf naming a polygon; a negative i is an inner node
        // that skips -i nodes ahead. With 10 nodes, node 4 may skip 6 to land on the end, but not
        // 7. INT_MIN is refused by itself because an int cannot hold its negation.
        if (node.i >= 0 && node.i >= h.polyCount)
            return at_index("bounding volume", static_cast<std::uint64_t>(k),
                            "names a polygon beyond the tile's");
        // An inner node skips forward past its children, never past the end.
        if (node.i < 0 && (node.i == INT_MIN || k - static_cast<std::int64_t>(node.i) > count))
            return at_index("bounding volume", static_cast<std::uint64_t>(k), "skips beyond the tree");
    }
    return "";
}

}  // namespace

// Takes the hash so far, so data can be fed in pieces: hashing one run of bytes and then the next
// from that result equals hashing them joined.
std::uint64_t fnv1a64(std::span<const unsigned char> bytes, std::uint64_t h) {
    for (const unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

std::uint64_t nav_build_hash(const NavBuildInput& input, const NavSettings& s) {
    // Hashing no bytes gives back the starting value.
    std::uint64_t h = fnv1a64({});
    // With both versions in the hash, raising either one changes it, and earlier bakes no longer
    // match.
    hash_value(h, kNavBakeVersion);
    hash_value(h, DT_NAVMESH_VERSION);
    hash_boxes(h, input.walkables);
    hash_boxes(h, input.obstacles);
    // The order of this list is part of the hash. A setting that shapes the mesh but is not hashed
    // could change without the old bake being turned down.
    for (const float v : {s.agent_radius, s.agent_height, s.agent_max_climb, s.agent_max_slope, s.cell_size,
                          s.cell_height, s.region_min_size, s.region_merge_size, s.edge_max_length,
                          s.edge_max_error, s.detail_sample_distance, s.detail_sample_max_error})
        hash_value(h, v);
    hash_value(h, s.verts_per_poly);
    return h;
}

// Pads to 16 hex digits, so names have one length: 255 gives "00000000000000ff.navmesh".
std::string nav_bake_file_name(std::uint64_t hash) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(hash));
    return name;
}

// Writes the magic at byte 0, the version at 8, four zero bytes at 12, the hash at 16, the tile's
// length at 24, its checksum at 32 and the tile from 40. decode_nav_bake reads from these same
// offsets, so the two must change together, along with kNavBakeHeaderSize.
std::vector<unsigned char> encode_nav_bake(std::uint64_t hash, std::span<const unsigned char> tile) {
    std::vector<unsigned char> out(kMagic.begin(), kMagic.end());
    put(out, kNavBakeVersion, 4);
    put(out, 0, 4);
    put(out, hash, 8);
    put(out, tile.size(), 8);
    put(out, fnv1a64(tile), 8);
    out.insert(out.end(), tile.begin(), tile.end());
    return out;
}

NavBakeRead decode_nav_bake(std::span<const unsigned char> bytes, std::uint64_t expected_hash) {
    NavBakeRead r;
    auto fail = [&r](std::string why) {
        r.error = std::move(why);
        return r;
    };
    // Must come first: the reads below index into the header without a bounds test, and the length
    // test subtracts the header size from the file's size.
    if (bytes.size() < kNavBakeHeaderSize)
        return fail("shorter than the header (" + std::to_string(bytes.size()) + " bytes)");
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return fail("not a baked nav mesh (wrong magic)");
    const std::uint64_t version = get(bytes, 8, 4);
    if (version != kNavBakeVersion)
        return fail("baked with format " + std::to_string(version) + ", this build reads " +
                    std::to_string(kNavBakeVersion) + "; bake again");
    if (get(bytes, 16, 8) != expected_hash) return fail("baked from other ground or settings; bake again");
    const std::uint64_t length = get(bytes, 24, 8);
    // Must match exactly, so a file cut short and one with extra bytes at the end are both
    // refused.
    if (length != bytes.size() - kNavBakeHeaderSize)
        return fail("the header says " + std::to_string(length) + " tile bytes, the file holds " +
                    std::to_string(bytes.size() - kNavBakeHeaderSize));
    const auto tile = bytes.subspan(kNavBakeHeaderSize);
    if (fnv1a64(tile) != get(bytes, 32, 8)) return fail("the checksum does not match (the file is damaged)");
    // A matching checksum shows that the bytes are as they were written, not that they form a
    // usable tile, so the structure is tested as well.
    if (std::string why = check_nav_tile(tile); !why.empty()) return fail(std::move(why));
    // Filled in after the last test, so a failed read returns its error with no tile bytes.
    r.tile.assign(tile.begin(), tile.end());
    r.polygons = read_at<dtMeshHeader>(tile, 0).polyCount;
    return r;
}

std::string check_nav_tile(std::span<const unsigned char> tile) {
    if (tile.size() < sizeof(dtMeshHeader)) return "the tile is shorter than its header";
    const auto h = read_at<dtMeshHeader>(tile, 0);
    if (std::string why = check_header(h); !why.empty()) return why;
    const Layout l = layout_of(h);
    // Also what keeps the later reads inside the tile: once the arrays add up to exactly its size,
    // an index below an array's count cannot reach past the end.
    if (l.end != tile.size())
        return "the tile's counts need " + std::to_string(l.end) + " bytes, it has " +
               std::to_string(tile.size());
    // Comes before the shape test, which follows vertex and neighbour numbers without testing them
    // again.
    if (std::string why = check_polygons(tile, h, l); !why.empty()) return why;
    if (std::string why = check_shapes(tile, h, l); !why.empty()) return why;
    return check_bounding_volumes(tile, h, l);
}

}  // namespace ff
