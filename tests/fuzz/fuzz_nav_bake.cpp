// Baked nav mesh files: whatever bytes lie where a scene load looks for its
// baked mesh, the build never crashes and the world always ends up with a
// mesh its units walk: the file is taken, or refused (one error) and the
// ground is built. Each input is tried twice: as the whole file, and with
// its tile part (the bytes after the header, or all of them when shorter)
// behind a header that matches, so that the tile's own checks and Detour
// behind them are fuzzed too, not only the header and the checksum.

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/asset_root.h"
#include "engine/nav/nav_bake_file.h"
#include "engine/nav/nav_build_cache.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/nav/nav_walkable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Coarse cells keep the fallback build quick.
constexpr const char* kSettings = R"({"cell_size": 0.5, "cell_height": 0.2})";

fs::path set_up() {
    ff::log::set_sink({});  // refusals are expected
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path root = base / ("ff-fuzz-nav-bake-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "settings");
    fs::create_directories(root / "navmesh");
    std::ofstream(root / "settings" / "navigation.json") << kSettings;
    ff::set_asset_root(root);
    return root;
}

void fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::abort();
}

// Puts the bytes `make(hash of the ground)` gives where the ground's baked
// mesh is looked for, builds, and walks two units.
template <class Make> void try_file(Make make) {
    ff::World w;
    ff::GameObject& ground = w.create("Ground");
    ground.add_component<ff::NavWalkable>().size = {20, 0, 20};
    ff::GameObject& rock = w.create("Rock");
    rock.transform().set_position({2, 0.5f, 0});
    rock.add_component<ff::NavObstacle>().size = {2, 1, 6};
    ff::NavMeshWorld& nav = w.system<ff::NavMeshWorld>();
    ff::NavBuildInput input;
    input.walkables.push_back({ground.transform().local_to_world(), {20, 0, 20}});
    input.obstacles.push_back({rock.transform().local_to_world(), {2, 1, 6}});
    const std::uint64_t hash = ff::nav_build_hash(input, nav.settings);
    const fs::path file = ff::nav_bake_folder() / ff::nav_bake_file_name(hash);
    const std::vector<unsigned char> bytes = make(hash);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    ff::clear_nav_build_cache();
    if (!nav.build() || !nav.has_mesh()) fail("a baked file left good ground without a nav mesh");
    ff::NavMeshAgent* units[2];
    for (int i = 0; i < 2; ++i) {
        ff::GameObject& u = w.create("Unit");
        u.transform().set_position({-6.0f + static_cast<float>(i), 0, -6.0f});
        units[i] = &u.add_component<ff::NavMeshAgent>();
    }
    for (int frame = 0; frame < 20; ++frame) {
        for (int i = 0; i < 2; ++i) {
            units[i]->set_destination({6.0f - static_cast<float>(i), 0, 6.0f});
            (void)units[i]->remaining_distance();
        }
        w.step(1.0f / 30.0f);
    }
    glm::vec3 on;
    (void)nav.nearest_point({500, 0, -500}, on);
    fs::remove(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path root = set_up();
    (void)root;
    const std::span<const std::uint8_t> bytes(data, size);
    try_file([&](std::uint64_t) { return std::vector<unsigned char>(bytes.begin(), bytes.end()); });
    const auto tile = size > ff::kNavBakeHeaderSize ? bytes.subspan(ff::kNavBakeHeaderSize) : bytes;
    try_file([&](std::uint64_t hash) { return ff::encode_nav_bake(hash, tile); });
    return 0;
}
