#pragma once
// The project's physics settings: layer names, the layer-collision matrix and
// gravity, from the data file assets/settings/physics.json (format in
// docs/physics.md):
//
//   {
//     "layers": {"Default": 0, "Player": 8, "Coin": 9},
//     "ignore_collisions": [["Coin", "Coin"]],
//     "gravity": [0, -9.81, 0]
//   }
//
// Every key is optional. Layers not named in the file have no name; every pair
// of layers collides unless listed under "ignore_collisions". The file is read
// once per run (physics_settings()); a PhysicsWorld copies the settings when it
// is made and may change its copy's matrix at run time.

#include <array>
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <string_view>

namespace ff {

constexpr int kLayerCount = 32;

struct PhysicsSettings {
    PhysicsSettings();  // layer 0 named "Default", every pair colliding, gravity -9.81 m/s² on y

    std::array<std::string, kLayerCount> layer_names;  // "" for an unnamed layer
    // Bit b of collision_masks[a]: layers a and b collide (kept symmetric).
    std::array<uint32_t, kLayerCount> collision_masks{};
    glm::vec3 gravity{0, -9.81f, 0};  // m/s², for bodies with use_gravity

    int layer(std::string_view name) const;  // -1 when no layer has this name
    bool collide(int a, int b) const;        // false for a layer outside 0..31
    void set_collide(int a, int b, bool on);
};

// Reads settings from JSON text. `file` names the document in messages:
// DataError "<file>: field <key>: expected ..." (e.g. "field layers.Player:
// expected an integer 0..31, got 40").
PhysicsSettings parse_physics_settings(std::string_view text, const std::string& file);
// Reads a settings file; DataError when it cannot be read or is bad.
PhysicsSettings load_physics_settings(const std::filesystem::path& file);
// <asset root>/settings/physics.json
std::filesystem::path physics_settings_file();

// The project settings, loaded on first use. A missing file gives the defaults
// (with one warning); a bad file throws DataError every time it is asked for,
// so the app should call this once at start-up to report it.
const PhysicsSettings& physics_settings();
// Replaces the project settings for the rest of the run (tests, tools).
void set_physics_settings(const PhysicsSettings& settings);

}  // namespace ff
