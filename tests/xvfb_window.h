#pragma once
// Helpers of the window tests that run under xvfb-run: finding the game's X
// window and driving frames while real X events arrive.

#include "engine/app/window.h"
#include "engine/core/world.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace ff::test {

// Runs frames of `world` in `window` until `done` holds (true) or about five
// seconds pass (false).
inline bool frames_until(World& world, Window& window, const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (!window.poll()) return false;
        world.step(1.0f / 60.0f);
        if (done()) return true;
        window.present();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The X window id of the window named "Flagfront", from xdotool; `frame` runs
// one frame between attempts (the window gets mapped meanwhile). Empty when
// it never shows.
inline std::string flagfront_window_id(const std::function<void()>& frame) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        FILE* p =
            popen("timeout 5 xdotool search --onlyvisible --name '^Flagfront$' 2>/dev/null | tail -n 1", "r");
        char line[64] = {};
        if (p) {
            if (!fgets(line, sizeof line, p)) line[0] = 0;
            pclose(p);
        }
        std::string id(line);
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
        if (!id.empty()) return id;
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

}  // namespace ff::test
