// What a frame gathers: culling, shadow blobs, the light, and the rule that
// a Renderer without a GPU draws nothing yet keeps its state.

#include "render_fixture.h"

#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shadow_blob.h"

#include <map>
#include <utility>

using namespace ff;
using namespace ff::test;

using FrameTest = RenderTest;

TEST_F(FrameTest, MeshesOutsideTheViewAreCulled) {
    add_camera({0, 0, 0});
    auto add = [this](glm::vec3 p, float scale = 1) {
        GameObject& go = world.create("m");
        go.transform().set_position(p);
        go.transform().set_local_scale(glm::vec3(scale));
        go.add_component<MeshRenderer>();
    };
    add({0, 0, 10});         // in front
    add({0, 0, -10});        // behind
    add({100, 0, 10});       // far right
    add({100, 0, 10}, 250);  // far right but huge: reaches into the view
    add({0, 0, 2000});       // beyond the far plane
    RenderFrame frame;
    world.system<Renderer>().build_frame(frame);
    EXPECT_EQ(frame.opaque.size(), 2u);
    EXPECT_EQ(frame.culled, 3);
}

TEST_F(FrameTest, RoundMeshesFarAwayAreDrawnWithFewerSegments) {
    add_camera({0, 0, 0});  // 60 degrees over 960 pixels: 1 m at 1 m away is about 831 pixels
    auto add = [this](PrimitiveMesh mesh, float distance) {
        GameObject& go = world.create("m");
        go.transform().set_position({0, 0, distance});
        go.add_component<MeshRenderer>().mesh = mesh;
    };
    add(PrimitiveMesh::Sphere, 5);     // a radius of about 92 pixels: the full mesh
    add(PrimitiveMesh::Sphere, 40);    // about 10.5: medium
    add(PrimitiveMesh::Sphere, 150);   // about 2.8: low
    add(PrimitiveMesh::Cube, 150);     // flat meshes have one detail
    add(PrimitiveMesh::Cylinder, 40);  // the other round meshes too
    RenderFrame frame;
    world.system<Renderer>().build_frame(frame);
    ASSERT_EQ(frame.opaque.size(), 5u);
    std::map<std::pair<PrimitiveMesh, float>, MeshDetail> detail;  // by kind and distance
    for (const MeshDraw& d : frame.opaque) detail[{d.mesh, d.model[3].z}] = d.detail;
    EXPECT_EQ((detail[{PrimitiveMesh::Sphere, 5}]), MeshDetail::Full);
    EXPECT_EQ((detail[{PrimitiveMesh::Sphere, 40}]), MeshDetail::Medium);
    EXPECT_EQ((detail[{PrimitiveMesh::Sphere, 150}]), MeshDetail::Low);
    EXPECT_EQ((detail[{PrimitiveMesh::Cube, 150}]), MeshDetail::Full);
    EXPECT_EQ((detail[{PrimitiveMesh::Cylinder, 40}]), MeshDetail::Medium);
}

// Opaque meshes are grouped by kind and detail (one instanced draw each),
// keeping scene order inside a group; see-through meshes keep far-to-near
// order and only neighbours of one kind and detail share a draw.
TEST_F(FrameTest, MeshesOfOneShapeShareADraw) {
    add_camera({0, 0, 0});
    auto glass = Material::create({1, 1, 1, 0.5f});
    auto add = [this](PrimitiveMesh mesh, float z, std::shared_ptr<Material> m = nullptr) {
        GameObject& go = world.create("m");
        go.transform().set_position({0, 0, z});
        auto& r = go.add_component<MeshRenderer>();
        r.mesh = mesh;
        r.material = std::move(m);
    };
    add(PrimitiveMesh::Plane, 10);
    add(PrimitiveMesh::Sphere, 150);  // far: a coarser sphere than the next
    add(PrimitiveMesh::Cube, 11);
    add(PrimitiveMesh::Sphere, 12);
    add(PrimitiveMesh::Cube, 13);
    add(PrimitiveMesh::Cube, 20, glass);
    add(PrimitiveMesh::Sphere, 30, glass);
    add(PrimitiveMesh::Sphere, 31, glass);
    RenderFrame frame;
    world.system<Renderer>().build_frame(frame);

    std::vector<float> opaque_z;
    for (const MeshDraw& d : frame.opaque) opaque_z.push_back(d.model[3].z);
    EXPECT_EQ(opaque_z, (std::vector<float>{11, 13, 12, 150, 10}));  // cubes, spheres by detail, the plane
    const MeshRun opaque_runs[] = {{PrimitiveMesh::Cube, MeshDetail::Full, 0, 2},
                                   {PrimitiveMesh::Sphere, MeshDetail::Full, 2, 1},
                                   {PrimitiveMesh::Sphere, MeshDetail::Low, 3, 1},
                                   {PrimitiveMesh::Plane, MeshDetail::Full, 4, 1}};
    ASSERT_EQ(frame.opaque_runs.size(), std::size(opaque_runs));
    for (size_t i = 0; i < std::size(opaque_runs); ++i) {
        EXPECT_EQ(frame.opaque_runs[i].mesh, opaque_runs[i].mesh) << i;
        EXPECT_EQ(frame.opaque_runs[i].detail, opaque_runs[i].detail) << i;
        EXPECT_EQ(frame.opaque_runs[i].first, opaque_runs[i].first) << i;
        EXPECT_EQ(frame.opaque_runs[i].count, opaque_runs[i].count) << i;
    }

    ASSERT_EQ(frame.transparent.size(), 3u);
    EXPECT_FLOAT_EQ(frame.transparent[0].model[3].z, 31);  // farthest first
    ASSERT_EQ(frame.transparent_runs.size(), 2u);
    EXPECT_EQ(frame.transparent_runs[0].mesh, PrimitiveMesh::Sphere);
    EXPECT_EQ(frame.transparent_runs[0].count, 2u);
    EXPECT_EQ(frame.transparent_runs[1].mesh, PrimitiveMesh::Cube);
    EXPECT_EQ(frame.transparent_runs[1].first, 2u);
}

TEST_F(FrameTest, ShadowBlobsLieOnTheGroundUnderTheirObject) {
    add_camera({0, 10, -10}, {45, 0, 0});
    GameObject& unit = world.create("soldier");
    unit.transform().set_position({2, 0.9f, 5});
    auto& blob = unit.add_component<ShadowBlob>();
    blob.radius = 0.5f;
    RenderFrame frame;
    world.system<Renderer>().build_frame(frame);
    ASSERT_EQ(frame.blobs.size(), 6u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const BatchVertex& v : frame.blobs) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_FLOAT_EQ(v.color.a, blob.opacity);
    }
    expect_near(lo, {1.5f, 0.01f, 4.5f});
    expect_near(hi, {2.5f, 0.01f, 5.5f});
    unit.set_active(false);
    world.system<Renderer>().build_frame(frame);
    EXPECT_TRUE(frame.blobs.empty());
}

TEST_F(FrameTest, TheFirstLightShinesAlongItsForward) {
    add_camera({0, 0, -5});
    RenderFrame frame;
    world.system<Renderer>().build_frame(frame);
    EXPECT_GT(frame.to_light.y, 0.5f);  // the default sun is overhead
    GameObject& sun = world.create("sun");
    sun.transform().set_euler_angles({90, 0, 0});  // pitched straight down
    auto& light = sun.add_component<Light>();
    light.intensity = 0.5f;
    light.color = {1, 0, 0, 1};
    world.system<Renderer>().build_frame(frame);
    expect_near(frame.to_light, {0, 1, 0});
    expect_near(frame.light_color, {0.5f, 0, 0});
}

TEST_F(FrameTest, WithoutACameraOnlyTheInterfaceIsDrawn) {
    world.create("m").add_component<MeshRenderer>();
    RenderFrame frame;
    Renderer& r = world.system<Renderer>();
    r.build_frame(frame);
    EXPECT_FALSE(frame.has_camera);
    EXPECT_TRUE(frame.opaque.empty());
    EXPECT_FALSE(r.has_gpu());
    world.render_enabled = true;
    world.run_frames(2);  // render steps without a GPU do nothing, and do not fail
    std::vector<uint8_t> pixels;
    glm::ivec2 size;
    EXPECT_FALSE(r.read_pixels(pixels, size));
}

TEST_F(FrameTest, MeshRenderersStayInTheOrderTheyCameThroughLeavingAndComingBack) {
    // A leaving renderer only empties its place; the list read later must be
    // the enabled ones in the order they were enabled, however many left.
    std::vector<MeshRenderer*> made;
    for (int i = 0; i < 9; ++i)
        made.push_back(&world.create("m" + std::to_string(i)).add_component<MeshRenderer>());
    Renderer& r = world.system<Renderer>();
    auto expect_list = [&r](std::vector<MeshRenderer*> want) { EXPECT_EQ(r.mesh_renderers(), want); };
    made[2]->set_enabled(false);
    made[5]->game_object().set_active(false);
    expect_list({made[0], made[1], made[3], made[4], made[6], made[7], made[8]});
    made[2]->set_enabled(true);  // back at the end
    for (int i : {0, 1, 3, 4, 6})
        made[static_cast<size_t>(i)]->set_enabled(false);  // past half: closed up at once
    made[1]->set_enabled(true);
    world.destroy(made[7]->game_object());
    world.run_frames(1);
    made[5]->game_object().set_active(true);
    expect_list({made[8], made[2], made[1], made[5]});
}
