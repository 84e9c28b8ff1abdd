#pragma once
// Window: the desktop (and Android) window backend over SDL2 with an OpenGL
// context, for one World.
//
//   Window window(world);
//   if (!window.open(540, 960)) fail(window.error());   // e.g. no display
//   world.render_enabled = true;
//   while (window.poll()) {              // events -> Input; false once closed
//       world.step(window.frame_seconds());
//       if (due) window.screenshot("shot.png");  // after step, before present
//       window.present();                // inspector, swap, frame pacing
//   }
//
// open() makes a resizable window titled "Flagfront" with an OpenGL 3.3 core
// context (OpenGL ES 3.0 where core is missing, and on Android), turns vsync
// on, starts the world's Renderer on the context and gives it (and the
// interface) the drawable size. The window closes with the object. With the
// environment variable FF_GL_ES=1 a desktop run takes an OpenGL ES 3.0
// context, as on a phone.
//
// Edges are smoothed with four samples a pixel where the display offers
// them, except on Mesa's software renderers (llvmpipe, softpipe), where the
// samples would be drawn and resolved on the CPU: there the window has one
// sample a pixel. FF_SAMPLES=N (0 to 16) asks for N samples on any renderer
// (falling back to none where N is not offered).
//
// Events: keys go to the world's Input as key codes (engine/input/key_code.h:
// letters as lower-case ASCII, escape 27, backspace 8, arrows, F1..F12; the
// Android back button reads as escape); the primary mouse button or the first
// touch goes as pointer events in drawable pixels (top-left origin); a size
// change goes to the Renderer and the interface. F1 shows and hides the
// developer inspector; while the pointer or keyboard is over the inspector's
// windows, those events do not reach the game.
//
// Frame pacing: present() swaps (with vsync where the display has it) and
// then sleeps until the next tick of the platform::Application's target_frame_rate when that
// is above 0. Main thread only. No SDL or OpenGL type appears here.

#include "engine/core/world.h"

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace ff {

class Window {
public:
    explicit Window(World& world);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window (width x height pixels). False with error() set when
    // there is no display or no usable OpenGL; the world stays headless.
    bool open(int width, int height);
    bool is_open() const;
    const std::string& error() const { return error_; }
    void close();
    // Samples a pixel of the open window's framebuffer (0 or 1: none).
    int samples() const;

    // Handles the pending window events (see above). False once the window
    // has been asked to close; the caller ends its loop.
    bool poll();
    // Draws the inspector when shown, shows the frame, then paces.
    void present();

    // Drawable size in pixels (what the Renderer draws and Input reports).
    glm::ivec2 size() const;
    // Real seconds between the last two present() calls (1/60 before the
    // second); the frame time to pass to World::step.
    float frame_seconds() const { return frame_seconds_; }

    // Saves the frame that the last render step drew as a PNG. Call after
    // World::step and before present(). False with `error` set on failure.
    bool screenshot(const std::filesystem::path& file, std::string* error = nullptr);

    // The developer inspector (F1).
    void set_inspector_open(bool open) { inspector_open_ = open; }
    bool inspector_open() const { return inspector_open_; }
    // Frame pacing at the Application's target_frame_rate (on by default; benchmarks turn it off).
    void set_frame_pacing(bool on) { pacing_ = on; }

    struct Backend;  // SDL and OpenGL state (window.cpp)

private:
    void handle_event(const void* sdl_event);
    void resized();

    World& world_;
    std::unique_ptr<Backend> backend_;
    std::string error_;
    bool inspector_open_ = false;
    bool pacing_ = true;
    float frame_seconds_ = 1.0f / 60.0f;
};

}  // namespace ff
