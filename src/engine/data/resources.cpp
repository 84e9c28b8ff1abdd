/*
 * Finds JSON files under the assets folder's Resources directory and hands their paths on for
 * loading, as one cached template or as a sorted list of parsed documents.
 */
#include "engine/data/resources.h"

#include "engine/data/asset_root.h"
#include "engine/data/scene_file.h"

#include <algorithm>
#include <filesystem>

namespace ff::resources {

namespace fs = std::filesystem;

TemplateRef load_template(const std::string& path) {
    // The suffix is joined to the string first, so a dot in the name survives: "a.b" becomes
    // "a.b.json".
    const fs::path file = asset_root() / "Resources" / (path + ".json");
    if (!fs::exists(file))
        throw DataError("resource template '" + path + "': no file Resources/" + path + ".json");
    return load_template_at(file, path);  // always the Resources copy, even if templates/ has one
}

std::vector<fs::path> json_files_in(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error code form returns false for a missing folder instead of throwing.
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory iteration has no defined order, so sorting makes the list repeatable.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return files;
}

std::vector<std::pair<std::string, nlohmann::json>> load_folder(const std::string& folder) {
    std::vector<std::pair<std::string, nlohmann::json>> out;
    for (const fs::path& f : json_files_in(asset_root() / "Resources" / folder))
        out.emplace_back(f.stem().string(), read_json_file(f));
    return out;
}

}  // namespace ff::resources
