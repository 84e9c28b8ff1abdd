#pragma once
// The names under which the game keeps its progress in the preference store.
// Every reader and writer of progress names its key from here.

#include <array>
#include <string>
#include <string_view>

namespace game::progress_keys {

inline constexpr std::string_view count = "count";
inline constexpr std::string_view coin = "coin";
inline constexpr std::string_view level = "level";        // current level from 0
inline constexpr std::string_view solidlvl = "solidlvl";  // soldier upgrades bought
inline constexpr std::string_view flaglvl = "flaglvl";    // flags ever taken, over all levels
inline constexpr std::string_view playerCounter = "playerCounter";
inline constexpr std::string_view firsttime = "firsttime";
inline constexpr std::string_view pourcentage = "pourcentage";
inline constexpr std::string_view activSkin = "activSkin";  // the skin worn
inline constexpr std::string_view menu = "menu";
inline constexpr std::string_view Level = "Level";  // the stored scene index LevelToLoad loads
// "skin0" .. "skin8": whether each skin is owned.
inline constexpr std::array<std::string_view, 9> skins{"skin0", "skin1", "skin2", "skin3", "skin4",
                                                       "skin5", "skin6", "skin7", "skin8"};
inline std::string skin(int n) { return "skin" + std::to_string(n); }

}  // namespace game::progress_keys
