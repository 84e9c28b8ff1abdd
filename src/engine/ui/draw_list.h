#pragma once
// What the on-screen interface draws this frame, in screen pixels: the
// contract between the interface toolkit (engine/ui) and the renderer.
//
//   const UiDrawList& list = ff::ui::draw_list(world);   // lays out, then lists
//   for (const UiDrawCommand& c : list.commands)          // back to front
//       c.kind == UiDrawCommand::Kind::Quad ? draw(list.quads[c.index], c)
//                                           : draw(list.texts[c.index], c);
//
// Screen pixels: origin at the top-left corner of the window, +x right, +y
// DOWN (the window's and the input scripts' convention); one unit is one
// window pixel. Every rect has min <= max on both axes. Colours are straight
// (not premultiplied) RGBA in 0..1, to be blended "source alpha, one minus
// source alpha". Everything in the list is already laid out: fill amounts
// are applied (the quad and its uv are cut), hidden objects are left out,
// canvas scaling is applied to rects and font sizes.
//
// Lifetime: the list and the sprite pointers in it are valid until the next
// call of draw_list() on that world or the end of the frame, whichever comes
// first. The renderer may cache GPU textures by Sprite pointer; a Sprite's
// `version` moves on when its pixels change, and a Sprite that is freed is
// never drawn again, but its address may be reused, so key caches by
// (pointer, version) or drop entries that were not drawn for a while.
//
// Text: laying glyphs out inside a rect is the renderer's job (it owns the
// font). The toolkit needs text sizes only for native sizes and layout, and
// asks the measurer the renderer installs (ui::set_text_measurer); without
// one (headless runs) it uses a fixed estimate (see measure_text).

#include "engine/core/template.h"  // Asset

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ff {

class World;

// ===== Sprite ==============================================================
// A picture for the interface, kept on the CPU: RGBA8 pixels, straight alpha,
// row 0 is the TOP row of the picture, `width * height * 4` bytes.
//
// Loaded by the asset registry from "sprites/<name>" paths (the file is
// assets/sprites/<name>.png; the path in data files has no extension), e.g.
// a scene's Image field "sprite": "sprites/coin". Loaded once and shared.
// Sprites made in code (the joystick's ring and knob) are registered with
// assets::add under a "sprites/builtin/..." path.
//
// A sprite read from a file knows its size from the file's header at once
// and decodes its picture the first time its pixels are asked for (a
// headless run never asks). A picture that cannot be decoded then logs the
// load's one-line error and has no pixels (the renderer draws it white).
class Sprite : public Asset {
public:
    int width = 0;         // pixels
    int height = 0;        // pixels
    uint32_t version = 1;  // moves on whenever the pixels change

    // RGBA8, top row first: `width * height * 4` bytes, or none when the
    // file's picture could not be decoded.
    const std::vector<uint8_t>& pixels() const;
    // Puts in new pixels (as above), moving `version` on.
    void set_pixels(std::vector<uint8_t> rgba);

    // Reads a PNG's header (any colour type and depth libpng reads; the
    // pixels come converted to RGBA8). `path` is stored as the asset path.
    // Throws DataError("sprite '<path>': <reason>").
    static std::shared_ptr<Sprite> load_png(const std::filesystem::path& file, std::string path);
    // A sprite of one colour (for tests and generated art).
    static std::shared_ptr<Sprite> solid(int width, int height, glm::u8vec4 rgba, std::string path);
    // A soft-edged round sprite `size` pixels across: a filled disc when
    // `ring_width` <= 0, otherwise a ring of that width (pixels), white.
    static std::shared_ptr<Sprite> round(int size, float ring_width, std::string path);

private:
    void decode() const;

    mutable std::vector<uint8_t> pixels_;
    mutable std::filesystem::path undecoded_;  // the file whose picture is still to be read
};

// ===== Draw list ===========================================================

// A rectangle in screen pixels (top-left origin, y down).
struct UiRect {
    glm::vec2 min{0};
    glm::vec2 max{0};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const UiRect&) const = default;
};

// Where text sits inside its rect (the nine placements of a label).
enum class TextAlignment : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A textured (or plain) rectangle.
struct UiQuad {
    UiRect rect;                     // screen pixels
    glm::vec4 color{1};              // multiplies the sprite's pixels
    const Sprite* sprite = nullptr;  // nullptr: a plain rectangle of `color`
    glm::vec2 uv_min{0, 0};          // sprite coordinates of rect.min: (0,0) is the
    glm::vec2 uv_max{1, 1};          // sprite's top-left pixel corner, (1,1) bottom-right
};

// A run of text laid out by the renderer inside `rect`.
struct UiTextRun {
    std::string utf8;         // the text, UTF-8 (Chinese and Latin), '\n' breaks lines
    UiRect rect;              // screen pixels; text outside it may be drawn (no clip)
    float font_size_px = 14;  // em size in screen pixels (already scaled)
    glm::vec4 color{0, 0, 0, 1};
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wrap = true;           // break lines at the rect's width
    float line_spacing = 1.0f;  // multiple of the font's line height
};

// One thing to draw, in back-to-front order.
struct UiDrawCommand {
    enum class Kind : uint8_t { Quad, Text };
    Kind kind = Kind::Quad;
    uint32_t index = 0;    // into UiDrawList::quads or ::texts
    bool clipped = false;  // when true, draw only inside `clip` (scissor)
    UiRect clip;           // screen pixels (a masked view's rect)
};

struct UiDrawList {
    glm::ivec2 screen_size{540, 960};  // pixels the list was laid out for
    std::vector<UiQuad> quads;
    std::vector<UiTextRun> texts;
    std::vector<UiDrawCommand> commands;  // back to front
    void clear() {
        quads.clear();
        texts.clear();
        commands.clear();
    }
};

namespace ui {

// Lays out every active canvas of `world` for the current screen size and
// returns what to draw (see the lifetime note above). Same as
// world.system<UiSystem>().draw_list().
const UiDrawList& draw_list(World& world);

// The window reports its drawable size in pixels (on creation and on every
// resize). Default 540 x 960 (headless runs).
void set_screen_size(World& world, glm::ivec2 pixels);

// ----- Labels standing in the world ---------------------------------------
// Canvases in world-space mode (price tags over build sites) are listed in
// screen pixels too, before (behind) every screen canvas, farthest first:
// their corners go through the projector the renderer installs for the
// world's main camera. Without one, world-space canvases are not listed.
// The projector returns false for a point behind the camera; otherwise
// `pixel` is the screen position (pixels, top-left origin) and `depth` the
// distance along the camera's view direction (world units).
using WorldProjector = std::function<bool(glm::vec3 world_point, glm::vec2& pixel, float& depth)>;
void set_world_projector(World& world, WorldProjector projector);

// ----- Text measurement ----------------------------------------------------
// The size in screen pixels that `utf8` takes at `font_size_px`, broken into
// lines at `max_width_px` (<= 0: no wrapping). Installed by the renderer.
using TextMeasurer = std::function<glm::vec2(std::string_view utf8, float font_size_px, float max_width_px)>;
// Installs (or, with an empty function, removes) the measurer; process-wide.
void set_text_measurer(TextMeasurer measurer);
// Measures with the installed measurer, or estimates: each CJK or other wide
// character is font_size wide, each narrower one 0.55 * font_size, a line is
// 1.2 * font_size tall.
glm::vec2 measure_text(std::string_view utf8, float font_size_px, float max_width_px = 0);

}  // namespace ui
}  // namespace ff
