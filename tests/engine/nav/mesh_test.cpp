// Building the nav mesh: obstacles, scene loads, the settings file, registration.

#include "nav_fixture.h"

#include "engine/core/component_type.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/data/data_error.h"
#include "engine/data/reflection.h"
#include "engine/nav/nav_build_cache.h"
#include "temp_dir.h"

#include <filesystem>
#include <fstream>

using namespace ff;
using namespace ff::test;

// A wall across the straight way: the path goes round its end, and no
// frame finds the unit inside the wall.
TEST_F(NavTest, ObstacleForcesAPathAroundIt) {
    ground({30, 30});
    obstacle({0, 0.5f, 0}, {1, 1, 16});  // x in -0.5..0.5, z in -8..8
    ASSERT_TRUE(nav().build());
    Walker& u = walker({-6, 0, 0}, {6, 0, 0});
    NavMeshAgent& a = *u.get_component<NavMeshAgent>();
    w.step(1.0f / 60);
    const float straight = 12;
    EXPECT_GT(a.remaining_distance(), straight + 6);  // round the end: about 2 x sqrt(6² + 8.5²)
    EXPECT_LT(a.remaining_distance(), 24.0f);
    for (int i = 0; i < 60 * 20 && !u.arrived(); ++i) {
        w.step(1.0f / 60);
        const glm::vec3 p = u.transform().position();
        ASSERT_FALSE(std::abs(p.x) < 0.5f + 0.4f && std::abs(p.z) < 8.0f) << "inside the wall at frame " << i;
    }
    EXPECT_TRUE(u.arrived());
}

// An obstacle takes the object's rotation and scale; a moved obstacle counts
// from the next build on.
TEST_F(NavTest, ObstacleTurnsWithItsObjectAndAppliesAtTheNextBuild) {
    ground({30, 30});
    GameObject& wall = obstacle({0, 0.5f, 0}, {1, 1, 8});
    wall.transform().set_euler_angles({0, 90, 0});  // now along x: blocks the z way
    wall.transform().set_local_scale({1, 1, 2});    // 16 long
    ASSERT_TRUE(nav().build());
    NavMeshAgent& a = agent({0, 0, -6});
    ASSERT_TRUE(a.set_destination({0, 0, 6}));
    w.step(1.0f / 60);
    EXPECT_GT(a.remaining_distance(), 18.0f);

    wall.transform().set_position({0, 0.5f, 40});  // off the ground
    w.step(1.0f / 60);
    EXPECT_GT(a.remaining_distance(), 17.0f);  // the mesh has not changed yet
    ASSERT_TRUE(nav().build());
    w.step(1.0f / 60);
    EXPECT_LT(a.remaining_distance(), 12.5f);  // straight across now
}

// A scene load builds the mesh from the scene's ground before anything starts.
TEST_F(NavTest, SceneLoadBuildsTheMesh) {
    struct Field : SceneSource {
        int count() const override { return 1; }
        std::string name(int) const override { return "Field"; }
        void load(World& world, int) override {
            world.create("Ground").add_component<NavWalkable>().size = {20, 0, 20};
            world.create("Rock").add_component<NavObstacle>().size = {2, 2, 2};
        }
    };
    w.set_scene_source(std::make_shared<Field>());
    w.load_scene_now(0);
    NavMeshWorld* nm = w.find_system<NavMeshWorld>();
    ASSERT_NE(nm, nullptr);
    EXPECT_TRUE(nm->has_mesh());
    glm::vec3 on;
    ASSERT_TRUE(nm->nearest_point({0, 0, 0}, on));  // the rock's middle is carved out
    EXPECT_GT(flat_distance(on, {0, 0, 0}), 1.0f + nm->settings.agent_radius - 0.25f);
    NavMeshAgent& a = agent({-5, 0, -5});
    EXPECT_TRUE(a.set_destination({5, 0, 5}));
}

TEST(NavSettingsFile, TheGamesFileLoadsAndBadFilesNameTheKey) {
    const NavSettings game = load_nav_settings(nav_settings_file());
    EXPECT_GT(game.agent_radius, 0.0f);
    EXPECT_GT(game.cell_size, 0.0f);

    const ff::test::TempDir temp;
    const std::filesystem::path& dir = temp.path;
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c :
         {Case{R"({"cell_size": "fine"})", "cell_size"}, Case{R"({"cel_size": 0.2})", "cel_size"},
          Case{R"({"agent_radius": 0})", "agent_radius"}, Case{"{oops", "not valid JSON"}}) {
        const auto file = dir / "navigation.json";
        std::ofstream(file) << c.text;
        try {
            load_nav_settings(file);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find("navigation.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    const NavSettings partial = [&] {
        std::ofstream(dir / "navigation.json") << R"({"agent_radius": 0.3})";
        return load_nav_settings(dir / "navigation.json");
    }();
    EXPECT_FLOAT_EQ(partial.agent_radius, 0.3f);
    EXPECT_FLOAT_EQ(partial.cell_size, NavSettings{}.cell_size);  // the rest keeps the defaults
}

TEST(NavTypes, RegisteredWithTheirFields) {
    register_nav_types();
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    for (const Case& c : {Case{"NavWalkable", {"size"}}, Case{"NavObstacle", {"size"}},
                          Case{"NavMeshAgent",
                               {"speed", "acceleration", "angular_speed", "stopping_distance", "radius",
                                "height", "update_rotation", "is_stopped"}}}) {
        const ComponentType* t = component_types::find(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        const FieldTable* table = fields_of(*t);
        ASSERT_NE(table, nullptr);
        for (const char* f : c.fields) EXPECT_NE(table->find(f), nullptr) << c.type << "." << f;
    }
}

// The same ground and obstacles build once per process: a second world (the
// next level's load of the same scene) takes the kept build, and its mesh
// steers as the first did. A moved obstacle or other settings build anew.
TEST_F(NavTest, SameGroundIsBuiltOnceAndAChangeBuildsAgain) {
    clear_nav_build_cache();
    ground({30, 30});
    GameObject& wall = obstacle({0, 0.5f, 0}, {1, 1, 16});
    const NavBuildCacheCounts start = nav_build_cache_counts();
    ASSERT_TRUE(nav().build());
    const int polygons = nav().polygon_count();

    World again;
    again.create("Ground").add_component<NavWalkable>().size = {30, 0, 30};
    GameObject& same = again.create("Wall");
    same.transform().set_position({0, 0.5f, 0});
    same.add_component<NavObstacle>().size = {1, 1, 16};
    ASSERT_TRUE(again.system<NavMeshWorld>().build());
    EXPECT_EQ(nav_build_cache_counts().built, start.built + 1);
    EXPECT_EQ(nav_build_cache_counts().reused, start.reused + 1);
    EXPECT_EQ(again.system<NavMeshWorld>().polygon_count(), polygons);
    NavMeshAgent& a = again.create("Unit").add_component<NavMeshAgent>();
    a.transform().set_position({-6, 0, 0});
    again.step(1.0f / 60);
    ASSERT_TRUE(a.set_destination({6, 0, 0}));
    again.step(1.0f / 60);
    EXPECT_GT(a.remaining_distance(), 18.0f);  // round the wall's end, as on a fresh build

    wall.transform().set_position({0, 0.5f, 40});
    ASSERT_TRUE(nav().build());
    EXPECT_EQ(nav_build_cache_counts().built, start.built + 2);
    nav().settings.cell_size = 0.25f;
    ASSERT_TRUE(nav().build());
    EXPECT_EQ(nav_build_cache_counts().built, start.built + 3);
    EXPECT_EQ(nav_build_cache_counts().reused, start.reused + 1);
}
