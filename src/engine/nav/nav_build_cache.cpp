/*
 * Answers mesh requests from one process-wide cache, with every step of a request done under its
 * lock. A request is compared with the kept builds; on a miss its hash names a baked file, and
 * when that gives no tile Recast runs. What comes out of a miss joins the back of the kept list, a
 * failed build with its error included, so asking again does not repeat the work. Because the lock
 * is held through reading and building, a second thread asking for the same input waits and then
 * finds the first one's result.
 */
#include "engine/nav/nav_build_cache.h"

#include "engine/core/log.h"
#include "engine/data/asset_root.h"
#include "engine/nav/nav_bake_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace ff {

namespace {

constexpr size_t kKeptBuilds = 4;
constexpr std::uintmax_t kMaxBakedFile = 64u << 20;  // bytes; larger is not a tile of ours

bool same_boxes(const std::vector<NavBox>& a, const std::vector<NavBox>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const NavBox& x, const NavBox& y) {
        return x.to_world == y.to_world && x.size == y.size;
    });
}

// Holds the whole input, not its hash, so that a hit is an exact match.
struct Kept {
    NavBuildInput input;
    NavSettings settings;
    NavMeshData data;
};

struct Cache {
    std::mutex lock;
    std::vector<Kept> kept;  // the most recently used last
    NavBuildCacheCounts counts;
    std::set<std::uint64_t> reported;  // inputs whose missing or broken file was logged
    NavBuildWatcher watcher;
};

Cache& cache() {
    static Cache c;
    return c;
}

// The baked tile for `hash`, or an empty one (logging, once per input, why
// none was taken).
NavMeshData read_baked(std::uint64_t hash, Cache& c) {
    const std::filesystem::path file = nav_bake_folder() / nav_bake_file_name(hash);
    // Set before the outcome is known; a successful read takes the mark away again, so a file that
    // breaks later is logged anew.
    const bool first = c.reported.insert(hash).second;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        if (first)
            log::info("navigation: no baked nav mesh " + file.string() +
                      " for this ground; building it (flagfront --bake-nav bakes it)");
        return {};
    }
    auto broken = [&](const std::string& why) {
        if (first)
            log::error("navigation: baked nav mesh " + file.string() + " is not usable: " + why +
                       "; building the mesh instead");
        return NavMeshData{};
    };
    // Checked before reading, so that an oversized file is never loaded into memory.
    if (size > kMaxBakedFile) return broken("larger than any nav mesh (" + std::to_string(size) + " bytes)");
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return broken("it cannot be read");
    NavBakeRead read = decode_nav_bake(bytes, hash);
    if (read.tile.empty()) return broken(read.error);
    c.reported.erase(hash);
    NavMeshData out;
    out.tile = std::move(read.tile);
    out.polygons = read.polygons;
    return out;
}

}  // namespace

std::filesystem::path nav_bake_folder() { return asset_root() / "navmesh"; }

NavMeshData cached_nav_mesh_data(const NavBuildInput& input, const NavSettings& settings) {
    Cache& c = cache();
    const std::lock_guard<std::mutex> hold(c.lock);
    // Runs with the lock held: a watcher must not call back into this cache, as std::mutex cannot
    // be locked twice by one thread.
    if (c.watcher) c.watcher(input, settings);
    const auto hit = std::find_if(c.kept.begin(), c.kept.end(), [&](const Kept& k) {
        return k.settings == settings && same_boxes(k.input.walkables, input.walkables) &&
               same_boxes(k.input.obstacles, input.obstacles);
    });
    if (hit != c.kept.end()) {
        ++c.counts.reused;
        // Moves the hit to the back: with A, B, C, D kept, a hit on B leaves A, C, D, B. The front
        // is thus the least recently used, which is the one dropped when the list is full.
        std::rotate(hit, hit + 1, c.kept.end());
        return c.kept.back().data;
    }
    NavMeshData data = read_baked(nav_build_hash(input, settings), c);
    if (!data.tile.empty()) {
        ++c.counts.baked;
    } else {
        ++c.counts.built;
        data = build_nav_mesh_data(input, settings);
    }
    if (c.kept.size() >= kKeptBuilds) c.kept.erase(c.kept.begin());
    c.kept.push_back({input, settings, std::move(data)});
    return c.kept.back().data;
}

NavBuildCacheCounts nav_build_cache_counts() {
    Cache& c = cache();
    const std::lock_guard<std::mutex> hold(c.lock);
    return c.counts;
}

void clear_nav_build_cache() {
    Cache& c = cache();
    const std::lock_guard<std::mutex> hold(c.lock);
    c.kept.clear();
    c.reported.clear();
}

void set_nav_build_watcher(NavBuildWatcher watcher) {
    Cache& c = cache();
    const std::lock_guard<std::mutex> hold(c.lock);
    c.watcher = std::move(watcher);
}

}  // namespace ff
