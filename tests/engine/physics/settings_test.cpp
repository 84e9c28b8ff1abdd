// The layers file, layer masks by name and in data files, and the physics
// component types in scene files.

#include "contact_log.h"

#include "engine/data/data_error.h"
#include "engine/data/scene_file.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_types.h"

#include <gtest/gtest.h>

using namespace ff;
using fftest::PhysicsTest;

namespace {
// Shared by three tests below. The second ignored pair mixes a name with a number, so ["Army", 10]
// means layers 9 and 10, the same pair as Army and Coin.
const char* kLayers = R"({
  "layers": {"Default": 0, "Player": 8, "Army": 9, "Coin": 10},
  "ignore_collisions": [["Coin", "Coin"], ["Army", 10]],
  "gravity": [0, -5, 0]
})";

// Turns the outcome into text so that the table of bad files can search it. Input that parses
// without error gives "no error", which matches none of the expected messages; exceptions other
// than DataError pass through and fail the test.
std::string error_of(const std::string& text) {
    try {
        parse_physics_settings(text, "settings/physics.json");
    } catch (const DataError& e) {
        return e.what();
    }
    return "no error";
}
}  // namespace

// Reads the project's real settings file, so it checks only layer 0 and one pair of layers; other
// names and numbers can change without touching this test.
TEST(PhysicsSettings, TheProjectFileLoads) {
    const PhysicsSettings s = load_physics_settings(physics_settings_file());
    EXPECT_EQ(s.layer("Default"), 0);
    EXPECT_TRUE(s.collide(0, 31));
}

TEST(PhysicsSettings, NamesAndTheMatrixComeFromTheFile) {
    const PhysicsSettings s = parse_physics_settings(kLayers, "test");
    EXPECT_EQ(s.layer("Player"), 8);
    EXPECT_EQ(s.layer("Coin"), 10);
    // An unknown name gives -1 here, while LayerMask::from_names throws for one.
    EXPECT_EQ(s.layer("Nobody"), -1);
    EXPECT_EQ(s.layer_names[31], "");
    EXPECT_FALSE(s.collide(10, 10));
    EXPECT_FALSE(s.collide(9, 10));
    EXPECT_FALSE(s.collide(10, 9));  // both orders
    EXPECT_TRUE(s.collide(8, 10));
    EXPECT_TRUE(s.collide(3, 3));  // unnamed layers collide too
    EXPECT_EQ(s.gravity, glm::vec3(0, -5, 0));
    // Every key is optional.
    const PhysicsSettings empty = parse_physics_settings("{}", "test");
    // "Default" is layer 0 even with no "layers" key. The "Ghost" case below relies on this: its
    // first entry is accepted, so the error points at [0][1].
    EXPECT_EQ(empty.layer("Default"), 0);
    EXPECT_TRUE(empty.collide(10, 10));
}

TEST(PhysicsSettings, ABadFileNamesTheFileAndTheField) {
    // Each pair is a file's text and a piece of the message it must give. Indices count from 0, so
    // ignore_collisions[0][1] is the second layer of the first pair.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"layers": {"Player": 40}})",
         "settings/physics.json: field layers.Player: expected an integer 0..31, got 40"},
        {R"({"layers": {"Player": "8"}})", "field layers.Player: expected an integer 0..31"},
        {R"({"layers": {"A": 8, "B": 8}})", "field layers.B: layer 8 is already named \"A\""},
        {R"({"layers": [8]})", "field layers: expected an object"},
        {R"({"ignore_collisions": [["Default", "Ghost"]]})",
         "field ignore_collisions[0][1]: expected a layer named under \"layers\", got \"Ghost\""},
        {R"({"ignore_collisions": [["Default"]]})",
         "field ignore_collisions[0]: expected a pair [layer, layer]"},
        {R"({"ignore_collisions": [[0, 32]]})",
         "field ignore_collisions[0][1]: expected a layer name or an integer 0..31, got 32"},
        {R"({"gravity": [0, -9.81]})", "field gravity: expected an array of 3 numbers"},
        {R"({"layer": {}})", "settings/physics.json: unknown key \"layer\""},
        {R"({"layers": )", "settings/physics.json: not valid JSON"},
        {R"([1, 2])", "settings/physics.json: expected an object of settings"},
    };
    for (auto [text, expected] : cases)
        EXPECT_NE(error_of(text).find(expected), std::string::npos) << error_of(text);
    EXPECT_THROW(load_physics_settings("/nonexistent/physics.json"), DataError);
}

TEST(PhysicsSettings, AWorldTakesItsMatrixFromTheProjectSettings) {
    // The settings are global to the process and are put in place before the world exists, so that
    // its PhysicsWorld starts from them.
    set_physics_settings(parse_physics_settings(kLayers, "test"));
    World w;
    PhysicsWorld& p = w.system<PhysicsWorld>();
    EXPECT_FALSE(p.layers_collide(10, 10));
    EXPECT_TRUE(p.layers_collide(8, 9));
    EXPECT_EQ(p.gravity(), glm::vec3(0, -5, 0));
    p.set_layers_collide(8, 9, false);  // for this world only
    // The change made through p must not write back into the shared settings.
    EXPECT_TRUE(physics_settings().collide(8, 9));
    // Puts the defaults back; otherwise later tests in this process would run with gravity -5 and
    // the ignored Coin pairs.
    set_physics_settings(PhysicsSettings{});
}

TEST(LayerMasks, FromNamesAndInDataFiles) {
    set_physics_settings(parse_physics_settings(kLayers, "test"));
    EXPECT_EQ(LayerMask::from_names({"Player", "Army"}).bits, (1u << 8) | (1u << 9));
    EXPECT_THROW(LayerMask::from_names({"Player", "Armee"}), DataError);
    EXPECT_EQ(layer_from_name("Coin"), 10);
    EXPECT_EQ(layer_to_name(9), "Army");
    EXPECT_TRUE(LayerMask::of(8).contains(8));
    EXPECT_FALSE(LayerMask::of(8).contains(9));
    // A layer above 31 gives an empty mask. Shifting a 32-bit 1 by 40 places would be undefined,
    // so the range has to be checked before the shift.
    EXPECT_TRUE(LayerMask::of(40).empty());

    // The codec's read takes a context, but a mask refers to no objects or templates, so these
    // stubs do nothing.
    struct NoRefs : LoadContext {
        void defer_object(const std::string&, std::function<void(GameObject&)>) override {}
        TemplateRef template_named(const std::string&) override { return nullptr; }
    } ctx;
    LayerMask m;
    // 768 is 256 + 512, the bits of layers 8 and 9: a plain number is taken as the bits
    // themselves, not as a layer.
    FieldCodec<LayerMask>::read(json(768), m, ctx);
    EXPECT_EQ(m.bits, 768u);
    // -1 has every bit set, so it reads as all layers.
    FieldCodec<LayerMask>::read(json(-1), m, ctx);
    EXPECT_EQ(m, LayerMask::all());
    // Inside an array a number is a layer, not bits: 1024 for Coin plus 8 for layer 3. The mask
    // held all layers before, so the exact result also shows that a read replaces the old value.
    FieldCodec<LayerMask>::read(json::parse(R"(["Coin", 3])"), m, ctx);
    EXPECT_EQ(m.bits, (1u << 10) | (1u << 3));
    try {
        FieldCodec<LayerMask>::read(json::parse(R"(["Coin", "Coins"])"), m, ctx);
        // ADD_FAILURE records the failure and carries on, so the settings are still reset below.
        ADD_FAILURE() << "an unknown layer name was accepted";
    } catch (const FieldError& e) {
        EXPECT_NE(std::string(e.what()).find("[1]: expected a layer name"), std::string::npos) << e.what();
    }
    set_physics_settings(PhysicsSettings{});
}

TEST_F(PhysicsTest, SceneFilesMakeColliderAndBodyComponents) {
    // Needed before loading, so that the "type" names in the JSON can be matched to component
    // classes.
    register_physics_types();
    const json doc = json::parse(R"({"objects": [
      {"name": "commander", "layer": 8, "position": [0, 0, -3], "components": [
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "direction": "Z", "center": [0, 0.9, 0]},
        {"type": "SphereCollider", "is_trigger": true, "radius": 1.5},
        {"type": "Rigidbody", "velocity": [0, 0, 5], "mass": 70}]},
      {"name": "coin", "components": [{"type": "MeshCollider", "size": [0.6, 0.1, 0.6], "enabled": false}]},
      {"name": "site", "components": [{"type": "BoxCollider", "is_trigger": true, "size": [4, 2, 4]}]}
    ]})");
    w.begin_batch();
    const std::vector<GameObject*> roots = load_objects(w, doc, "scene Test");
    w.end_batch();
    auto* capsule = roots[0]->get_component<CapsuleCollider>();
    // Stops the test here if the capsule is missing, since the next lines dereference it.
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->radius, 0.4f);
    EXPECT_EQ(capsule->direction, Axis::Z);
    EXPECT_EQ(capsule->center, glm::vec3(0, 0.9f, 0));
    EXPECT_TRUE(roots[0]->get_component<SphereCollider>()->is_trigger);
    EXPECT_FLOAT_EQ(roots[0]->get_component<Rigidbody>()->mass, 70.0f);
    EXPECT_FALSE(roots[1]->get_component<MeshCollider>()->enabled());
    // The three are the commander's capsule and sphere and the site's box.
    EXPECT_EQ(physics().collider_count(), 3u);  // the disabled coin takes no part
    EXPECT_EQ(physics().body_count(), 1u);
    frames(1);
    // One 0.02 s step at 5 m/s moves it 0.1 m, from -3 to -2.9. Gravity acts along y, so it does
    // not affect z.
    EXPECT_NEAR(roots[0]->transform().position().z, -2.9f, 1e-4f);

    // A dump loads again.
    const json dumped = dump_tree(*roots[0]);
    // The axis is written as its name, the form the loader accepts, and the capsule is still the
    // first component, as in the file.
    EXPECT_EQ(dumped["objects"][0]["components"][0]["direction"], "Z");

    const json bad = json::parse(
        R"({"objects": [{"name": "x", "components": [{"type": "CapsuleCollider", "direction": 3}]}]})");
    w.begin_batch();
    // The catch lets control reach end_batch(), so the batch is closed even though the load
    // throws.
    try {
        load_objects(w, bad, "scene Bad");
        ADD_FAILURE() << "direction 3 was accepted";
    } catch (const DataError& e) {
        // The message goes from the outside in: source, object, component, field. Someone editing
        // a scene can find the bad value from it alone.
        EXPECT_NE(std::string(e.what()).find(
                      "scene Bad: object x: CapsuleCollider: field direction: expected one of X, Y, Z"),
                  std::string::npos)
            << e.what();
    }
    w.end_batch();
}
