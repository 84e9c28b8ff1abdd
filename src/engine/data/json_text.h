#pragma once
// Reading JSON that comes from outside the program (data files, SDK messages):
// arrays and objects may nest only so deep, so that no reader, printer or
// error message of ours recurses without bound on a hostile file.

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ff {

// Deepest nesting of arrays and objects we accept; our own files use a dozen.
constexpr int kMaxJsonDepth = 256;

// The parsed value, or nullopt with `why` set to a one-line reason:
// "not valid JSON (...)" or "nested deeper than 256 levels (line 3)".
std::optional<nlohmann::json> parse_json(std::string_view text, std::string& why);

// Reads and parses a JSON file; DataError names the file on failure.
nlohmann::json read_json_file(const std::filesystem::path& path);
// The whole file as it is on disk; DataError "<path>: cannot be opened".
std::string read_text_file(const std::filesystem::path& path);

// What tells one version of a file from another: its size, modification and
// change times and identity on disk. nullopt when the file cannot be looked at.
using FileStamp = std::array<long long, 6>;
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

// A short quotation of a value for an error message: at most `max` bytes of
// its JSON text, "..." marking a cut. Never prints more than it shows.
std::string json_excerpt(const nlohmann::json& value, std::size_t max = 40);

}  // namespace ff
