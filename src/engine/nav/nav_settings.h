#pragma once
// How the nav mesh is built and how large the crowd starts: the data file
// assets/settings/navigation.json (every key optional; an unknown key or a
// value of the wrong type is an error naming the file and the key).
//
// Distances are metres, angles degrees. "Cells" are the voxels the ground is
// sampled into: `cell_size` across, `cell_height` up.

#include <filesystem>
#include <string>

namespace ff {

template <class T> class FieldList;

struct NavSettings {
    // --- The agent the mesh is made for ------------------------------------
    float agent_radius = 0.5f;      // the mesh keeps this far from edges and obstacles
    float agent_height = 2.0f;      // clearance needed under anything overhead
    float agent_max_climb = 0.4f;   // highest step walked up or down
    float agent_max_slope = 45.0f;  // steepest walkable ground, degrees

    // --- Sampling -------------------------------------------------------------
    float cell_size = 0.2f;    // metres per cell across (smaller: finer, slower build)
    float cell_height = 0.1f;  // metres per cell upwards

    // --- Polygons -------------------------------------------------------------
    float region_min_size = 8.0f;          // cells (side of a square): smaller islands are dropped
    float region_merge_size = 20.0f;       // cells (side of a square): smaller regions merge
    float edge_max_length = 12.0f;         // metres; longest polygon edge along a border
    float edge_max_error = 1.3f;           // cells; how far a simplified border may stray
    int verts_per_poly = 6;                // 3..6
    float detail_sample_distance = 6.0f;   // cells; < 0.9 keeps only polygon corners
    float detail_sample_max_error = 1.0f;  // cells of height

    // --- Crowd ----------------------------------------------------------------
    int crowd_capacity = 32;  // agents the crowd holds at first; it doubles when full

    bool operator==(const NavSettings&) const = default;
    static void fields(FieldList<NavSettings>& f);
};

// The settings in `file`; defaults where a key is absent. Throws DataError
// "<file>: <key>: expected ..." for a bad file, or "<file>: cannot be read".
NavSettings load_nav_settings(const std::filesystem::path& file);

// The game's settings file: <asset root>/settings/navigation.json.
std::filesystem::path nav_settings_file();

}  // namespace ff
