#pragma once
// Scenario runs: the real main scene, headless, through the game's runner,
// with an input script and a fresh preference store in a temporary folder.
// `each_frame` sees the live world before every frame.

#include "ads/service/ads_types.h"
#include "engine/app/runner.h"
#include "engine/core/world.h"
#include "engine/data/scene_file.h"
#include "game/game_types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fftest {

namespace fs = std::filesystem;

class Scenario {
public:
    Scenario() {
        dir = fs::temp_directory_path() / ("ff-scenario-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        options.headless = true;
        options.seed = 7;
        options.prefs = (dir / "prefs.db").string();
    }
    ~Scenario() { fs::remove_all(dir); }

    // Writes the input script the run plays.
    void script(const std::string& text) {
        const fs::path file = dir / "input.txt";
        std::ofstream(file) << text;
        options.input = file.string();
    }

    // Runs for `seconds` of run time; returns the exit code. The game time
    // of every scene load, the first one included, goes to `load_times`.
    int run(double seconds) {
        options.seconds = seconds;
        ff::AppHooks hooks;
        hooks.register_types = [] {  // as the program does
            ads::register_ads_types();
            game::register_game_types();
        };
        hooks.before_first_scene = [this](ff::World& w, const ff::Options&) {
            ff::GameObject& listener = w.create("scenario listener");
            w.dont_destroy_on_load(listener);
            w.on_scene_loaded(ff::Ref<ff::Object>(listener),
                              [this, &w](const std::string&, int) { load_times.push_back(w.time.time()); });
        };
        hooks.before_frame = [this](ff::World& w) {
            if (each_frame) each_frame(w);
        };
        return ff::run_game(options, hooks);
    }

    ff::Options options;
    fs::path dir;
    std::function<void(ff::World&)> each_frame;
    std::vector<double> load_times;  // game time of each scene load, the first at 0
};

// The object at `path` ("Canvas/LevelText") in a dump, or null.
inline const nlohmann::json* dumped(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json* list = &dump["objects"];
    const nlohmann::json* found = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        found = nullptr;
        for (const auto& o : *list)
            if (o.value("name", "") == name) {
                found = &o;
                break;
            }
        if (!found || slash == std::string::npos) break;
        if (!found->contains("children")) return nullptr;
        list = &(*found)["children"];
        start = slash + 1;
    }
    return found;
}

inline const nlohmann::json* component(const nlohmann::json& object, const std::string& type) {
    for (const auto& c : object["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

}  // namespace fftest
