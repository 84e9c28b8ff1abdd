#pragma once
// The game's part of the command line:
//
//   --dev-keys   developer keys: A resets all progress, N skips a level

namespace ff {
struct Options;
}  // namespace ff

namespace game {

// Adds the game's options to the command line (idempotent).
void add_game_options();
// Applies them before the first scene loads.
void apply_game_options(const ff::Options& options);

}  // namespace game
