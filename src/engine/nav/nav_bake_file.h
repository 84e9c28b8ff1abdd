#pragma once
// Baked nav meshes: the Detour tile of one build, stored in a file so that a
// scene load can take it instead of running Recast. The file is outside data
// (it may be stale, cut short or damaged), so every part of it is checked
// before Detour, which trusts its input, sees a byte.
//
// Layout (integers little-endian):
//
//   offset  size  what
//        0     8  "FFNAVTIL"
//        8     4  kNavBakeVersion
//       12     4  0 (reserved)
//       16     8  input hash: nav_build_hash of the ground, obstacles and settings it was built from
//       24     8  tile length in bytes
//       32     8  checksum of the tile bytes (FNV-1a, 64 bits)
//       40     *  the tile: Detour's own tile data, as dtCreateNavMeshData made it
//
// The file is exactly 40 + tile length bytes long.

#include "engine/nav/nav_mesh_builder.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ff {

// Raised whenever a change to the builder (or to this layout) makes earlier
// bakes differ from what a build makes now: it is part of every input hash,
// so every baked file goes stale at once.
constexpr std::uint32_t kNavBakeVersion = 1;
constexpr std::size_t kNavBakeHeaderSize = 40;

// 64-bit FNV-1a of `bytes`, continuing from `h`.
std::uint64_t fnv1a64(std::span<const unsigned char> bytes, std::uint64_t h = 0xcbf29ce484222325ull);

// A hash of exactly what a build depends on: every walkable and obstacle box
// (matrix and size, bit for bit, in order), the settings that shape the mesh
// (crowd_capacity does not), kNavBakeVersion and Detour's tile format version.
std::uint64_t nav_build_hash(const NavBuildInput& input, const NavSettings& settings);

// "<16 hex digits>.navmesh".
std::string nav_bake_file_name(std::uint64_t hash);

// The bytes of a baked file holding `tile`.
std::vector<unsigned char> encode_nav_bake(std::uint64_t hash, std::span<const unsigned char> tile);

// The tile of a baked file, when the header, the length, the checksum, the
// hash (== expected_hash) and the tile's whole structure check out; else an
// empty tile and `error` saying what is wrong (one line, no file name).
struct NavBakeRead {
    std::vector<unsigned char> tile;
    int polygons = 0;
    std::string error;
};
NavBakeRead decode_nav_bake(std::span<const unsigned char> bytes, std::uint64_t expected_hash);

// "" when `tile` is a single-tile Detour mesh every index of which stays
// inside its arrays (what the loader needs to hand it to Detour safely);
// else what is wrong.
std::string check_nav_tile(std::span<const unsigned char> tile);

}  // namespace ff
