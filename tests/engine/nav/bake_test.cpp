// Baked nav meshes: the file format, its checks, and a scene load that takes
// a good file, or skips a stale or damaged one with one error and builds.

#include "nav_fixture.h"

#include "engine/core/log.h"
#include "engine/data/asset_root.h"
#include "engine/nav/nav_bake_file.h"
#include "engine/nav/nav_build_cache.h"

#include <DetourNavMesh.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

using namespace ff;
using namespace ff::test;

namespace {

namespace fs = std::filesystem;

NavBuildInput field_input() {
    NavBuildInput in;
    NavBox ground;
    ground.size = {30, 0, 30};
    NavBox wall;
    wall.to_world = glm::translate(glm::mat4(1), glm::vec3(0, 0.5f, 0));
    wall.size = {1, 1, 16};
    in.walkables.push_back(ground);
    in.obstacles.push_back(wall);
    return in;
}

template <class T> T read_at(const std::vector<unsigned char>& tile, size_t at) {
    T v;
    std::memcpy(&v, tile.data() + at, sizeof v);
    return v;
}
template <class T> void write_at(std::vector<unsigned char>& tile, size_t at, const T& v) {
    std::memcpy(tile.data() + at, &v, sizeof v);
}
size_t first_poly_at(const std::vector<unsigned char>& tile) {
    const auto h = read_at<dtMeshHeader>(tile, 0);
    return sizeof(dtMeshHeader) + sizeof(float) * 3 * static_cast<size_t>(h.vertCount);
}

// A world whose assets are a temporary folder holding the game's navigation
// settings and, under navmesh/, whatever a test writes there.
class BakedNavTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        previous_ = asset_root();
        root_ = fs::temp_directory_path() / ("ff_nav_bake_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "settings");
        fs::create_directories(root_ / "navmesh");
        fs::copy_file(nav_settings_file(), root_ / "settings" / "navigation.json");
        set_asset_root(root_);
        clear_nav_build_cache();
    }
    void TearDown() override {
        set_asset_root(previous_);
        fs::remove_all(root_);
        clear_nav_build_cache();
    }
    void make_field() {
        ground({30, 30});
        obstacle({0, 0.5f, 0}, {1, 1, 16});
    }
    std::uint64_t field_hash() { return nav_build_hash(field_input(), nav().settings); }
    fs::path file_for(std::uint64_t hash) const { return root_ / "navmesh" / nav_bake_file_name(hash); }
    void write(const fs::path& file, const std::vector<unsigned char>& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The unit goes round the wall's end on whatever mesh the world has.
    void expect_walk_round_the_wall() {
        NavMeshAgent& a = agent({-6, 0, 0});
        w.step(1.0f / 60);
        ASSERT_TRUE(a.set_destination({6, 0, 0}));
        w.step(1.0f / 60);
        EXPECT_GT(a.remaining_distance(), 18.0f);
    }

    fs::path root_, previous_;
};

}  // namespace

// What decides the hash: every box bit for bit and every setting that shapes
// the mesh; the crowd's size does not.
TEST(NavBakeFile, HashFollowsTheExactInput) {
    const NavSettings s;
    const std::uint64_t base = nav_build_hash(field_input(), s);
    EXPECT_EQ(nav_build_hash(field_input(), s), base);
    NavSettings crowd = s;
    crowd.crowd_capacity = 99;
    EXPECT_EQ(nav_build_hash(field_input(), crowd), base);

    const std::vector<std::function<void(NavBuildInput&, NavSettings&)>> changes{
        [](NavBuildInput& in, NavSettings&) { in.obstacles[0].to_world[3][2] += 1e-5f; },
        [](NavBuildInput& in, NavSettings&) { in.obstacles[0].size.x = 1.5f; },
        [](NavBuildInput& in, NavSettings&) { in.obstacles.clear(); },
        [](NavBuildInput& in, NavSettings&) { std::swap(in.walkables, in.obstacles); },
        [](NavBuildInput&, NavSettings& st) { st.cell_size = 0.25f; },
        [](NavBuildInput&, NavSettings& st) { st.verts_per_poly = 5; },
        [](NavBuildInput&, NavSettings& st) { st.agent_radius = 0.6f; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        NavBuildInput in = field_input();
        NavSettings st = s;
        changes[i](in, st);
        EXPECT_NE(nav_build_hash(in, st), base) << "change " << i;
    }
    EXPECT_EQ(nav_bake_file_name(0x0123456789abcdefull), "0123456789abcdef.navmesh");
}

// A fresh build reads back byte for byte; every kind of damage is refused
// with a line saying what is wrong.
TEST(NavBakeFile, ReadsBackAndRefusesEveryKindOfDamage) {
    const NavSettings s;
    const std::uint64_t hash = nav_build_hash(field_input(), s);
    const NavMeshData built = build_nav_mesh_data(field_input(), s);
    ASSERT_FALSE(built.tile.empty());
    const std::vector<unsigned char> good = encode_nav_bake(hash, built.tile);
    ASSERT_EQ(good.size(), kNavBakeHeaderSize + built.tile.size());
    const NavBakeRead back = decode_nav_bake(good, hash);
    EXPECT_EQ(back.error, "");
    EXPECT_EQ(back.tile, built.tile);
    EXPECT_EQ(back.polygons, built.polygons);

    // Damage to the tile behind a header whose checksum matches it: only the
    // structure checks can catch these.
    auto rewrapped = [&](const std::function<void(std::vector<unsigned char>&)>& damage) {
        std::vector<unsigned char> tile = built.tile;
        damage(tile);
        return encode_nav_bake(hash, tile);
    };
    const size_t polys = first_poly_at(built.tile);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* message;
    };
    const std::vector<Case> cases{
        {"empty", {}, "shorter than the header"},
        {"cut inside the header", {good.begin(), good.begin() + 20}, "shorter than the header"},
        {"cut inside the tile", {good.begin(), good.end() - 7}, "the header says"},
        {"wrong magic",
         [&] {
             auto b = good;
             b[0] = 'X';
             return b;
         }(),
         "wrong magic"},
        {"other format",
         [&] {
             auto b = good;
             b[8] = 9;
             return b;
         }(),
         "format 9"},
        {"stale input", encode_nav_bake(hash ^ 1, built.tile), "other ground or settings"},
        {"one byte flipped",
         [&] {
             auto b = good;
             b[b.size() / 2] ^= 0x10;
             return b;
         }(),
         "checksum"},
        {"not a Detour tile", rewrapped([](auto& t) { t[0] ^= 1; }), "not Detour nav mesh data"},
        {"more vertices than bytes", rewrapped([](auto& t) {
             write_at(t, offsetof(dtMeshHeader, vertCount),
                      read_at<int>(t, offsetof(dtMeshHeader, vertCount)) + 1);
         }),
         "the tile's counts need"},
        {"vertex index beyond the vertices",
         rewrapped([&](auto& t) { write_at<unsigned short>(t, polys + offsetof(dtPoly, verts), 0xfff0); }),
         "names a vertex beyond"},
        {"neighbour beyond the polygons",
         rewrapped([&](auto& t) { write_at<unsigned short>(t, polys + offsetof(dtPoly, neis), 0x7ff0); }),
         "names a neighbour beyond"},
        {"neighbour that does not share the edge", rewrapped([&](auto& t) {
             // The first polygon's first edge that has a neighbour now names itself.
             auto p = read_at<dtPoly>(t, polys);
             for (int k = 0; k < p.vertCount; ++k)
                 if (p.neis[k] != 0 && !(p.neis[k] & DT_EXT_LINK)) {
                     p.neis[k] = 1;
                     break;
                 }
             write_at(t, polys, p);
         }),
         "does not share its edge"},
        {"polygon folded over", rewrapped([&](auto& t) {
             auto p = read_at<dtPoly>(t, polys);
             std::swap(p.verts[0], p.verts[1]);
             write_at(t, polys, p);
         }),
         "polygon 0 "},
        {"no room for links",
         rewrapped([](auto& t) { write_at(t, offsetof(dtMeshHeader, maxLinkCount), 0); }),
         "no room for links"},
        {"bounds not a number", rewrapped([](auto& t) {
             write_at(t, offsetof(dtMeshHeader, bmax), std::numeric_limits<float>::quiet_NaN());
         }),
         "bounds are broken"},
    };
    for (const Case& c : cases) {
        const NavBakeRead r = decode_nav_bake(c.bytes, hash);
        EXPECT_TRUE(r.tile.empty()) << c.what;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.what;
    }
}

// A scene whose baked file is there builds nothing: the mesh is the baked
// tile, and units walk it as on a build.
TEST_F(BakedNavTest, AGoodBakedFileIsTakenInsteadOfBuilding) {
    make_field();
    const NavMeshData built = build_nav_mesh_data(field_input(), nav().settings);
    write(file_for(field_hash()), encode_nav_bake(field_hash(), built.tile));
    const NavBuildCacheCounts before = nav_build_cache_counts();
    log::Memory log;
    ASSERT_TRUE(nav().build());
    EXPECT_EQ(nav_build_cache_counts().baked, before.baked + 1);
    EXPECT_EQ(nav_build_cache_counts().built, before.built);
    EXPECT_EQ(nav().polygon_count(), built.polygons);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    expect_walk_round_the_wall();
}

// Without a file one plain line says so (once per input), and the mesh is built.
TEST_F(BakedNavTest, AMissingFileIsBuiltAndSaidOnce) {
    make_field();
    log::Memory log;
    ASSERT_TRUE(nav().build());
    World again;
    again.create("Ground").add_component<NavWalkable>().size = {40, 0, 40};  // other ground, so not kept
    ASSERT_TRUE(again.system<NavMeshWorld>().build());
    clear_nav_build_cache();
    ASSERT_TRUE(nav().build());  // no longer kept, and reported again after the clear
    EXPECT_EQ(log.count("no baked nav mesh"), 3);
    EXPECT_EQ(log.count(nav_bake_file_name(field_hash())), 2);
    EXPECT_EQ(log.count("--bake-nav"), 3);
    for (const log::Level l : log.levels) EXPECT_EQ(l, log::Level::Info);
    expect_walk_round_the_wall();
}

// A stale file (baked from other ground, or by an older format) or a damaged
// one gives one error naming the file and what is wrong; the mesh is built
// and works.
TEST_F(BakedNavTest, AStaleOrDamagedFileIsIgnoredWithOneErrorAndTheMeshStillWorks) {
    make_field();
    const NavMeshData built = build_nav_mesh_data(field_input(), nav().settings);
    const std::vector<unsigned char> good = encode_nav_bake(field_hash(), built.tile);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* message;
    };
    std::vector<unsigned char> tile = built.tile;
    write_at<unsigned short>(tile, first_poly_at(tile) + offsetof(dtPoly, verts), 0xfff0);
    for (const Case& c :
         {Case{"stale", encode_nav_bake(field_hash() + 1, built.tile), "other ground or settings"},
          Case{"damaged",
               [&] {
                   auto b = good;
                   b[b.size() - 3] ^= 0xff;
                   return b;
               }(),
               "checksum"},
          Case{"bad index under a good checksum", encode_nav_bake(field_hash(), tile), "beyond"}}) {
        clear_nav_build_cache();
        write(file_for(field_hash()), c.bytes);
        const NavBuildCacheCounts before = nav_build_cache_counts();
        log::Memory log;
        ASSERT_TRUE(nav().build()) << c.what;
        ASSERT_EQ(log.lines.size(), 1u) << c.what;
        EXPECT_EQ(log.levels[0], log::Level::Error);
        EXPECT_TRUE(log.contains(file_for(field_hash()).string())) << log.lines[0];
        EXPECT_TRUE(log.contains(c.message)) << log.lines[0];
        EXPECT_EQ(nav_build_cache_counts().built, before.built + 1) << c.what;
        EXPECT_EQ(nav().polygon_count(), built.polygons) << c.what;
    }
    expect_walk_round_the_wall();
}
