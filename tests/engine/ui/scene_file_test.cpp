// The interface in scene files: stored click calls checked at load, sprites
// loaded by path, and a dump that loads again.

#include "ui_fixture.h"

#include "engine/core/log.h"
#include "engine/data/asset_root.h"
#include "engine/data/scene_file.h"
#include "temp_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <png.h>

using namespace ff;
using fftest::UiTest;

namespace {

// Checks the way from scene JSON to a working interface and back, and the sprites such scenes
// name. LevelHost supplies the methods that stored calls refer to; scene_with_calls wraps a list
// of calls in a scene with a host and a button, and load_error turns a refused load into its
// message. One test clicks the loaded button and feeds the dump to a second world, another pins
// the messages for bad calls. The sprite test works through the process-wide asset root and cache,
// so it switches both and puts them back at its end.
class LevelHost : public Behaviour {
public:
    int fights = 0;
    std::string opened;
    void fightstart() { ++fights; }
    void open(const std::string& what) { opened = what; }
    void fail() { throw std::runtime_error("no panel"); }
    static void fields(FieldList<LevelHost>& f) {
        f.method("fightstart", &LevelHost::fightstart)
            .method("open", &LevelHost::open)
            .method("fail", &LevelHost::fail);
    }
};

// The comma expression registers the type during static initialisation, before any test runs,
// because load_objects must already know "LevelHost" when it meets that type name.
const bool registered = (register_component<LevelHost>("LevelHost"), true);

// The text is pasted in unquoted as the value of onClick, so it may be any JSON, including the
// bare object that one load check uses.
std::string scene_with_calls(const std::string& calls) {
    return R"({"objects": [
      {"name": "Host", "components": [{"type": "LevelHost"}]},
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"name": "FightButton", "components": [
          {"type": "RectTransform", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5], "size_delta": [200, 80]},
          {"type": "Image", "color": [1, 0.5, 0, 1]},
          {"type": "Button", "onClick": )" +
           calls + R"(}]}]}]})";
}

// Returns the DataError text, or an empty string when the load succeeds, in which no expected
// message can be found. Both paths end the batch, since the caller loads into the same world
// again.
std::string load_error(World& world, const std::string& text) {
    world.begin_batch();
    try {
        load_objects(world, json::parse(text), "scene Main");
    } catch (const DataError& e) {
        world.end_batch();
        return e.what();
    }
    world.end_batch();
    return "";
}

}  // namespace

TEST_F(UiTest, StoredCallsRunOnClick) {
    ASSERT_TRUE(registered);
    // The failing call stands between the other two, so opened can be set only if the click goes
    // on after the exception.
    world.begin_batch();
    load_objects(world, json::parse(scene_with_calls(R"([
        {"target": "Host", "component": "LevelHost", "method": "fightstart"},
        {"target": "Host", "component": "LevelHost", "method": "fail"},
        {"target": "Host", "component": "LevelHost", "method": "open", "argument": "yinsi"}])")),
                 "scene Main");
    world.end_batch();
    auto* host = world.find("Host")->get_component<LevelHost>();
    ff::log::Memory log;
    press({270, 480});
    release({270, 480});
    EXPECT_EQ(host->fights, 1);
    EXPECT_EQ(host->opened, "yinsi") << "a failing call does not stop the next";
    EXPECT_TRUE(log.contains("no panel"));

    // The dump writes the calls back in the same form.
    const json dumped = dump_scene(world);
    // Without an indent, dump() puts no space after a colon, and the patterns searched for below
    // depend on that.
    const std::string text = dumped.dump();
    EXPECT_NE(text.find(R"("method":"open")"), std::string::npos);
    EXPECT_NE(text.find(R"("argument":"yinsi")"), std::string::npos);
    World again;
    again.begin_batch();
    EXPECT_NO_THROW(load_objects(again, dumped, "dump"));
    again.end_batch();
}

TEST_F(UiTest, StoredCallsAreCheckedAtLoad) {
    struct Case {
        const char* calls;
        const char* message;
    };
    // The first case pins the whole prefix: source name, object path, component and field. The
    // others match only from the field on.
    const Case cases[] = {
        {R"([{"target": "Host", "component": "LevelHost", "method": "fightstrat"}])",
         "scene Main: object Canvas/FightButton: Button: field onClick: no method 'fightstrat' on LevelHost"},
        {R"([{"target": "Host", "component": "UiManagr", "method": "fightstart"}])",
         "field onClick: no component type 'UiManagr'"},
        {R"([{"target": "Canvas", "component": "LevelHost", "method": "fightstart"}])",
         "field onClick: object 'Canvas' has no LevelHost"},
        {R"([{"target": "Nowhere", "component": "LevelHost", "method": "fightstart"}])",
         "field onClick: no object 'Nowhere' in this file"},
        {R"([{"target": "Host", "component": "LevelHost"}])", "field onClick: expected a text \"method\""},
        {R"([{"target": "Host", "component": "LevelHost", "method": "open", "args": "x"}])",
         "field onClick: unknown key \"args\""},
        {R"({"target": "Host"})", "field onClick: expected an array of calls"},
    };
    for (const Case& c : cases) {
        const std::string error = load_error(world, scene_with_calls(c.calls));
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

// Sprites load from assets/sprites/<name>.png, cached by path; paths that
// leave the assets folder are refused.
TEST_F(UiTest, SpritesLoadFromPngByPath) {
    const ff::test::TempDir temp;
    const std::filesystem::path& root = temp.path;
    std::filesystem::create_directories(root / "sprites");
    // A 3 x 2 picture: top row red, bottom row half-transparent blue.
    png_image image{};
    // libpng's simplified API requires the version to be set and the rest of the struct to start
    // zeroed.
    image.version = PNG_IMAGE_VERSION;
    image.width = 3;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    const uint8_t pixels[] = {255, 0, 0,   255, 255, 0, 0,   255, 255, 0, 0,   255,
                              0,   0, 255, 128, 0,   0, 255, 128, 0,   0, 255, 128};
    // Row stride 0 means tightly packed rows, here 3 * 4 = 12 bytes each, 24 in all.
    ASSERT_TRUE(
        png_image_write_to_file(&image, (root / "sprites/flag.png").string().c_str(), 0, pixels, 0, nullptr));
    std::ofstream(root / "sprites/broken.png") << "not a picture";

    const std::filesystem::path saved = asset_root();
    set_asset_root(root);
    // Emptied so that no sprite cached under another root answers for the same path.
    assets::clear_cache();
    auto sprite = assets::load<Sprite>("sprites/flag");
    EXPECT_EQ(sprite->width, 3);
    EXPECT_EQ(sprite->height, 2);
    EXPECT_EQ(sprite->path, "sprites/flag");
    EXPECT_EQ(sprite->pixels(), std::vector<uint8_t>(std::begin(pixels), std::end(pixels)));
    EXPECT_EQ(assets::load<Sprite>("sprites/flag"), sprite) << "cached";

    // A picture cut off inside its pixel data: the header gives the size at
    // the load; the pixels, first asked for later, are none, with the error
    // logged once.
    {
        std::ifstream in(root / "sprites/flag.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t data = bytes.find("IDAT");
        ASSERT_NE(data, std::string::npos);
        // A PNG chunk's type is followed by its data, so data + 8 keeps the four letters and four
        // bytes of pixel data. The earlier header chunk stays whole. The temporary stream closes
        // with the statement, before the load reads the file.
        std::ofstream(root / "sprites/cut.png", std::ios::binary) << bytes.substr(0, data + 8);
    }
    auto cut = assets::load<Sprite>("sprites/cut");
    EXPECT_EQ(cut->width, 3);
    EXPECT_EQ(cut->height, 2);
    log::Memory logged;
    EXPECT_TRUE(cut->pixels().empty());
    EXPECT_TRUE(cut->pixels().empty());
    ASSERT_EQ(logged.lines.size(), 1u);
    // rfind with position 0 matches only at the start, which makes this a prefix check.
    EXPECT_EQ(logged.lines[0].rfind("sprite 'sprites/cut': " + (root / "sprites/cut.png").string() + ": ", 0),
              0u)
        << logged.lines[0];

    for (const char* bad : {"sprites/missing", "sprites/broken", "../outside", "/etc/passwd"}) {
        try {
            assets::load<Sprite>(bad);
            ADD_FAILURE() << bad << " loaded";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("sprite '") + bad + "'"), std::string::npos)
                << e.what();
        }
    }
    set_asset_root(saved);
    assets::clear_cache();
}

TEST(Sprite, RoundSpritesAreDiscsAndRings) {
    auto disc = Sprite::round(32, 0, "disc");
    auto ring = Sprite::round(32, 4, "ring");
    // Four bytes per pixel with alpha last: (16, 1) gives (32 + 16) * 4 + 3 = 195. The 32 must
    // match the size passed to round.
    auto alpha = [](const Sprite& s, int x, int y) {
        return s.pixels()[(static_cast<size_t>(y) * 32 + x) * 4 + 3];
    };
    EXPECT_EQ(alpha(*disc, 16, 16), 255);
    EXPECT_EQ(alpha(*disc, 0, 0), 0);
    EXPECT_EQ(alpha(*ring, 16, 16), 0) << "a ring is hollow";
    EXPECT_EQ(alpha(*ring, 16, 1), 255);
}
