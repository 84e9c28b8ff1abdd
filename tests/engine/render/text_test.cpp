// The game font (fontconfig's Chinese sans-serif, or FF_FONT), its glyph
// atlas and text layout; 3D labels in the frame.

#include "render_fixture.h"

#include "engine/render/font.h"
#include "engine/render/text_mesh.h"

#include <cstdlib>

using namespace ff;
using namespace ff::test;

namespace {
int covered_pixels(Font& font, const Glyph& g) {
    int n = 0;
    for (int y = 0; y < g.bitmap_size.y; ++y)
        for (int x = 0; x < g.bitmap_size.x; ++x)
            n += font.atlas()
                     .pixels[static_cast<size_t>(g.atlas_min.y + y) * GlyphAtlas::size + g.atlas_min.x + x] >
                 128;
    return n;
}
}  // namespace

TEST(Font, TheGameFontDrawsChineseGlyphsIntoTheAtlas) {
    Font& font = Font::game_font();
    ASSERT_TRUE(font.ok()) << font.error();
    EXPECT_TRUE(font.has_glyph(U'关'));
    EXPECT_TRUE(font.has_glyph(U'广'));
    const Glyph& guan = font.glyph(U'关', 32);
    ASSERT_TRUE(guan.in_atlas);
    EXPECT_GT(guan.advance, 24);  // a full-width character
    EXPECT_GT(covered_pixels(font, guan), 30);
    const Glyph& space = font.glyph(U' ', 32);
    EXPECT_FALSE(space.in_atlas);
    EXPECT_GT(space.advance, 0);
    EXPECT_EQ(&font.glyph(U'关', 32), &guan);  // cached
}

TEST(Font, FfFontNamesAnotherFile) {
    setenv("FF_FONT", "/no/such/font.ttf", 1);
    const auto file = Font::find_game_font_file();
    unsetenv("FF_FONT");
    EXPECT_EQ(file, "/no/such/font.ttf");
    Font missing(file);
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("/no/such/font.ttf"), std::string::npos);
    EXPECT_EQ(missing.layout("x", 20, 0, 1, TextAlign::Left, nullptr).x, 0);  // draws nothing, no crash
    EXPECT_NE(Font::find_game_font_file(), "/no/such/font.ttf");              // fontconfig's choice again
}

TEST(Font, LayoutBreaksLinesAndAligns) {
    Font& font = Font::game_font();
    ASSERT_TRUE(font.ok());
    std::vector<GlyphQuad> quads;
    const glm::vec2 one = font.layout("关卡 1", 32, 0, 1, TextAlign::Left, &quads);
    EXPECT_EQ(quads.size(), 3u);  // the space has no picture
    EXPECT_GT(one.x, 64);
    EXPECT_NEAR(one.y, font.line_height(32), 1e-3f);
    EXPECT_LT(quads[0].max.x, quads[1].min.x + 1);  // left to right

    // Wrapping: Chinese breaks between characters, Latin at spaces.
    const glm::vec2 wrapped = font.layout("广告加载失败", 32, 80, 1, TextAlign::Left, nullptr);
    EXPECT_NEAR(wrapped.y, 3 * font.line_height(32), 1e-3f);
    EXPECT_LE(wrapped.x, 80);
    quads.clear();
    font.layout("hello world\nok", 20, 0, 1.5f, TextAlign::Center, &quads);
    ASSERT_EQ(quads.size(), 12u);
    const float line2_top = quads[10].min.y;
    EXPECT_GT(line2_top, quads[0].min.y + 1.4f * font.line_height(20));  // line spacing 1.5
    EXPECT_GT(quads[10].min.x, quads[0].min.x + 20);                     // "ok" centred under "hello world"
    quads.clear();
    const float narrow = font.layout("hello w", 20, 0, 1, TextAlign::Left, nullptr).x;
    const glm::vec2 words = font.layout("hello world", 20, narrow, 1, TextAlign::Left, &quads);
    EXPECT_NEAR(words.y, 2 * font.line_height(20), 1e-3f);  // breaks at the space, not inside "world"
    ASSERT_EQ(quads.size(), 10u);
    EXPECT_LT(quads[5].min.x, 3);  // "world" starts the second line
    EXPECT_GT(quads[5].min.y, quads[4].min.y + 0.9f * font.line_height(20));

    // A closing mark that would start a line hangs at the end of the line before.
    const float two = font.layout("关卡", 32, 0, 1, TextAlign::Left, nullptr).x;
    quads.clear();
    const glm::vec2 hung = font.layout("关卡，关卡。", 32, two + 1, 1, TextAlign::Left, &quads);
    EXPECT_NEAR(hung.y, 2 * font.line_height(32), 1e-3f);  // two lines, not four
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_GT(quads[2].min.x, quads[1].max.x - 1);  // the comma stays on the first line, after 卡
    EXPECT_LT(quads[3].min.x, 3);                   // the second 关 starts the next one
    EXPECT_GT(quads[3].min.y, quads[0].min.y + 0.9f * font.line_height(32));
}

TEST(Font, BadUtf8ReadsAsReplacementCharacters) {
    EXPECT_EQ(decode_utf8("a\xE5\x85\xB3"), std::u32string(U"a关"));
    EXPECT_EQ(decode_utf8("\xFF"
                          "b"),
              std::u32string(U"\uFFFDb"));
    EXPECT_EQ(decode_utf8("\xE5\x85"), std::u32string(U"\uFFFD\uFFFD"));
}

using TextMeshTest = RenderTest;

TEST_F(TextMeshTest, APriceTagStandsAtItsObjectFacingTheCamera) {
    add_camera({0, 5, -10}, {20, 0, 0});
    GameObject& site = world.create("site");
    site.transform().set_position({3, 1, 4});
    auto& tag = site.add_component<TextMesh>();
    tag.text = "30";
    tag.size = 2;
    RenderFrame frame;
    world.system<Renderer>().build_frame(frame);
    ASSERT_EQ(frame.world_text.size(), 2u * 6u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const BatchVertex& v : frame.world_text) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    const glm::vec3 middle = (lo + hi) * 0.5f;
    EXPECT_NEAR(middle.x, 3, 0.15f);  // centred on the object
    EXPECT_GT(hi.y - lo.y, 0.8f);     // digits about half a line of 2 m
    EXPECT_LT(hi.y - lo.y, 2.0f);
    // The label's plane holds the camera's right and up: it faces the camera.
    const glm::vec3 right = main_camera(world)->transform().right();
    const glm::vec3 a = frame.world_text[0].position, b = frame.world_text[1].position;
    EXPECT_NEAR(glm::length(glm::cross(glm::normalize(b - a), right)), 0, 1e-3f);

    tag.text = "";
    world.system<Renderer>().build_frame(frame);
    EXPECT_TRUE(frame.world_text.empty());
}
