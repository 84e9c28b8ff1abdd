// The first level played whole by the bot, seeded, with the navigation's
// parking of standing units on and off: every unit is at the same place with
// the same velocity, to the bit, after every frame.

#include "ads/service/ads_types.h"
#include "engine/app/runner.h"
#include "engine/audio/audio_system.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/asset_root.h"
#include "engine/data/scene_file.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/prefs/pref_store.h"
#include "game/bot/autoplay.h"
#include "game/game_types.h"
#include "game/level/progress_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace ff;
using namespace game;

namespace {

struct Played {
    // Each hash starts afresh, so an entry depends on its own frame alone and the first unequal
    // index is the first frame that differs.
    std::vector<uint64_t> frames;  // per frame: a hash of every unit's place and velocity
    int most_parked = 0;
};

// FNV-1a over the raw bytes of the floats, so a change in the last bit shows, and even 0.0 and
// -0.0 hash differently.
uint64_t mix(uint64_t h, glm::vec3 v) {
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

Played play_level_zero(bool parking) {
    open_prefs_in_memory();
    prefs().set_int(progress_keys::firsttime, 0);
    prefs().set_int(progress_keys::level, 0);
    // Seeded before the scene loads, so that random draws made during loading repeat in both runs
    // too.
    ff::random().set_seed(7);
    World w;
    w.system<Input>();
    w.system<AudioSystem>().use_silent(true);
    w.system<NavMeshWorld>().parking = parking;
    w.set_scene_source(std::make_shared<SceneList>(asset_root() / "scenes"));
    Autoplay bot;
    bot.report = [](const std::string&) {};
    w.load_scene_now(0);
    Played p;
    // At 1/60 s a frame, 3600 frames cap the run at 60 simulated seconds if the bot never wins.
    for (int frame = 0; frame < 3600 && bot.levels_won() == 0; ++frame) {
        bot.frame(w);
        w.step(1.0f / 60.0f);
        bot.observe(w);
        uint64_t h = 1469598103934665603ull;
        // The hash depends on the order the units come in, so both runs must list them alike.
        for (const NavMeshAgent* a : w.find_objects_of_type<NavMeshAgent>())
            h = mix(mix(h, a->transform().position()), a->velocity());
        p.frames.push_back(h);
        p.most_parked = std::max(p.most_parked, w.system<NavMeshWorld>().parked_count());
    }
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(bot.levels_won(), 1);
    close_prefs();
    return p;
}

}  // namespace

TEST(ParkingInALevel, EveryUnitMovesAsWithoutParking) {
    register_engine_types();
    ads::register_ads_types();
    register_game_types();
    install_object_copier();
    const Played with = play_level_zero(true);
    const Played without = play_level_zero(false);
    // Without units actually parked in the first run, equal frames would prove nothing about
    // parking.
    EXPECT_GE(with.most_parked, 3);
    EXPECT_EQ(without.most_parked, 0);
    ASSERT_EQ(with.frames.size(), without.frames.size());
    for (size_t i = 0; i < with.frames.size(); ++i)
        ASSERT_EQ(with.frames[i], without.frames[i]) << "frame " << i;
}
