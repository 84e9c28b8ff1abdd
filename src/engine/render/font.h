#pragma once
// Font: FreeType glyphs of one font file, rasterised on demand into a shared
// glyph atlas (one 8-bit coverage picture, uploaded by the renderer as a
// texture), and laid out into quads for screen labels and 3D labels.
//
// The game's font (Font::game_font()) is the file named by the environment
// variable FF_FONT when set, else the Chinese sans-serif font that fontconfig
// picks for "sans-serif:lang=zh-cn" (WenQuanYi Micro Hei from the Debian
// package fonts-wqy-microhei, installed by ./setup). Without any usable file
// the font is not ok() and text draws nothing (one warning is logged).
//
// The atlas keeps every glyph drawn so far at each pixel size asked. When it
// is full it is emptied (its version moves on) and refilled by the glyphs
// asked from then on; quads laid out before that point are stale, so layout
// is redone whenever atlas().version changes. Main thread only.

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ff {

// The 8-bit coverage picture of every cached glyph; row 0 is the top.
struct GlyphAtlas {
    static constexpr int size = 2048;      // pixels on each side
    std::vector<uint8_t> pixels;           // size * size, 0 = empty, 255 = covered
    uint32_t version = 1;                  // moves on when the atlas is emptied
    int dirty_min_y = 0, dirty_max_y = 0;  // rows changed since the last upload (max exclusive)
    void mark_uploaded() { dirty_min_y = dirty_max_y = 0; }
};

// One glyph at one pixel size.
struct Glyph {
    bool in_atlas = false;      // false: nothing to draw (a space, or missing)
    glm::ivec2 atlas_min{0};    // top-left pixel in the atlas
    glm::ivec2 bitmap_size{0};  // pixels
    glm::ivec2 bearing{0};      // left edge from the pen, top edge above the baseline
    float advance = 0;          // pen movement, pixels
};

// A laid-out glyph: a rectangle in text pixels (origin at the top-left of the
// text block, +y down) and its place in the atlas (0..1, v down).
struct GlyphQuad {
    glm::vec2 min, max;
    glm::vec2 uv_min, uv_max;
};

enum class TextAlign : uint8_t { Left, Center, Right };

// Decodes UTF-8; a bad byte reads as U+FFFD.
std::u32string decode_utf8(std::string_view utf8);

class Font {
public:
    // Opens face `face_index` of a font file (TrueType, OpenType, collections).
    explicit Font(std::filesystem::path file, int face_index = 0);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The game's font (see above), opened on first use.
    static Font& game_font();
    // Where the game's font comes from: $FF_FONT, else fontconfig's choice;
    // empty when neither names a file.
    static std::filesystem::path find_game_font_file(int* face_index = nullptr);

    bool ok() const;
    const std::string& error() const { return error_; }  // why not ok()
    const std::filesystem::path& file() const { return file_; }
    bool has_glyph(char32_t codepoint) const;

    // The glyph at a pixel size (em size, clamped to 4..256), rasterised on first use.
    const Glyph& glyph(char32_t codepoint, int pixel_size);
    float line_height(int pixel_size);  // baseline to baseline, pixels
    float ascender(int pixel_size);     // baseline below the top of a line, pixels
    GlyphAtlas& atlas() { return atlas_; }

    // Lays `utf8` out at `pixel_size`: lines break at '\n' and, when
    // max_width > 0, before a word (or a CJK character) that would pass
    // max_width pixels. Each line is aligned within the widest line. Appends
    // the glyph quads to `out` when given; returns the block's size in pixels
    // (width of the widest line, number of lines x line height x spacing).
    glm::vec2 layout(std::string_view utf8, float pixel_size, float max_width, float line_spacing,
                     TextAlign align, std::vector<GlyphQuad>* out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::filesystem::path file_;
    std::string error_;
    GlyphAtlas atlas_;
};

}  // namespace ff
