#pragma once
// The game's part of the command line:
//
//   --dev-keys         developer keys: A resets all progress, N skips a level
//   --autoplay         a bot plays through the stick and the on-screen buttons
//                      and reports each level end on standard output
//   --until-level N    the run ends once the stored level reaches N

namespace ff {
struct Options;
class World;
}  // namespace ff

namespace game {

// Adds the game's options to the command line (idempotent).
void add_game_options();
// Applies them before the first scene loads.
void apply_game_options(const ff::Options& options);
// Per frame, before it runs: the bot's input, when --autoplay is on.
void game_before_frame(ff::World& world);
// After each frame: true once the run's goal (--until-level) is reached.
bool game_run_finished(ff::World& world);

}  // namespace game
