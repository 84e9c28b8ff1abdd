#pragma once
// RenderFrame: everything one frame draws, gathered on the CPU from the
// scene by Renderer::build_frame (no GPU needed), then drawn by the GPU
// backend in this order:
//   1 clear to the camera's clear colour
//   2 opaque meshes (depth tested and written, back faces culled), one
//     instanced draw call per mesh kind and detail
//   3 shadow blobs (blended over the ground, depth tested, not written)
//   4 see-through meshes, farthest first (one instanced draw call per run of
//     neighbours with the same mesh kind and detail)
//   5 particles and 3D labels (blended, depth tested, not written)
//   6 the interface, in screen pixels, back to front (no depth)
// The vectors keep their storage from frame to frame, so a steady scene
// allocates nothing.

#include "engine/render/mesh.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace ff {

class Sprite;

struct MeshDraw {
    PrimitiveMesh mesh;
    glm::mat4 model;  // object to world
    glm::vec4 color;  // the material's
    bool unlit;
    float view_depth;                      // distance along the view direction (for sorting)
    MeshDetail detail = MeshDetail::Full;  // round meshes small on screen have fewer segments
};

// Draws [first, first + count) of one list, all of one mesh kind and detail:
// the GPU draws them with one instanced call, in list order.
struct MeshRun {
    PrimitiveMesh mesh;
    MeshDetail detail;
    uint32_t first = 0, count = 0;
};

// A vertex of the batched, blended passes (blobs, particles, text, interface).
struct BatchVertex {
    glm::vec3 position;  // world space, or screen pixels (z 0) for the interface
    glm::vec2 uv;        // blob: -1..1 across the disc; text and sprites: texture coordinates
    glm::vec4 color;     // straight alpha
};

// How a run of batch vertices is shaded.
enum class BatchShade : uint8_t {
    Flat,    // the vertex colour
    Blob,    // the vertex colour, fading out from uv (0, 0) to length(uv) = 1
    Glyph,   // the vertex colour times the glyph atlas coverage
    Sprite,  // the vertex colour times the sprite's pixels
};

// A run of interface vertices with one shading, texture and clip rectangle.
struct ScreenBatch {
    BatchShade shade = BatchShade::Flat;
    const Sprite* sprite = nullptr;  // for BatchShade::Sprite
    uint32_t first = 0, count = 0;   // vertices (triangles: three each)
    bool clipped = false;
    glm::vec2 clip_min{0}, clip_max{0};  // screen pixels, top-left origin
};

struct RenderFrame {
    glm::ivec2 screen_size{540, 960};
    bool has_camera = false;  // false: only the clear and the interface
    glm::vec4 clear_color{0.1f, 0.1f, 0.12f, 1};
    glm::mat4 view{1}, projection{1}, view_projection{1};
    glm::vec3 camera_position{0};

    glm::vec3 to_light{0, 1, 0};  // unit vector towards the light
    glm::vec3 light_color{1};     // colour x intensity
    glm::vec3 ambient{0.5f};

    std::vector<MeshDraw> opaque;           // by mesh kind and detail, in scene order within one
    std::vector<MeshDraw> transparent;      // farthest first
    std::vector<MeshRun> opaque_runs;       // one per mesh kind and detail present
    std::vector<MeshRun> transparent_runs;  // one per stretch of one kind and detail in `transparent`
    int culled = 0;                         // meshes outside the view

    std::vector<BatchVertex> blobs;       // triangles, BatchShade::Blob
    std::vector<BatchVertex> particles;   // triangles, BatchShade::Flat
    std::vector<BatchVertex> world_text;  // triangles, BatchShade::Glyph

    std::vector<BatchVertex> screen;          // the interface's triangles
    std::vector<ScreenBatch> screen_batches;  // back to front

    void clear();
};

}  // namespace ff
