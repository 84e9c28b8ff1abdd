#pragma once
// PNG files of RGBA8 pixels (screenshots, and reading them back in tests).

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace ff {

// Writes `rgba` (width * height * 4 bytes, top row first) as an 8-bit RGBA
// PNG. False with `error` set when the file cannot be written.
bool write_png(const std::filesystem::path& file, glm::ivec2 size, const std::vector<uint8_t>& rgba,
               std::string* error = nullptr);
// Reads a PNG as RGBA8, top row first. False with `error` set on failure.
bool read_png(const std::filesystem::path& file, glm::ivec2& size, std::vector<uint8_t>& rgba,
              std::string* error = nullptr);

}  // namespace ff
