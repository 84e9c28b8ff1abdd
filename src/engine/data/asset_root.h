#pragma once
// Where the game's assets folder is. Found once: $FF_ROOT/assets when set,
// else ./assets, else the folder beside the executable's parent; tests and
// tools may point it elsewhere.

#include <filesystem>

namespace ff {

const std::filesystem::path& asset_root();
void set_asset_root(std::filesystem::path root);

}  // namespace ff
