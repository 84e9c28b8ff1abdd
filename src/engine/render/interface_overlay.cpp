// The Renderer's side of the interface: the UI toolkit lists quads and text
// runs in screen pixels (engine/ui/draw_list.h); this file turns them into
// batches of triangles, lays the text out with the game font, and installs
// the hooks the toolkit asks of a renderer (screen size, world projector,
// text measurer).

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/draw_list.h"

#include <cmath>

namespace ff {

namespace {

// Appends six vertices, two triangles that share the diagonal from top left to bottom right.
// draw() turns face culling off for the interface, so their winding does not matter.
void add_rect(std::vector<BatchVertex>& out, glm::vec2 lo, glm::vec2 hi, glm::vec2 uv_lo, glm::vec2 uv_hi,
              glm::vec4 c) {
    const BatchVertex tl{{lo.x, lo.y, 0}, uv_lo, c}, tr{{hi.x, lo.y, 0}, {uv_hi.x, uv_lo.y}, c};
    const BatchVertex br{{hi.x, hi.y, 0}, uv_hi, c}, bl{{lo.x, hi.y, 0}, {uv_lo.x, uv_hi.y}, c};
    out.insert(out.end(), {tl, tr, br, tl, br, bl});
}

// The three right-hand alignments fall under default, as would an unknown value.
TextAlign horizontal(TextAlignment a) {
    switch (a) {
        case TextAlignment::UpperLeft:
        case TextAlignment::MiddleLeft:
        case TextAlignment::LowerLeft:
            return TextAlign::Left;
        case TextAlignment::UpperCenter:
        case TextAlignment::MiddleCenter:
        case TextAlignment::LowerCenter:
            return TextAlign::Center;
        default:
            return TextAlign::Right;
    }
}

// 0 top, 1 middle, 2 bottom.
int vertical(TextAlignment a) { return static_cast<int>(a) / 3; }

// Starts a new batch unless the last one draws the same way.
void open_batch(RenderFrame& f, BatchShade shade, const Sprite* sprite, const UiDrawCommand& cmd) {
    // The index of the next vertex to be added, so this must run before add_rect().
    const uint32_t first = static_cast<uint32_t>(f.screen.size());
    if (!f.screen_batches.empty()) {
        const ScreenBatch& b = f.screen_batches.back();
        // The clip rectangles count only when both sides are clipped; two unclipped commands match
        // whatever their rectangles hold.
        const bool same_clip = b.clipped == cmd.clipped &&
                               (!cmd.clipped || (b.clip_min == cmd.clip.min && b.clip_max == cmd.clip.max));
        // The last batch can grow only if its vertices end exactly where the new ones begin. If it
        // covers 0 to 5 and `first` is 6, it is reused, and close_batch() raises its count from 6
        // to 12 after another quad.
        if (b.shade == shade && b.sprite == sprite && same_clip && b.first + b.count == first) return;
    }
    ScreenBatch b;
    b.shade = shade;
    b.sprite = sprite;
    b.first = first;
    b.clipped = cmd.clipped;
    b.clip_min = cmd.clip.min;
    b.clip_max = cmd.clip.max;
    f.screen_batches.push_back(b);
}

// Needs an open_batch() before it, since back() is undefined on an empty list. Counting from
// b.first makes it right for both new and extended batches.
void close_batch(RenderFrame& f) {
    ScreenBatch& b = f.screen_batches.back();
    b.count = static_cast<uint32_t>(f.screen.size()) - b.first;
}

}  // namespace

// Handles the commands in list order and merges only neighbours, so what is listed later is drawn
// on top.
void Renderer::gather_interface(RenderFrame& frame) {
    const UiDrawList& list = ui::draw_list(world());
    Font& f = font();
    for (const UiDrawCommand& cmd : list.commands) {
        if (cmd.kind == UiDrawCommand::Kind::Quad) {
            // A command whose index lies outside its list is skipped, here and for texts below.
            if (cmd.index >= list.quads.size()) continue;
            const UiQuad& q = list.quads[cmd.index];
            open_batch(frame, q.sprite ? BatchShade::Sprite : BatchShade::Flat, q.sprite, cmd);
            add_rect(frame.screen, q.rect.min, q.rect.max, q.uv_min, q.uv_max, q.color);
            close_batch(frame);
            continue;
        }
        if (cmd.index >= list.texts.size() || !f.ok()) continue;
        const UiTextRun& t = list.texts[cmd.index];
        if (t.utf8.empty()) continue;
        glyph_scratch_.clear();
        // A width of 0 stands for no wrapping.
        const float max_width = t.wrap ? t.rect.size().x : 0;
        const TextAlign h = horizontal(t.alignment);
        // Fills the scratch list with glyph quads relative to the block's top left corner and
        // returns the block's size, which the alignment below needs.
        const glm::vec2 block =
            f.layout(t.utf8, t.font_size_px, max_width, t.line_spacing, h, &glyph_scratch_);
        glm::vec2 at;
        // In a rectangle from x = 100 to 300, a block 80 wide starts at 100, 160 or 220 for left,
        // centre or right.
        at.x = h == TextAlign::Left     ? t.rect.min.x
               : h == TextAlign::Center ? t.rect.center().x - block.x * 0.5f
                                        : t.rect.max.x - block.x;
        // vertical() divides the enum value by 3, so the alignments must be numbered in rows of
        // three from the top: 4 gives 1, the middle.
        const int v = vertical(t.alignment);
        at.y = v == 0 ? t.rect.min.y : v == 1 ? t.rect.center().y - block.y * 0.5f : t.rect.max.y - block.y;
        at = glm::round(at);  // whole pixels keep glyphs sharp
        open_batch(frame, BatchShade::Glyph, nullptr, cmd);
        for (const GlyphQuad& g : glyph_scratch_)
            add_rect(frame.screen, at + g.min, at + g.max, g.uv_min, g.uv_max, t.color);
        close_batch(frame);
    }
}

// The projector keeps a plain pointer to the world, which must outlive it. The camera is looked up
// on every call, so a change of main camera is followed.
void Renderer::install_interface_hooks() {
    World* w = &world();
    ui::set_world_projector(world(), [w](glm::vec3 point, glm::vec2& pixel, float& depth) {
        const Camera* cam = main_camera(*w);
        if (!cam) return false;
        const glm::vec3 s = cam->world_to_screen_point(point);
        // A point level with the camera or behind it has no place on screen; pixel and depth are
        // then left unchanged.
        if (s.z <= 0) return false;
        pixel = {s.x, s.y};
        depth = s.z;
        return true;
    });
    // Passes on the current size at once, so the toolkit need not wait for a resize.
    notify_interface_screen_size();
}

void Renderer::notify_interface_screen_size() { ui::set_screen_size(world(), screen_size_); }

void Renderer::install_text_measurer() {
    if (!font().ok()) return;  // the toolkit keeps its estimate
    ui::set_text_measurer([](std::string_view utf8, float px, float max_width) {
        // Fetches the font on each call and captures nothing, so the hook does not depend on this
        // Renderer. The null glyph list asks for the size alone.
        return Font::game_font().layout(utf8, px, max_width, 1.0f, TextAlign::Left, nullptr);
    });
}

}  // namespace ff
