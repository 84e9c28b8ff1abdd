// The inspector's windows, drawn by Dear ImGui without a window or GPU.

#include "render_fixture.h"

#include "engine/core/log.h"
#include "engine/render/developer_panel.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/shadow_blob.h"
#include "engine/render/text_mesh.h"

#include <imgui.h>
#include <imgui_internal.h>

using namespace ff;
using namespace ff::test;

TEST_F(RenderTest, InspectorShowsTheTreeAndEveryFieldOfTheSelectedObject) {
    GameObject& unit = world.create("Soldier");
    unit.add_component<MeshRenderer>().material = Material::create({1, 0, 0, 1});
    unit.add_component<ShadowBlob>();
    unit.add_component<ParticleBurst>();
    unit.add_component<TextMesh>().text = "30";
    unit.add_component<Light>();
    add_camera({0, 0, -5});
    world.create("Child", &unit.transform());

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(540, 960);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // no renderer: build the atlas by hand

    Inspector inspector;
    inspector.select(&unit);
    log::Memory logged;
    for (int frame = 0; frame < 2; ++frame) {
        ImGui::NewFrame();
        inspector.draw(world, 1.0f / 60.0f);
        ImGui::Render();
    }
    EXPECT_NE(ImGui::FindWindowByName("Inspector"), nullptr);
    EXPECT_NE(ImGui::FindWindowByName("Object"), nullptr);  // the selected object's panel
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 1000);
    EXPECT_TRUE(logged.lines.empty());  // every field was shown without a complaint
    ImGui::DestroyContext();

    world.destroy(unit);
    world.run_frames(1);
    EXPECT_EQ(inspector.selected(), nullptr);  // the selection is a weak handle
}

TEST_F(RenderTest, InspectorDrawsThePagesOtherModulesAddAndSurvivesAFailingOne) {
    int built = 0;
    add_inspector_page("Test page", [&built](World& w) {
        ++built;
        InspectorPage page;
        page.lines.push_back("scene " + w.scene_name());
        page.tables.push_back({"keys", {"key", "calls"}, {{"nat1", "3"}, {"video"}}});  // a short row
        return page;
    });
    add_inspector_page("Broken page", [](World&) -> InspectorPage { throw std::runtime_error("no data"); });
    add_inspector_page("Test page", [&built](World&) {  // the same title replaces the first source
        built += 100;
        return InspectorPage{{"replaced"}, {}};
    });

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 960);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    Inspector inspector;
    for (int frame = 0; frame < 2; ++frame) {
        ImGui::NewFrame();
        inspector.draw(world, 1.0f / 60.0f);
        ImGui::Render();
    }
    EXPECT_NE(ImGui::FindWindowByName("Test page"), nullptr);
    EXPECT_NE(ImGui::FindWindowByName("Broken page"), nullptr);  // shows its failure, the others still draw
    EXPECT_EQ(built, 200);  // built afresh each frame, by the replacement
    ImGui::DestroyContext();
    add_inspector_page("Test page", nullptr);
    add_inspector_page("Broken page", nullptr);
}
