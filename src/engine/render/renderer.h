#pragma once
// Renderer: the rendering System of one World. It keeps the enabled render
// components (meshes, blobs, cameras, lights, particle bursts, 3D labels),
// advances the particle bursts in the animation step, and in the render step
// draws the main camera's view and then the interface's draw list.
//
//   Renderer& r = world.system<Renderer>();    // made on first use, headless
//   r.set_screen_size({540, 960});              // the window does this
//   Camera* cam = main_camera(world);           // rays work without a GPU
//
// Headless: a Renderer without a GPU draws nothing, but every component,
// the screen size, the camera math and build_frame work, so tests run
// without a window. The window backend (engine/app/window.h) makes an
// OpenGL 3.3 core (or ES 3.0) context current and calls start_gpu(); from
// then on render_step draws into the current framebuffer.
//
// Components join in on_enable and leave in on_disable, so the lists hold
// only live components; pointers in them are valid until the component's
// on_disable. Main thread only.

#include "engine/core/random.h"
#include "engine/core/system.h"
#include "engine/render/font.h"
#include "engine/render/render_frame.h"

#include <functional>
#include <glm/glm.hpp>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace ff {

class Camera;
class Light;
class MeshRenderer;
class ParticleBurst;
class ShadowBlob;
class TextMesh;
class World;

class Renderer : public System {
public:
    explicit Renderer(World& world);
    ~Renderer() override;

    // ===== Screen ==========================================================
    // Pixels of the drawable area (the window's, or 540 x 960 headless).
    glm::ivec2 screen_size() const { return screen_size_; }
    void set_screen_size(glm::ivec2 pixels);

    // ===== GPU =============================================================
    // Call with an OpenGL 3.3 core or OpenGL ES 3.0 context current on this
    // thread. Builds shaders and meshes; false with `error` set when the
    // context cannot run them (the Renderer stays headless).
    bool start_gpu(std::string* error = nullptr);
    // Frees the GPU objects; call while the context is still current.
    void stop_gpu();
    bool has_gpu() const { return gpu_ != nullptr; }
    // The last drawn frame as RGBA8, top row first (false without a GPU).
    bool read_pixels(std::vector<uint8_t>& rgba, glm::ivec2& size) const;

    // ===== Frames ==========================================================
    // Gathers what the current scene would draw (the main camera's view and
    // the interface) into `frame`; works headless.
    void build_frame(RenderFrame& frame);
    const RenderFrame& last_frame() const { return frame_; }
    // The font of 3D labels and interface text (Font::game_font()).
    Font& font();
    // Effects' own random numbers (so that bursts do not move the game's sequence).
    Random& effect_random() { return effect_random_; }

    void animation_step(float dt) override;
    void render_step() override;

    // ===== Components ======================================================
    void add(MeshRenderer& c);
    void remove(MeshRenderer& c);
    void add(ShadowBlob& c) { blobs_.push_back(&c); }
    void remove(ShadowBlob& c) { erase(blobs_, &c); }
    void add(Camera& c) { cameras_.push_back(&c); }
    void remove(Camera& c) { erase(cameras_, &c); }
    void add(Light& c) { lights_.push_back(&c); }
    void remove(Light& c) { erase(lights_, &c); }
    void add(ParticleBurst& c) { bursts_.push_back(&c); }
    void remove(ParticleBurst& c) { erase(bursts_, &c); }
    void add(TextMesh& c) { texts_.push_back(&c); }
    void remove(TextMesh& c) { erase(texts_, &c); }

    const std::vector<MeshRenderer*>& mesh_renderers() const {
        close_up_meshes();
        return meshes_;
    }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<ParticleBurst*>& particle_bursts() const { return bursts_; }
    const std::vector<TextMesh*>& text_meshes() const { return texts_; }

    class Gpu;  // the OpenGL backend (render/gpu.cpp)

private:
    // Searched from the back: the objects that come and go every frame
    // (projectiles, effects) are the newest, so they are found at once and
    // only the few after them move up.
    template <class T> static void erase(std::vector<T*>& v, T* c) {
        for (auto it = v.rbegin(); it != v.rend(); ++it)
            if (*it == c) {
                v.erase(std::next(it).base());  // keeps the order: draw order is scene order
                return;
            }
    }
    // A mesh renderer that leaves empties its place; the places are closed up
    // (in order) before the list is read, or once half of it is empty.
    void close_up_meshes() const;
    void gather_scene(RenderFrame& frame);
    // The interface side (render/interface_overlay.cpp): the draw list's
    // quads and text runs, the UI's screen size, its world projector and
    // text measurer.
    void gather_interface(RenderFrame& frame);
    void install_interface_hooks();
    void install_text_measurer();
    void notify_interface_screen_size();

    glm::ivec2 screen_size_{540, 960};
    mutable std::vector<MeshRenderer*> meshes_;  // null: an emptied place
    mutable size_t empty_mesh_places_ = 0;
    std::vector<ShadowBlob*> blobs_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<ParticleBurst*> bursts_;
    std::vector<TextMesh*> texts_;
    Random effect_random_{0x5eed};
    RenderFrame frame_;
    std::vector<GlyphQuad> glyph_scratch_;  // layout of one label at a time
    std::unique_ptr<Gpu> gpu_;
};

}  // namespace ff
