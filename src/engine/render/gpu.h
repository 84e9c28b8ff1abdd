#pragma once
// The OpenGL backend of the Renderer (internal to engine/render: gpu.cpp).

#include "engine/render/font.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace ff {

class Renderer::Gpu {
public:
    // Needs a current OpenGL 3.3 core or ES 3.0 context; nullptr and `error` when it cannot start.
    static std::unique_ptr<Gpu> create(std::string& error);
    virtual ~Gpu() = default;
    // Draws `frame` into the current framebuffer (the glyph atlas is uploaded when it changed).
    virtual void draw(const RenderFrame& frame, GlyphAtlas& atlas) = 0;
    // The framebuffer's pixels, RGBA8, top row first.
    virtual bool read_pixels(glm::ivec2 size, std::vector<uint8_t>& rgba) = 0;
    // The shading language version line in use ("#version 330 core" or "#version 300 es").
    virtual const std::string& version_line() const = 0;
};

}  // namespace ff
