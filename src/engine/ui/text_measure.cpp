/*
 * Gives the pixel size a UTF-8 string takes, which the toast uses to size its box. An installed
 * measurer gives the answer if there is one; otherwise the text is decoded one code point at a
 * time and estimated from two fixed advances. One slot holds the measurer, so all worlds share it.
 */
#include "engine/ui/draw_list.h"

#include <algorithm>
#include <cstdint>

namespace ff::ui {
namespace {

TextMeasurer& installed() {
    static TextMeasurer m;
    return m;
}

// Decodes one UTF-8 sequence at `i` (advancing it); bad bytes read as U+FFFD.
uint32_t next_code_point(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The longer the sequence, the fewer payload bits in its lead byte: 0x3F >> 2 = 0x0F for three
    // bytes, so E4 B8 AD gives 4, then 0x138, then 0x4E2D.
    uint32_t cp = b & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks a sequence stays unread, so a newline after a cut-off character
        // still counts.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// East Asian wide characters (CJK, kana, hangul, full-width forms) take a full em.
bool is_wide(uint32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

glm::vec2 estimate(std::string_view utf8, float font_size, float max_width) {
    float widest = 0, line = 0;
    int lines = 1;
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = next_code_point(utf8, i);
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            continue;
        }
        const float advance = font_size * (is_wide(cp) ? 1.0f : 0.55f);
        // Without line > 0, a character wider than the limit would leave an empty line before it.
        // At size 20 and limit 50 the third wide character wraps, giving 40 by 48.
        if (max_width > 0 && line > 0 && line + advance > max_width) {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        }
        line += advance;
    }
    widest = std::max(widest, line);
    return {widest, lines * font_size * 1.2f};
}

}  // namespace

void set_text_measurer(TextMeasurer measurer) { installed() = std::move(measurer); }

glm::vec2 measure_text(std::string_view utf8, float font_size_px, float max_width_px) {
    if (installed()) return installed()(utf8, font_size_px, max_width_px);
    return estimate(utf8, font_size_px, max_width_px);
}

}  // namespace ff::ui
