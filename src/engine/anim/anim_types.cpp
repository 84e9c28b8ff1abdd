/*
 * Connects animation to the engine's registries: both asset loaders read a JSON file below the
 * asset root and pass the parsed document to the type's from_json.
 */
#include "engine/anim/anim_types.h"

#include "engine/anim/animator.h"
#include "engine/data/asset_root.h"
#include "engine/data/json_text.h"
#include "engine/data/reflection.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace ff {

namespace {
// Throws std::runtime_error naming the file when it cannot be opened or parsed.
json read_asset_json(const std::string& path) {
    std::filesystem::path file = asset_root() / path;
    // The suffix is appended, not substituted, so "anim/soldier.v2" becomes
    // "anim/soldier.v2.json", while a path already ending in ".json" stays as it is.
    if (file.extension() != ".json") file += ".json";
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    std::optional<json> doc = parse_json(text.str(), why);
    if (!doc) throw std::runtime_error(file.string() + " is " + why);
    return std::move(*doc);
}
}  // namespace

void register_anim_types() {
    register_component<Animator>("Animator");
    assets::register_loader<AnimatorController>("animator controller", [](const std::string& path) {
        return AnimatorController::from_json(read_asset_json(path));
    });
    assets::register_loader<AnimationClip>("animation clip", [](const std::string& path) {
        return AnimationClip::from_json(read_asset_json(path));
    });
}

}  // namespace ff
