#include "game/game_options.h"

#include "engine/app/command_line.h"
#include "game/level/gamemanager.h"

namespace game {

void add_game_options() {
    ff::add_option({"--dev-keys", "", "developer keys: A resets all progress, N skips a level", "", {}});
}

void apply_game_options(const ff::Options& options) {
    gamemanager::developer_keys_forced = options.has("--dev-keys");
}

}  // namespace game
