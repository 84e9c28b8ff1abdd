#pragma once
// The game's part of start-up: registers every game behaviour type with the
// data module, so scene files can name them. Call after the engine's types.

namespace game {
void register_game_types();
}  // namespace game
