#pragma once
// The program around the World: set-up from the command line, the frame loop
// (headless at a fixed step, or in a window), and the exit work (--dump).

#include "engine/app/command_line.h"
#include "engine/core/world.h"

#include <functional>

namespace ff {

// What the program adds to the engine.
struct AppHooks {
    // Registers the program's component types (after the engine's own).
    std::function<void()> register_types;
    // Called once the world exists and before the first scene loads.
    std::function<void(World&, const Options&)> before_first_scene;
    // Called once per frame before World::step (e.g. a bot that drives input).
    std::function<void(World&)> before_frame;
    // Called after each frame; true ends the run (e.g. a goal the game reached).
    std::function<bool(World&)> finished;
};

// Runs the game as the options say. Returns the process exit code: 0 on a
// normal end, 2 for an unloadable scene or a failed set-up (one line on stderr).
int run_game(const Options& options, const AppHooks& hooks);

// Registers every engine component type (idempotent).
void register_engine_types();

}  // namespace ff
