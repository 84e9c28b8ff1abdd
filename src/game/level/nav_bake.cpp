/*
 * Gathers the distinct inputs that scene loads hand to the nav mesh builder, then bakes them to
 * files or checks existing files against them. collect_nav_inputs plays the scenes level by level
 * through load_at_level while a watcher records what gets built. Baking and checking both derive a
 * file's name from the input's hash, so they agree on which files belong in the folder. Collection
 * opens an in-memory preference store and closes it at the end, so a caller that needs preferences
 * afterwards must open them again.
 */
#include "game/level/nav_bake.h"

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/data/asset_root.h"
#include "engine/data/data_error.h"
#include "engine/data/scene_file.h"
#include "engine/input/input.h"
#include "engine/nav/nav_bake_file.h"
#include "engine/nav/nav_build_cache.h"
#include "engine/prefs/pref_store.h"
#include "game/level/gamemanager.h"
#include "game/level/progress_keys.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace game {

namespace {

namespace fs = std::filesystem;

// Loads scene `index` at `level` in a fresh world and runs its first frame;
// returns how many levels its gamemanager has content for (0 without one).
int load_at_level(const std::shared_ptr<ff::SceneList>& scenes, int index, int level) {
    // Progress must be in place before the load, since the scene chooses its content from the
    // stored level.
    ff::prefs().set_int(progress_keys::firsttime, 0);
    ff::prefs().set_int(progress_keys::level, level);
    ff::World w;
    w.system<ff::Input>();
    w.system<ff::AudioSystem>().use_silent(true);
    w.set_scene_source(scenes);
    w.load_scene_now(index);
    w.step(1.0f / 60.0f);
    // The count is taken while w is still alive, because the instance belongs to that world and
    // goes with it on return.
    const gamemanager* gm = gamemanager::instance.get();
    return gm ? static_cast<int>(gm->LevelsContenu.size()) : 0;
}

// "Main levels 0-8, Arena level 0" from {"Main level 0", ...}: the uses, for a message.
std::string uses_text(const std::vector<std::string>& uses) {
    std::vector<std::pair<std::string, std::vector<int>>> scenes;  // in the order first used
    for (const std::string& u : uses) {
        // The last " level " is the separator, so a scene name containing that text is still split
        // correctly. For "Main level 12" at is 4, the scene is "Main", and the number starts 7
        // characters later at 11.
        const size_t at = u.rfind(" level ");
        const std::string scene = u.substr(0, at);
        const int level = std::stoi(u.substr(at + 7));
        auto it = std::find_if(scenes.begin(), scenes.end(), [&](const auto& s) { return s.first == scene; });
        if (it == scenes.end()) it = scenes.insert(scenes.end(), {scene, {}});
        it->second.push_back(level);
    }
    std::string out;
    for (const auto& [scene, levels] : scenes) {
        // Comparing the ends with the count finds a gap only if the levels rise without repeats,
        // as collection adds them. Levels 0, 1, 2 give 2 - 0 + 1 = 3 and print as "0-2"; levels 0,
        // 2 give 3 against a count of 2 and print as "0, 2".
        const bool run = levels.back() - levels.front() + 1 == static_cast<int>(levels.size());
        std::string list;
        if (levels.size() > 1 && run) {
            list = std::to_string(levels.front()) + "-" + std::to_string(levels.back());
        } else {
            for (const int l : levels) list += (list.empty() ? "" : ", ") + std::to_string(l);
        }
        out += (out.empty() ? "" : "; ") + scene + (levels.size() > 1 ? " levels " : " level ") + list;
    }
    return out;
}

// A file that cannot be opened yields an empty vector, with no error of its own; the caller passes
// that on to the decoder.
std::vector<unsigned char> read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names a file relative to the folder holding the asset root, to keep messages short, and falls
// back to the full path when no relative one can be formed.
std::string shown(const fs::path& file) {
    std::error_code ec;
    const fs::path rel = fs::relative(file, ff::asset_root().parent_path(), ec);
    return ec || rel.empty() ? file.string() : rel.string();
}

// A missing or unreadable folder gives an empty set, because ec turns the failed open into an end
// iterator instead of an exception. A leftover ".navmesh.part" file has the extension ".part" and
// is not listed. The set's ordering keeps report lines sorted by path.
std::set<fs::path> baked_files_in(const fs::path& folder) {
    std::set<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".navmesh") files.insert(e.path());
    return files;
}

}  // namespace

std::vector<NavBakeInput> collect_nav_inputs(std::vector<std::string>& errors) {
    std::vector<NavBakeInput> found;
    std::string loading;  // the scene load under way, as `uses` names it
    // The watcher runs during the loads below and holds references to found and loading, so
    // loading must be set before each load.
    ff::set_nav_build_watcher([&](const ff::NavBuildInput& input, const ff::NavSettings& settings) {
        const std::uint64_t hash = ff::nav_build_hash(input, settings);
        auto it =
            std::find_if(found.begin(), found.end(), [&](const NavBakeInput& f) { return f.hash == hash; });
        // Inputs count as the same when their hashes match, and the hash covers the settings too:
        // one shape built with two settings gives two entries.
        if (it == found.end()) it = found.insert(found.end(), {hash, input, settings, {}});
        // One load may build the same input several times, but it is named only once among the
        // uses.
        if (std::find(it->uses.begin(), it->uses.end(), loading) == it->uses.end())
            it->uses.push_back(loading);
    });
    // Must come before the first load, which writes firsttime and level into the preferences.
    ff::open_prefs_in_memory();
    try {
        const auto scenes = std::make_shared<ff::SceneList>(ff::asset_root() / "scenes");
        for (int i = 0; i < scenes->count(); ++i) {
            // Every designed level, and the first beyond them (which plays with
            // a copy of the last one's content).
            int levels = 1;
            // The bound grows inside the loop. It starts at 1 so that level 0 runs; if that load
            // reports 9 designed levels the bound becomes 10, and levels 1 to 9 follow, 9 being
            // the one beyond.
            for (int level = 0; level < levels; ++level) {
                loading = scenes->name(i) + " level " + std::to_string(level);
                try {
                    const int designed = load_at_level(scenes, i, level);
                    if (designed > 0) levels = std::max(levels, designed + 1);
                } catch (const ff::DataError& e) {
                    // A failed load ends this scene's levels but not the collection: the next
                    // scene is still tried, and inputs found so far are kept.
                    errors.push_back(loading + ": " + e.what());
                    break;
                }
            }
        }
    } catch (const ff::DataError& e) {
        errors.push_back(e.what());
    }
    ff::close_prefs();
    // The watcher refers to locals of this function, so it has to be removed before they go out of
    // scope.
    ff::set_nav_build_watcher({});
    return found;
}

bool bake_nav_meshes(const fs::path& folder, std::vector<std::string>& report) {
    std::vector<std::string> errors;
    const std::vector<NavBakeInput> inputs = collect_nav_inputs(errors);
    for (const std::string& e : errors) report.push_back("cannot load " + e);
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::set<fs::path> wanted;
    // A scene that failed to load starts this as false, because its inputs are absent from the
    // list and its files would look unused in the cleanup below.
    bool ok = errors.empty();
    for (const NavBakeInput& in : inputs) {
        const fs::path file = folder / ff::nav_bake_file_name(in.hash);
        const ff::NavMeshData data = ff::build_nav_mesh_data(in.input, in.settings);
        if (data.tile.empty()) {
            report.push_back(uses_text(in.uses) + ": no nav mesh: " + data.error);
            ok = false;
            continue;
        }
        const std::vector<unsigned char> bytes = ff::encode_nav_bake(in.hash, data.tile);
        // The bytes go to a side file that is renamed when written, so a failed write leaves an
        // earlier bake under the final name untouched.
        const fs::path part = file.string() + ".part";
        {
            // The inner block closes the stream before the rename.
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                report.push_back(shown(file) + ": cannot be written");
                ok = false;
                continue;
            }
        }
        fs::rename(part, file, ec);
        if (ec) {
            report.push_back(shown(file) + ": cannot be written: " + ec.message());
            ok = false;
            continue;
        }
        wanted.insert(file);
        report.push_back(shown(file) + ": " + std::to_string(data.polygons) + " polygons, " +
                         std::to_string(bytes.size()) + " bytes, for " + uses_text(in.uses));
    }
    // Cleanup waits for a complete success: after any failure wanted may lack files that scenes
    // still need.
    if (ok)
        for (const fs::path& f : baked_files_in(folder))
            if (!wanted.count(f) && fs::remove(f, ec))
                report.push_back(shown(f) + ": removed (no scene uses it)");
    return ok;
}

std::vector<std::string> baked_nav_mesh_problems(const std::vector<NavBakeInput>& inputs,
                                                 const fs::path& folder) {
    std::vector<std::string> problems;
    const std::string fix =
        "; bake again with " + std::string(kBakeNavCommand) + " and commit assets/navmesh";
    std::set<fs::path> used;
    for (const NavBakeInput& in : inputs) {
        const fs::path file = folder / ff::nav_bake_file_name(in.hash);
        // Recorded before the checks, so a file that turns out unusable gets its own message and
        // is not also listed as used by no scene.
        used.insert(file);
        if (!fs::exists(file)) {
            problems.push_back(shown(file) + " is missing for " + uses_text(in.uses) + fix);
            continue;
        }
        const ff::NavBakeRead read = ff::decode_nav_bake(read_bytes(file), in.hash);
        if (read.tile.empty()) {
            problems.push_back(shown(file) + " (" + uses_text(in.uses) + ") is not usable: " + read.error +
                               fix);
            continue;
        }
        // The hash identifies the input, not the builder, so a changed builder shows only in this
        // comparison of the stored tile with a new build. It depends on equal input giving equal
        // bytes.
        if (read.tile != ff::build_nav_mesh_data(in.input, in.settings).tile)
            problems.push_back(shown(file) + " (" + uses_text(in.uses) +
                               ") differs from what a build makes now (the builder changed)" + fix);
    }
    for (const fs::path& f : baked_files_in(folder))
        if (!used.count(f)) problems.push_back(shown(f) + " is used by no scene" + fix);
    return problems;
}

}  // namespace game
