#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gpu.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/shadow_blob.h"
#include "engine/render/text_mesh.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ff {

void RenderFrame::clear() {
    has_camera = false;
    culled = 0;
    opaque.clear();
    transparent.clear();
    opaque_runs.clear();
    transparent_runs.clear();
    blobs.clear();
    particles.clear();
    world_text.clear();
    screen.clear();
    screen_batches.clear();
}

Renderer::Renderer(World& world) : System(world) { install_interface_hooks(); }

Renderer::~Renderer() = default;

void Renderer::set_screen_size(glm::ivec2 pixels) {
    screen_size_ = glm::max(pixels, glm::ivec2(1));
    notify_interface_screen_size();
}

Font& Renderer::font() { return Font::game_font(); }

// ===== GPU ==================================================================

bool Renderer::start_gpu(std::string* error) {
    std::string why;
    gpu_ = Gpu::create(why);
    if (!gpu_ && error) *error = why;
    if (gpu_) install_text_measurer();
    return gpu_ != nullptr;
}

void Renderer::stop_gpu() { gpu_.reset(); }

bool Renderer::read_pixels(std::vector<uint8_t>& rgba, glm::ivec2& size) const {
    if (!gpu_) return false;
    size = frame_.screen_size;
    return gpu_->read_pixels(size, rgba);
}

// ===== Frame steps ===========================================================

void Renderer::add(MeshRenderer& c) {
    c.render_slot_ = meshes_.size();
    meshes_.push_back(&c);
}

void Renderer::remove(MeshRenderer& c) {
    if (c.render_slot_ >= meshes_.size() || meshes_[c.render_slot_] != &c) return;
    meshes_[c.render_slot_] = nullptr;
    if (++empty_mesh_places_ * 2 > meshes_.size()) close_up_meshes();
}

void Renderer::close_up_meshes() const {
    if (empty_mesh_places_ == 0) return;
    size_t out = 0;
    for (MeshRenderer* m : meshes_) {
        if (!m) continue;
        m->render_slot_ = out;
        meshes_[out++] = m;
    }
    meshes_.resize(out);
    empty_mesh_places_ = 0;
}

void Renderer::animation_step(float dt) {
    for (size_t i = 0; i < bursts_.size(); ++i) bursts_[i]->advance(dt);
}

void Renderer::render_step() {
    if (!gpu_) return;
    build_frame(frame_);
    gpu_->draw(frame_, font().atlas());
}

void Renderer::build_frame(RenderFrame& frame) {
    // A glyph atlas that overflows is emptied: glyphs laid out before that
    // point are stale, so the frame is gathered once more from the fresh atlas.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint32_t atlas_version = font().atlas().version;
        frame.clear();
        frame.screen_size = screen_size_;
        gather_scene(frame);
        gather_interface(frame);
        if (font().atlas().version == atlas_version) break;
    }
}

// ===== The scene ==============================================================

namespace {

using Planes = std::array<glm::vec4, 6>;

// The six planes of the view volume, pointing inwards (from the rows of the
// view-projection matrix).
Planes frustum_planes(const glm::mat4& m) {
    auto row = [&m](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Planes p{row(3) + row(0), row(3) - row(0), row(3) + row(1),
             row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (glm::vec4& q : p) q /= glm::length(glm::vec3(q));
    return p;
}

bool sphere_visible(const Planes& planes, glm::vec3 centre, float radius) {
    for (const glm::vec4& q : planes)
        if (glm::dot(glm::vec3(q), centre) + q.w < -radius) return false;
    return true;
}

void push_quad(std::vector<BatchVertex>& out, const glm::vec3 (&corner)[4], const glm::vec2 (&uv)[4],
               glm::vec4 color) {
    // Corners in order top-left, top-right, bottom-right, bottom-left.
    for (int i : {0, 1, 2, 0, 2, 3}) out.push_back({corner[i], uv[i], color});
}

bool same_shape(const MeshDraw& a, const MeshDraw& b) { return a.mesh == b.mesh && a.detail == b.detail; }

// The stretches of one mesh kind and detail in `draws`, in order.
void find_runs(const std::vector<MeshDraw>& draws, std::vector<MeshRun>& runs) {
    for (uint32_t i = 0; i < draws.size(); ++i) {
        if (i == 0 || !same_shape(draws[i - 1], draws[i]))
            runs.push_back({draws[i].mesh, draws[i].detail, i, 0});
        ++runs.back().count;
    }
}

}  // namespace

void Renderer::gather_scene(RenderFrame& frame) {
    Camera* cam = main_camera(world());
    if (!cam) return;
    frame.has_camera = true;
    frame.clear_color = cam->clear_color;
    frame.view = cam->view_matrix();
    frame.projection = cam->projection_matrix();
    frame.view_projection = frame.projection * frame.view;
    frame.camera_position = cam->transform().position();
    const glm::quat cam_rotation = cam->transform().rotation();
    const glm::vec3 cam_forward = cam_rotation * glm::vec3(0, 0, 1);
    const glm::vec3 cam_right = cam_rotation * glm::vec3(1, 0, 0);
    const glm::vec3 cam_up = cam_rotation * glm::vec3(0, 1, 0);

    if (!lights_.empty()) {
        const Light& l = *lights_.front();
        frame.to_light = -l.transform().forward();
        frame.light_color = glm::vec3(l.color) * l.intensity;
        frame.ambient = glm::vec3(l.ambient);
    } else {
        frame.to_light = -(quat_from_euler({50, -30, 0}) * glm::vec3(0, 0, 1));
        frame.light_color = glm::vec3(0.8f);
        frame.ambient = glm::vec3(0.45f, 0.47f, 0.52f);
    }

    // Meshes: cull by bounding sphere, split opaque from see-through, and
    // choose how finely a round mesh is drawn from its size on screen.
    const Planes planes = frustum_planes(frame.view_projection);
    const float focal_pixels = frame.projection[1][1] * 0.5f * static_cast<float>(frame.screen_size.y);
    close_up_meshes();
    for (MeshRenderer* m : meshes_) {
        const glm::mat4 model = m->transform().local_to_world();
        const glm::vec3 centre(model[3]);
        const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                      glm::length(glm::vec3(model[2]))});
        const float bounds = builtin_mesh(m->mesh).bounding_radius * scale;
        if (!sphere_visible(planes, centre, bounds)) {
            ++frame.culled;
            continue;
        }
        const Material& mat = m->drawn_material();
        const float depth = glm::dot(centre - frame.camera_position, cam_forward);
        MeshDraw d{m->mesh, model, mat.color, mat.unlit, depth};
        // Round meshes are 1 across: their radius is half the scale, seen no
        // nearer than the front of their bounds.
        if (is_round(m->mesh) && depth - bounds > 0)
            d.detail = mesh_detail_for(0.5f * scale * focal_pixels / (depth - bounds));
        (mat.color.a < 0.999f ? frame.transparent : frame.opaque).push_back(d);
    }
    // Opaque meshes of one kind and detail become one instanced draw. Within
    // one the scene's order stays, so where two surfaces of a kind meet at the
    // same depth the same one wins as before.
    std::stable_sort(frame.opaque.begin(), frame.opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
        return std::pair(a.mesh, a.detail) < std::pair(b.mesh, b.detail);
    });
    find_runs(frame.opaque, frame.opaque_runs);
    // See-through meshes keep their far-to-near order; neighbours of one shape share a draw.
    std::stable_sort(frame.transparent.begin(), frame.transparent.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.view_depth > b.view_depth; });
    find_runs(frame.transparent, frame.transparent_runs);

    // Shadow blobs: a square on the ground, shaded round.
    static constexpr glm::vec2 blob_uv[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (ShadowBlob* b : blobs_) {
        const glm::vec3 p = b->transform().position();
        const float r = b->radius, y = b->ground_height + 0.01f;
        const glm::vec3 c[4] = {
            {p.x - r, y, p.z + r}, {p.x + r, y, p.z + r}, {p.x + r, y, p.z - r}, {p.x - r, y, p.z - r}};
        push_quad(frame.blobs, c, blob_uv, {0, 0, 0, std::clamp(b->opacity, 0.0f, 1.0f)});
    }

    // Particles: squares facing the camera.
    static constexpr glm::vec2 flat_uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (ParticleBurst* pb : bursts_) {
        if (!pb->playing()) continue;
        const float h = pb->current_size() * 0.5f;
        const glm::vec4 color(glm::vec3(pb->color), pb->current_alpha());
        const glm::vec3 rx = cam_right * h, uy = cam_up * h;
        for (const ParticleBurst::Particle& p : pb->particles()) {
            const glm::vec3 c[4] = {p.position - rx + uy, p.position + rx + uy, p.position + rx - uy,
                                    p.position - rx - uy};
            push_quad(frame.particles, c, flat_uv, color);
        }
    }

    // 3D labels: glyphs rasterised at a fixed size, scaled to `size` metres a line.
    constexpr float raster_px = 64;
    Font& f = font();
    if (texts_.empty() || !f.ok()) return;
    const float line_px = f.line_height(static_cast<int>(raster_px));
    for (TextMesh* t : texts_) {
        if (t->text.empty() || t->size <= 0) continue;
        glyph_scratch_.clear();
        const glm::vec2 block = f.layout(t->text, raster_px, 0, 1, t->alignment, &glyph_scratch_);
        const float k = t->size / line_px;  // metres per raster pixel
        const float left = t->alignment == TextAlign::Left     ? 0
                           : t->alignment == TextAlign::Center ? block.x * 0.5f
                                                               : block.x;
        const glm::vec3 origin = t->transform().position();
        const glm::vec3 scale = t->transform().lossy_scale();
        glm::vec3 right, up;
        if (t->face_camera) {
            right = cam_right * scale.x;
            up = cam_up * scale.y;
        } else {
            right = t->transform().right() * scale.x;
            up = t->transform().up() * scale.y;
        }
        auto place = [&](glm::vec2 px) {
            return origin + right * ((px.x - left) * k) + up * ((block.y * 0.5f - px.y) * k);
        };
        for (const GlyphQuad& q : glyph_scratch_) {
            const glm::vec3 c[4] = {place(q.min), place({q.max.x, q.min.y}), place(q.max),
                                    place({q.min.x, q.max.y})};
            const glm::vec2 uv[4] = {q.uv_min, {q.uv_max.x, q.uv_min.y}, q.uv_max, {q.uv_min.x, q.uv_max.y}};
            push_quad(frame.world_text, c, uv, t->color);
        }
    }
}

}  // namespace ff
