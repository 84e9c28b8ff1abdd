#pragma once
// Resources: files under assets/Resources/, named by path without extension.
//
//   TemplateRef bridge = resources::load_template("KVXAdBridge");   // Resources/KVXAdBridge.json
//   for (auto& [name, doc] : resources::load_folder("Ad/Req/OPPO")) ...  // *.json, file-name order
//
// Both throw DataError naming the file on a missing or unreadable file; a
// missing folder is an empty list.

#include "engine/core/template.h"
#include "engine/data/data_error.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace ff::resources {

// The template stored at Resources/<path>.json (cached).
TemplateRef load_template(const std::string& path);

// Every JSON data asset directly under Resources/<folder>, sorted by file
// name: (file name without extension, parsed document). A file that does not
// parse throws DataError naming it.
std::vector<std::pair<std::string, nlohmann::json>> load_folder(const std::string& folder);

// The JSON files directly in `dir`, sorted by file name; none when `dir` is
// not a folder. (load_folder reads these under Resources/; tools that read a
// copy of the data from elsewhere use it directly.)
std::vector<std::filesystem::path> json_files_in(const std::filesystem::path& dir);

}  // namespace ff::resources
