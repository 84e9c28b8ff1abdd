#include "engine/nav/nav_build_cache.h"

#include <algorithm>
#include <mutex>

namespace ff {

namespace {

constexpr size_t kKeptBuilds = 4;

bool same_boxes(const std::vector<NavBox>& a, const std::vector<NavBox>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const NavBox& x, const NavBox& y) {
        return x.to_world == y.to_world && x.size == y.size;
    });
}

struct Kept {
    NavBuildInput input;
    NavSettings settings;
    NavMeshData data;
};

struct Cache {
    std::mutex lock;
    std::vector<Kept> kept;  // the most recently used last
    NavBuildCacheCounts counts;
};

Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

NavMeshData cached_nav_mesh_data(const NavBuildInput& input, const NavSettings& settings) {
    Cache& c = cache();
    const std::lock_guard<std::mutex> hold(c.lock);
    const auto hit = std::find_if(c.kept.begin(), c.kept.end(), [&](const Kept& k) {
        return k.settings == settings && same_boxes(k.input.walkables, input.walkables) &&
               same_boxes(k.input.obstacles, input.obstacles);
    });
    if (hit != c.kept.end()) {
        ++c.counts.reused;
        std::rotate(hit, hit + 1, c.kept.end());
        return c.kept.back().data;
    }
    ++c.counts.built;
    if (c.kept.size() >= kKeptBuilds) c.kept.erase(c.kept.begin());
    c.kept.push_back({input, settings, build_nav_mesh_data(input, settings)});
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
}

}  // namespace ff
