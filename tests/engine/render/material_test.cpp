// Shared materials: one colour change reaches every renderer that uses the
// material, from code and from data files.

#include "render_fixture.h"

#include "engine/core/log.h"
#include "engine/data/asset_root.h"
#include "engine/data/scene_file.h"
#include "engine/render/mesh_renderer.h"
#include "temp_dir.h"

#include <filesystem>
#include <fstream>

using namespace ff;
using namespace ff::test;

namespace {

// The tests place MeshRenderers that hold shared pointers to Materials, then check sharing either
// in the frame the Renderer builds or by comparing the pointers themselves. Materials named by a
// path go through the asset cache, which outlives a single test, as does the asset root. Tests
// that alter either one therefore put it back before they end.
class MaterialTest : public RenderTest {
protected:
    MeshRenderer& add_mesh(glm::vec3 position, std::shared_ptr<Material> material) {
        GameObject& go = world.create("mesh");
        go.transform().set_position(position);
        auto& mr = go.add_component<MeshRenderer>();
        mr.material = std::move(material);
        return mr;
    }
};

}  // namespace

TEST_F(MaterialTest, ChangingASharedColourRecoloursEveryUser) {
    add_camera({0, 1, -10});
    auto ground = Material::create({0, 1, 0, 1});
    add_mesh({-1, 0, 0}, ground);
    add_mesh({1, 0, 0}, ground);
    add_mesh({0, 2, 0}, Material::create({0, 0, 1, 1}));

    // The colour changes after both renderers took the pointer and before the frame is built, so
    // the new value can only arrive through the shared object. The indices below follow creation
    // order because all three meshes are of one kind.
    ground->color = {1, 0.5f, 0, 1};
    RenderFrame frame;
    world.system<Renderer>().build_frame(frame);
    ASSERT_EQ(frame.opaque.size(), 3u);
    EXPECT_EQ(frame.opaque[0].color, glm::vec4(1, 0.5f, 0, 1));
    EXPECT_EQ(frame.opaque[1].color, glm::vec4(1, 0.5f, 0, 1));
    EXPECT_EQ(frame.opaque[2].color, glm::vec4(0, 0, 1, 1));  // its own material
}

TEST_F(MaterialTest, SceneObjectsNamingOneMaterialFileShareIt) {
    const json doc = json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "materials/ground"}]},
        {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": "materials/ground"}]},
        {"name": "C", "components": [{"type": "MeshRenderer"}]}
    ]})");
    world.begin_batch();
    auto roots = load_objects(world, doc, "test");
    world.end_batch();
    auto* a = roots[0]->get_component<MeshRenderer>();
    auto* b = roots[1]->get_component<MeshRenderer>();
    auto* c = roots[2]->get_component<MeshRenderer>();
    // Stops here on a null, since the lines below dereference these pointers. The material of c is
    // left out because its object names none.
    ASSERT_TRUE(a && b && c && a->material);
    EXPECT_EQ(a->material, b->material);
    EXPECT_EQ(a->mesh, PrimitiveMesh::Plane);
    EXPECT_EQ(b->mesh, PrimitiveMesh::Sphere);
    EXPECT_NEAR(a->material->color.r, 0.42f, 1e-6f);  // from assets/materials/ground.json
    // Written through a and read through b, so a per-renderer copy would fail here.
    a->material->color = {0.1f, 0.2f, 0.3f, 1};
    EXPECT_EQ(b->drawn_material().color, glm::vec4(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(&c->drawn_material(), Material::default_material().get());  // none named
    EXPECT_EQ(dump_tree(*roots[0])["objects"][0]["components"][0]["material"], "materials/ground");
    // The cached ground material was recoloured above; dropping it keeps that colour out of later
    // loads of the same path.
    assets::clear_cache();
}

TEST_F(MaterialTest, AMaterialMadeInCodeIsFoundByItsPath) {
    auto red = Material::create({1, 0, 0, 1}, "materials/test_red");
    // Comparing shared pointers compares addresses: an equal red in a second Material would not
    // pass.
    EXPECT_EQ(assets::load<Material>("materials/test_red"), red);
    assets::clear_cache();
}

TEST_F(MaterialTest, ABadMaterialFileNamesTheFileAndTheField) {
    namespace fs = std::filesystem;
    const fs::path saved = asset_root();
    const ff::test::TempDir temp;
    const fs::path& dir = temp.path;
    fs::create_directories(dir / "materials");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(dir / "materials" / "bad.json") << R"({"color": [1, 0, "red", 1]})";
    std::ofstream(dir / "materials" / "odd.json") << R"({"colour": [1, 0, 0, 1]})";
    set_asset_root(dir);
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"materials/bad", "materials/bad.json: field color: expected an array of 4 numbers"},
        {"materials/odd", "materials/odd.json: field colour: no such field (fields: color, unlit)"},
        {"materials/missing", "cannot be opened"},
    };
    for (const Case& c : cases) {
        try {
            assets::load<Material>(c.path);
            // Reached only when the load does not throw. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << c.path << " loaded";
        } catch (const DataError& e) {
            // A substring search, so the message may carry more text around the expected part.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    set_asset_root(saved);
}

TEST_F(MaterialTest, SeeThroughMaterialsDrawAfterOpaqueOnesFarthestFirst) {
    add_camera({0, 0, -10});
    auto glass = Material::create({1, 1, 1, 0.5f});
    // The nearer pane is added first, so creation order would fail the check. From the camera at z
    // -10, the depths are 0 + 10 = 10 and 20 + 10 = 30.
    add_mesh({0, 0, 0}, glass);
    add_mesh({0, 0, 20}, glass);
    add_mesh({0, 0, 5}, Material::create({1, 1, 1, 1}));
    RenderFrame frame;
    world.system<Renderer>().build_frame(frame);
    ASSERT_EQ(frame.opaque.size(), 1u);
    ASSERT_EQ(frame.transparent.size(), 2u);
    EXPECT_NEAR(frame.transparent[0].view_depth, 30, 1e-4f);
    EXPECT_NEAR(frame.transparent[1].view_depth, 10, 1e-4f);
}
