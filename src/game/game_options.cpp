/*
 * Registers the game's options, turns the parsed ones into a developer-key flag, an optional bot
 * and an optional target level, then serves the frame loop from that state. add_game_options comes
 * before parsing and apply_game_options after it; the two per-frame functions read what apply
 * stored.
 */
#include "game/game_options.h"

#include "engine/app/command_line.h"
#include "engine/prefs/pref_store.h"
#include "game/bot/autoplay.h"
#include "game/level/gamemanager.h"
#include "game/level/progress_keys.h"

#include <memory>
#include <optional>
#include <string>

namespace game {

namespace {

std::unique_ptr<Autoplay> bot;
std::optional<int> until_level;

std::string check_level(const std::string& v) {
    try {
        // stol accepts a numeric prefix, so "12x" converts to 12 with `used` 2 against a size of 3
        // and is refused.
        size_t used = 0;
        const long n = std::stol(v, &used);
        if (used == v.size() && n >= 0 && n <= 1000000) return "";
    } catch (const std::exception&) {}
    return "expected a level number from 0, got '" + v + "'";
}

}  // namespace

void add_game_options() {
    // The static's initialiser runs on the first call only, which keeps a second call from adding
    // duplicates.
    static const bool once = [] {
        ff::add_option({"--dev-keys", "", "developer keys: A resets all progress, N skips a level", "", {}});
        ff::add_option(
            {"--autoplay", "", "a bot plays the game through the stick and the on-screen buttons", "", {}});
        ff::add_option({"--until-level", "N", "end the run once the stored level reaches N", "a level number",
                        check_level});
        return true;
    }();
    (void)once;
}

void apply_game_options(const ff::Options& options) {
    gamemanager::developer_keys_forced = options.has("--dev-keys");
    bot = options.has("--autoplay") ? std::make_unique<Autoplay>() : nullptr;
    until_level.reset();
    // check_level's limit of 1000000 keeps an accepted value within int.
    if (const std::string* n = options.extra_value("--until-level")) until_level = std::stoi(*n);
}

void game_before_frame(ff::World& world) {
    if (bot) bot->frame(world);
}

bool game_run_finished(ff::World& world) {
    if (bot) bot->observe(world);
    return until_level && ff::prefs().get_int(progress_keys::level) >= *until_level;
}

}  // namespace game
