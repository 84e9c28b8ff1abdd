/*
 * Turns UTF-8 text into positioned glyph quads backed by a single coverage atlas. Font::layout
 * decodes the string, breaks it into lines by measuring advances, then places a quad for each
 * drawable glyph; both passes go through Font::glyph, which rasterises on a cache miss and packs
 * the bitmap into the atlas. The FreeType face has one current size, so code that reads glyphs or
 * metrics from it sets the size first. Cached glyphs, atlas pixels and the shelf position describe
 * the same picture and are reset together when it fills up. A font that failed to open still
 * answers calls, with empty glyphs and estimated metrics.
 */
#include "engine/render/font.h"

#include "engine/core/log.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace ff {

// ===== UTF-8 ================================================================

namespace {
// Clearing keeps the string's capacity, which lets layout reuse its scratch text without
// allocating.
void decode_utf8_into(std::string_view s, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes: 0xxxxxxx none, 110xxxxx
        // one, 1110xxxx two, 11110xxx three. Anything else, such as a stray continuation byte,
        // gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        // A sequence cut off by the end of the string counts as bad too. Only one byte is skipped,
        // so decoding picks up again at the next valid lead byte: E5 41 gives U+FFFD and then 'A'.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // extra bytes. E5 85 B3 starts as 5, becomes 0x145 after 85 and 0x5173 after B3.
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        bool good = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                good = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!good) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
}
}  // namespace

std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    decode_utf8_into(s, out);
    return out;
}

// ===== FreeType face ========================================================

namespace {
constexpr int kPadding = 1;  // empty pixels around each glyph, so bilinear samples stay inside

int clamp_size(float px) { return std::clamp(static_cast<int>(std::lround(px)), 4, 256); }

// Characters before which layout may break a line without needing a space.
bool is_wide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}
}  // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int current_size = 0;
    // glyph() hands out references into this map. Later insertions leave them valid, but emptying
    // the atlas clears the map and ends them, so copy a glyph that must outlive another glyph()
    // call.
    std::unordered_map<uint64_t, Glyph> glyphs;  // (pixel size << 32) | codepoint
    struct Metrics {
        float line_height, ascender;
    };
    std::unordered_map<int, Metrics> metrics;
    // Shelf packing: glyphs fill rows left to right; a row is as tall as its tallest glyph.
    int shelf_x = 0, shelf_y = 0, shelf_h = 0;
    // Layout scratch, kept so that laying out the same labels every frame allocates nothing.
    struct Line {
        size_t begin, end;
        float width;
    };
    std::u32string text;
    std::vector<Line> lines;

    // The face is shared by all sizes, so call this before loading a glyph or reading face->size.
    // The width of 0 tells FreeType to use the height for both.
    void set_size(int px) {
        if (current_size == px) return;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
        current_size = px;
    }
};

Font::Font(std::filesystem::path file, int face_index)
    : impl_(std::make_unique<Impl>()), file_(std::move(file)) {
    // The atlas gets its full 2048 x 2048 bytes before anything can fail, so its pixels exist even
    // for a font that is not ok().
    atlas_.pixels.assign(static_cast<size_t>(GlyphAtlas::size) * GlyphAtlas::size, 0);
    if (FT_Init_FreeType(&impl_->library) != 0) {
        error_ = "FreeType could not start";
        return;
    }
    if (file_.empty()) {
        error_ = "no font file (set FF_FONT, or install fonts-wqy-microhei)";
        return;
    }
    if (FT_New_Face(impl_->library, file_.c_str(), face_index, &impl_->face) != 0) {
        error_ = "cannot open font file " + file_.string();
        // ok() and the destructor both judge by this pointer, so it must be null after a failed
        // open.
        impl_->face = nullptr;
        return;
    }
    FT_Select_Charmap(impl_->face, FT_ENCODING_UNICODE);
}

Font::~Font() {
    // The face goes first: FT_Done_FreeType also destroys the library's remaining faces, and
    // releasing one afterwards would touch freed memory.
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
}

bool Font::ok() const { return impl_->face != nullptr; }

// FreeType returns index 0 for a character the face does not map.
bool Font::has_glyph(char32_t cp) const { return ok() && FT_Get_Char_Index(impl_->face, cp) != 0; }

std::filesystem::path Font::find_game_font_file(int* face_index) {
    if (face_index) *face_index = 0;
    // An FF_FONT value is returned without checking that the file exists; a wrong path shows up
    // later as the constructor's error. Its face index is 0.
    if (const char* env = std::getenv("FF_FONT"); env && *env) return env;
    std::filesystem::path found;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
    // Both substitution calls must come before FcFontMatch, which expects a pattern already filled
    // in by the configuration and the defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        int index = 0;
        // The string belongs to match, so it is copied into found before the pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            found = reinterpret_cast<const char*>(file);
        // The index matters for a collection, where one file holds several faces.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch && face_index)
            *face_index = index;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

Font& Font::game_font() {
    // The static is initialised once, so the file search and the warnings happen once per process,
    // and a font that failed to open is not tried again.
    static const std::unique_ptr<Font> font = [] {
        int index = 0;
        const std::filesystem::path file = find_game_font_file(&index);
        auto f = std::make_unique<Font>(file, index);
        if (!f->ok()) log::warning("text: " + f->error() + "; labels will not be drawn");
        else if (!f->has_glyph(U'\u5173'))  // 关
            log::warning("text: font " + file.string() + " has no Chinese glyphs; set FF_FONT to a CJK font");
        return f;
    }();
    return *font;
}

// ===== Glyphs ===============================================================

const Glyph& Font::glyph(char32_t cp, int pixel_size) {
    // An unusable font gives this shared empty glyph: no picture and no advance, so layout adds
    // neither quads nor width for it.
    static const Glyph none;
    if (!ok()) return none;
    const int px = std::clamp(pixel_size, 4, 256);
    const uint64_t key = (static_cast<uint64_t>(px) << 32) | cp;
    if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return it->second;

    impl_->set_size(px);
    Glyph g;
    if (FT_Load_Char(impl_->face, cp, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = impl_->face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // FreeType advances are in 1/64 pixel: 672 means 10.5 pixels.
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.bearing = {slot->bitmap_left, slot->bitmap_top};
        g.bitmap_size = {static_cast<int>(bm.width), static_cast<int>(bm.rows)};
        // A space has an advance but no bitmap; it skips the atlas and is cached with in_atlas
        // false.
        if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const int w = g.bitmap_size.x + kPadding, h = g.bitmap_size.y + kPadding;
            // With shelf_x at 2040 and w at 10 the glyph would end at 2050, past 2048, so a new
            // shelf starts at x 0 below the tallest glyph of the old one.
            if (impl_->shelf_x + w > GlyphAtlas::size) {  // next shelf
                impl_->shelf_x = 0;
                impl_->shelf_y += impl_->shelf_h;
                impl_->shelf_h = 0;
            }
            // Old glyph positions mean nothing once the pixels are wiped, so the cache goes with
            // them and the version tells holders of quads to lay out again. All rows become dirty
            // so that the upload clears the old picture too. The glyph in hand is a local copy and
            // is then placed at the top-left corner.
            if (impl_->shelf_y + h > GlyphAtlas::size) {  // full: start again
                log::info("text: glyph atlas full, emptied");
                impl_->glyphs.clear();
                std::fill(atlas_.pixels.begin(), atlas_.pixels.end(), 0);
                ++atlas_.version;
                atlas_.dirty_min_y = 0;
                atlas_.dirty_max_y = GlyphAtlas::size;
                impl_->shelf_x = impl_->shelf_y = impl_->shelf_h = 0;
            }
            g.atlas_min = {impl_->shelf_x, impl_->shelf_y};
            for (int row = 0; row < g.bitmap_size.y; ++row) {
                // Rows in FreeType's bitmap are pitch bytes apart, which can be more than the
                // width, so the source steps by pitch while only the visible width is copied.
                const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
                uint8_t* dst = atlas_.pixels.data() +
                               static_cast<size_t>(g.atlas_min.y + row) * GlyphAtlas::size + g.atlas_min.x;
                std::copy(src, src + g.bitmap_size.x, dst);
            }
            // Equal bounds mean that nothing is waiting for upload. Merging into 0..0 would
            // stretch the range to the top: a glyph on rows 300 to 319 should give 300..320, not
            // 0..320.
            if (atlas_.dirty_max_y == atlas_.dirty_min_y) {
                atlas_.dirty_min_y = g.atlas_min.y;
                atlas_.dirty_max_y = g.atlas_min.y + g.bitmap_size.y;
            } else {
                atlas_.dirty_min_y = std::min(atlas_.dirty_min_y, g.atlas_min.y);
                atlas_.dirty_max_y = std::max(atlas_.dirty_max_y, g.atlas_min.y + g.bitmap_size.y);
            }
            impl_->shelf_x += w;
            impl_->shelf_h = std::max(impl_->shelf_h, h);
            g.in_atlas = true;
        }
    }
    // Glyphs that failed to load or have no picture are stored as well, so they are not tried
    // again at this size until the cache is emptied.
    return impl_->glyphs.emplace(key, g).first->second;
}

float Font::line_height(int pixel_size) {
    // Without a face the height is estimated as 1.2 times the size, so a block of text still has a
    // height.
    if (!ok()) return static_cast<float>(pixel_size) * 1.2f;
    const int px = std::clamp(pixel_size, 4, 256);
    auto it = impl_->metrics.find(px);
    if (it == impl_->metrics.end()) {
        impl_->set_size(px);
        const FT_Size_Metrics& m = impl_->face->size->metrics;
        it = impl_->metrics
                 .emplace(px, Impl::Metrics{static_cast<float>(m.height) / 64.0f,
                                            static_cast<float>(m.ascender) / 64.0f})
                 .first;
    }
    return it->second.line_height;
}

float Font::ascender(int pixel_size) {
    if (!ok()) return static_cast<float>(pixel_size);
    // Called for its side effect: it fills the metrics entry that at() reads next, and at() would
    // throw without it.
    line_height(pixel_size);
    return impl_->metrics.at(std::clamp(pixel_size, 4, 256)).ascender;
}

// ===== Layout ===============================================================

namespace {

// Chinese and Latin marks that close a phrase or a quote.
bool closes(char32_t c) {
    static constexpr std::u32string_view marks = U"，。、；：！？）】」』”’》〉…,.;:!?)]}";
    return marks.find(c) != std::u32string_view::npos;
}

}  // namespace

// Works in whole raster pixels and scales the result at the end. The text and line buffers are
// scratch shared by all calls on this font, so their contents last only until the next layout.
glm::vec2 Font::layout(std::string_view utf8, float pixel_size, float max_width, float line_spacing,
                       TextAlign align, std::vector<GlyphQuad>* out) {
    const int px = clamp_size(pixel_size);
    // Glyphs exist only at whole sizes from 4 to 256, and the quads are stretched for the rest:
    // size 300 is rasterised at 256 and scaled by 1.171875. The wrap width is divided by the same
    // factor, so it compares with unscaled advances.
    const float scale = pixel_size > 0 ? pixel_size / static_cast<float>(px) : 1.0f;  // fractional sizes
    std::u32string& text = impl_->text;
    decode_utf8_into(utf8, text);
    const float wrap = max_width > 0 ? max_width / scale : 0;  // in raster pixels

    // Pass 1: break into lines [begin, end) and measure each.
    using Line = Impl::Line;
    std::vector<Line>& lines = impl_->lines;
    lines.clear();
    size_t begin = 0;
    float pen = 0;
    size_t last_space = std::u32string::npos;  // a break opportunity after a space
    // Running one step past the last character closes the final line. Empty text therefore still
    // gives one line of width 0, and "a\n" gives two lines.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            lines.push_back({begin, i, pen});
            begin = i + 1;
            pen = 0;
            last_space = std::u32string::npos;
            continue;
        }
        // The i > begin test below gives each wrapped line at least one character, so a glyph
        // wider than the limit cannot stall the loop.
        const float adv = glyph(text[i], px).advance;
        // Closing punctuation never starts a line: it stays at the end of the
        // line before, even a little past the width (hanging punctuation).
        if (wrap > 0 && pen + adv > wrap && i > begin && text[i] != U' ' && !closes(text[i])) {
            // Break at the last space on this line, or before this character
            // when it is wide (CJK) or the line has no space.
            size_t cut = (last_space != std::u32string::npos && !is_wide(text[i])) ? last_space + 1 : i;
            // With 10-pixel characters and a wrap of 50, "ab cdef" overflows at 'e': the cut falls
            // after the space, w is 30 and trimmed is 20.
            float w = 0;
            for (size_t k = begin; k < cut; ++k) w += glyph(text[k], px).advance;
            float trimmed = w;
            // The space stays in the line's range but not in its width, so centred and
            // right-aligned lines are placed by their visible text.
            if (cut > begin && text[cut - 1] == U' ') trimmed -= glyph(U' ', px).advance;
            lines.push_back({begin, cut, trimmed});
            begin = cut;
            pen = 0;
            // Characters between the cut and i move to the new line, so the pen restarts at their
            // width: 20 for "cd" in "ab cdef" with 10-pixel characters.
            for (size_t k = begin; k < i; ++k) pen += glyph(text[k], px).advance;
            last_space = std::u32string::npos;
        }
        if (text[i] == U' ') last_space = i;
        pen += adv;
    }

    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    const float line_h = line_height(px) * line_spacing;
    const float asc = ascender(px);

    // Pass 2: place the glyphs.
    if (out) {
        const float inv = 1.0f / GlyphAtlas::size;
        for (size_t li = 0; li < lines.size(); ++li) {
            const Line& l = lines[li];
            float x = align == TextAlign::Left     ? 0
                      : align == TextAlign::Center ? (widest - l.width) * 0.5f
                                                   : widest - l.width;
            // The first baseline lies one ascender below the block's top, and each further line
            // adds line_h.
            const float baseline = static_cast<float>(li) * line_h + asc;
            for (size_t k = l.begin; k < l.end; ++k) {
                const Glyph& g = glyph(text[k], px);
                if (g.in_atlas) {
                    GlyphQuad q;
                    // The vertical bearing points up from the baseline while y grows downwards,
                    // hence the subtraction: baseline 20 and bearing 14 put the top at 6.
                    q.min = glm::vec2(x + static_cast<float>(g.bearing.x),
                                      baseline - static_cast<float>(g.bearing.y));
                    q.max = q.min + glm::vec2(g.bitmap_size);
                    q.min *= scale;
                    q.max *= scale;
                    // Atlas coordinates are not scaled: the quad changes size, its source pixels
                    // do not.
                    q.uv_min = glm::vec2(g.atlas_min) * inv;
                    q.uv_max = glm::vec2(g.atlas_min + g.bitmap_size) * inv;
                    out->push_back(q);
                }
                // The pen moves for glyphs without a picture too, which is what leaves the gap for
                // a space.
                x += g.advance;
            }
        }
    }
    // A call without out returns the same size but still rasterises what it measures, so it too
    // can empty the atlas and move its version on.
    return glm::vec2(widest, line_h * static_cast<float>(lines.size())) * scale;
}

}  // namespace ff
