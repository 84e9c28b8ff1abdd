#include "engine/app/window.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/platform/application.h"
#include "engine/render/developer_panel.h"
#include "engine/render/font.h"
#include "engine/render/png_file.h"
#include "engine/render/renderer.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace ff {

struct Window::Backend {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool es = false;            // an OpenGL ES 3.0 context
    bool imgui = false;         // the ImGui context and its backends exist
    bool pointer_down = false;  // the primary button as last reported
    int samples = 0;            // a pixel of the framebuffer
    Inspector inspector;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_present{};
    Clock::time_point next_tick{};
};

namespace {

// SDL key to the engine's key code (engine/input/key_code.h), or -1.
int key_code(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<int>(k);  // lower-case ASCII
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<int>(k);
    switch (k) {
        case SDLK_BACKSPACE:
            return key::backspace;
        case SDLK_TAB:
            return key::tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return key::enter;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return key::escape;  // the Android back button
        case SDLK_SPACE:
            return key::space;
        case SDLK_UP:
            return key::up;
        case SDLK_DOWN:
            return key::down;
        case SDLK_LEFT:
            return key::left;
        case SDLK_RIGHT:
            return key::right;
        default:
            break;
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) return key::f1 + static_cast<int>(k - SDLK_F1);
    if (k > 32 && k < 127) return static_cast<int>(k);  // other printable ASCII keys
    return -1;
}

bool make_context(Window::Backend& b, bool es) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    b.context = SDL_GL_CreateContext(b.window);
    b.es = es;
    return b.context != nullptr;
}

// Starts SDL's video. When the display does not answer at once, SDL falls
// back to its invisible "offscreen" driver; a window there shows nothing and
// gets no input, so that counts as no display (after a few tries) unless
// SDL_VIDEODRIVER asked for it.
bool init_video(std::string& error) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display: ") + SDL_GetError();
            return false;
        }
        const std::string driver = SDL_GetCurrentVideoDriver();
        if ((asked && *asked) || (driver != "offscreen" && driver != "dummy")) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Delay(20);
    }
    error = "no display (SDL found only its invisible video drivers; is DISPLAY set?)";
    return false;
}

// FF_SAMPLES: the samples a pixel asked for (0 to 16), or -1 for the
// default (4, none on a software renderer).
int asked_samples() {
    const char* text = std::getenv("FF_SAMPLES");
    if (!text || !*text) return -1;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (*end != '\0' || n < 0 || n > 16) {
        log::warning(std::string("FF_SAMPLES: expected a sample count from 0 to 16, got \"") +
                     log::excerpt(text, 40) + "\"; using the default");
        return -1;
    }
    return static_cast<int>(n);
}

// Whether the current context is one of Mesa's software renderers, where each
// sample costs CPU time (asked through SDL: this file has no OpenGL headers).
bool software_renderer() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kRendererName = 0x1F01;  // GL_RENDERER
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = get_string ? reinterpret_cast<const char*>(get_string(kRendererName)) : nullptr;
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe"));
}

void destroy_window(Window::Backend& b) {
    if (b.context) SDL_GL_DeleteContext(b.context);
    if (b.window) SDL_DestroyWindow(b.window);
    b.context = nullptr;
    b.window = nullptr;
}

// A hidden window with `samples` a pixel and its context, made current.
// False with `error` set (and nothing left made) when either fails.
bool make_window(Window::Backend& b, int width, int height, int samples, std::string& error) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    b.window = SDL_CreateWindow("Flagfront", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                    SDL_WINDOW_HIDDEN);
    if (!b.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
#if defined(FF_GLES)
    const bool have_context = make_context(b, true);
#else
    const char* es = std::getenv("FF_GL_ES");  // "1": the phone's OpenGL ES 3.0 on a desktop
    const bool have_context = (es && std::string(es) == "1")
                                  ? make_context(b, true)
                                  : make_context(b, false) || make_context(b, true);
#endif
    if (!have_context) {
        error = std::string("no OpenGL 3.3 or OpenGL ES 3.0 context: ") + SDL_GetError();
        destroy_window(b);
        return false;
    }
    SDL_GL_MakeCurrent(b.window, b.context);
    return true;
}

}  // namespace

Window::Window(World& world) : world_(world) {}

Window::~Window() { close(); }

bool Window::is_open() const { return backend_ && backend_->window; }

int Window::samples() const { return is_open() ? backend_->samples : 0; }

bool Window::open(int width, int height) {
    close();
    error_.clear();
    if (!init_video(error_)) return false;
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the first click on the window counts
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    backend_ = std::make_unique<Backend>();
    Backend& b = *backend_;
    // Smoothed edges: four samples a pixel (or FF_SAMPLES) where the display
    // and the driver offer them, else none. A software renderer gets none
    // unless FF_SAMPLES asks: there every sample is drawn and resolved on the
    // CPU. The window stays hidden until that is settled.
    const int asked = asked_samples();
    std::string made_error;
    bool have_context = false;
    for (int samples : {asked < 0 ? 4 : asked, 0}) {
        have_context = make_window(b, width, height, samples, made_error);
        if (!have_context) continue;
        if (asked < 0 && samples > 0 && software_renderer()) {
            log::info("window: a software renderer, so no multisampling (FF_SAMPLES=4 asks for it)");
            destroy_window(b);
            have_context = false;
            continue;
        }
        break;
    }
    if (!have_context) {
        error_ = made_error;
        close();
        return false;
    }
    SDL_ShowWindow(b.window);
    SDL_GL_MakeCurrent(b.window, b.context);
    if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &b.samples) != 0) b.samples = 0;
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);  // vsync where there is one

    std::string why;
    if (!world_.system<Renderer>().start_gpu(&why)) {
        error_ = "the renderer cannot start: " + why;
        close();
        return false;
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini beside the game
    // The game's Chinese font, so that names and texts read in the inspector
    // (rasterised when the inspector first opens).
    int face = 0;
    const std::filesystem::path font = Font::find_game_font_file(&face);
    if (!font.empty() && std::filesystem::exists(font)) {
        ImFontConfig config;
        config.FontNo = face;
        io.Fonts->AddFontFromFileTTF(font.c_str(), 15.0f, &config,
                                     io.Fonts->GetGlyphRangesChineseSimplifiedCommon());
    }
    ImGui_ImplSDL2_InitForOpenGL(b.window, b.context);
    ImGui_ImplOpenGL3_Init(b.es ? "#version 300 es" : "#version 330 core");
    b.imgui = true;

    resized();
    b.last_present = b.next_tick = Backend::Clock::now();
    return true;
}

void Window::close() {
    if (!backend_) return;
    Backend& b = *backend_;
    if (b.context) {
        SDL_GL_MakeCurrent(b.window, b.context);
        if (Renderer* r = world_.find_system<Renderer>()) r->stop_gpu();
        if (b.imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        SDL_GL_DeleteContext(b.context);
    }
    if (b.window) SDL_DestroyWindow(b.window);
    backend_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::size() const {
    if (!is_open()) return {0, 0};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(backend_->window, &w, &h);
    return {w, h};
}

void Window::resized() { world_.system<Renderer>().set_screen_size(size()); }

// ===== Events ================================================================

bool Window::poll() {
    if (!is_open()) return false;
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) open = false;
        handle_event(&e);
    }
    return open;
}

void Window::handle_event(const void* event) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    Backend& b = *backend_;
    Input& input = world_.system<Input>();
    if (inspector_open_) ImGui_ImplSDL2_ProcessEvent(&e);
    const bool inspector_mouse = inspector_open_ && ImGui::GetIO().WantCaptureMouse;
    const bool inspector_keys = inspector_open_ && ImGui::GetIO().WantCaptureKeyboard;

    // Window coordinates to drawable pixels (they differ on high-density screens).
    auto pixels = [&b](int x, int y) {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(b.window, &ww, &wh);
        SDL_GL_GetDrawableSize(b.window, &dw, &dh);
        return glm::vec2(static_cast<float>(x) * static_cast<float>(dw) / static_cast<float>(std::max(ww, 1)),
                         static_cast<float>(y) * static_cast<float>(dh) /
                             static_cast<float>(std::max(wh, 1)));
    };

    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            const bool down = e.type == SDL_KEYDOWN;
            if (e.key.keysym.sym == SDLK_F1 && down) inspector_open_ = !inspector_open_;
            if (inspector_keys) break;
            if (const int code = key_code(e.key.keysym.sym); code >= 0) input.key_event(code, down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            if (inspector_mouse && e.type == SDL_MOUSEBUTTONDOWN) break;  // a press on the inspector
            b.pointer_down = e.type == SDL_MOUSEBUTTONDOWN;
            input.pointer_event(pixels(e.button.x, e.button.y), b.pointer_down);
            break;
        case SDL_MOUSEMOTION:
            if (inspector_mouse && !b.pointer_down) break;
            input.pointer_event(pixels(e.motion.x, e.motion.y), b.pointer_down);
            break;
        case SDL_MOUSEWHEEL:
            if (inspector_mouse) break;  // the inspector scrolls
            input.wheel_event(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY
                                                                          : e.wheel.preciseY);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized();
            break;
        default:
            break;
    }
}

// ===== Frames ==================================================================

void Window::present() {
    if (!is_open()) return;
    Backend& b = *backend_;
    if (inspector_open_) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        b.inspector.draw(world_, frame_seconds_);
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    SDL_GL_SwapWindow(b.window);

    using Clock = Backend::Clock;
    const int rate = world_.system<platform::Application>().target_frame_rate;
    if (pacing_ && rate > 0) {
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
        b.next_tick += period;
        const auto now = Clock::now();
        if (b.next_tick < now - period) b.next_tick = now;  // far behind: do not rush to catch up
        std::this_thread::sleep_until(b.next_tick);
    }
    const auto now = Clock::now();
    frame_seconds_ = std::chrono::duration<float>(now - b.last_present).count();
    b.last_present = now;
}

bool Window::screenshot(const std::filesystem::path& file, std::string* error) {
    std::vector<uint8_t> rgba;
    glm::ivec2 size{0};
    Renderer* r = world_.find_system<Renderer>();
    if (!is_open() || !r || !r->read_pixels(rgba, size)) {
        if (error) *error = "no frame to save (the window is not open)";
        return false;
    }
    return write_png(file, size, rgba, error);
}

}  // namespace ff
