// The main scene run headless: what it shows at the start, the commander
// walking where an input script steers it, the death and its reload, and
// the level controls clicked through the real canvas.

#include "scenario.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/data/reflection.h"
#include "engine/physics/layer_mask.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/text.h"
#include "game/combat/healthctr.h"
#include "game/level/gamemanager.h"
#include "game/level/sound_manager.h"
#include "game/level/ui_manager.h"
#include "game/player/player_controller.h"

#include <cstdlib>

using namespace fftest;
using namespace ff;
using namespace game;
using namespace ads;

namespace {
std::string label(World& w, const char* path) {
    GameObject* go = w.find(path);
    return go && go->get_component<Text>() ? go->get_component<Text>()->text : "<none>";
}
}  // namespace

// Hello world: the scene loads without a warning, and its first frames show
// level 1 with the tutorial's first hint, the fight button hidden, and the
// first level's content.
TEST(MainScene, StartsAtLevelOneWithEverythingInPlace) {
    Scenario s;
    bool checked = false;
    s.each_frame = [&](World& w) {
        if (w.time.frame_count() != 3) return;
        checked = true;
        EXPECT_EQ(label(w, "Canvas/LevelText"), "关卡 1");
        EXPECT_EQ(label(w, "Canvas/FlagPanel/FlagText"), "0");
        EXPECT_EQ(w.find("Canvas/FightButton"), nullptr);  // hidden until the fight zone
        EXPECT_NE(w.find("Canvas/sahm1"), nullptr);
        GameObject* commander = w.find_with_tag("Player");
        ASSERT_NE(commander, nullptr);
        EXPECT_NE(commander->transform().find("grisbug"), nullptr);
        EXPECT_NE(commander->transform().find("goldbug"), nullptr);
        EXPECT_EQ(commander->get_component<healthctr>()->health, 300);
        // The health bar comes up near enemy soldiers and enemy tanks alike.
        const LayerMask enemies = LayerMask::from_names({"Enemy", "EnemyTank"});
        EXPECT_EQ(commander->get_component<PlayerController>()->lr.bits & enemies.bits, enemies.bits);
        ASSERT_TRUE(gamemanager::instance);
        ASSERT_GE(gamemanager::instance->LevelsContenu.size(), 8u);
        EXPECT_TRUE(gamemanager::instance->LevelsContenu[0]->active_self());
        EXPECT_FALSE(gamemanager::instance->LevelsContenu[1]->active_self());
        // Every effect the game plays has its clip.
        for (const char* name :
             {"tag", "tagto", "charge", "alarm", "hurt", "lose", "flag", "win", "wingame", "tent", "solid"}) {
            bool found = false;
            for (const Sounds& e : SoundManager::instance->sounds)
                if (e.name == name) found = e.clip && e.clip->length() > 0.02f;
            EXPECT_TRUE(found) << name;
        }
        const AudioSource* music = w.find("Music")->get_component<AudioSource>();
        EXPECT_TRUE(music->is_playing());
        EXPECT_TRUE(music->loop);
    };
    log::Memory log;
    EXPECT_EQ(s.run(0.2), 0);
    EXPECT_TRUE(checked);
    for (size_t i = 0; i < log.lines.size(); ++i) EXPECT_EQ(log.levels[i], log::Level::Info) << log.lines[i];
}

// Each designed level plays with its own content alone; a level beyond the
// designed ones shows no designed content and plays with the kept copy of
// the last one. Every coin and build site on the field is part of the content
// shown.
TEST(MainScene, ALevelShowsItsOwnContentAndLaterLevelsTheKeptOne) {
    struct Case {
        int level, sites, coins;  // sites: tent, depot and soldier-level sites
    };
    for (const Case& c :
         {Case{0, 3, 45}, Case{3, 3, 81}, Case{7, 5, 195}, Case{8, 5, 195}, Case{30, 5, 195}}) {
        const int level = c.level;
        Scenario s;
        {
            PrefStore store(s.options.prefs);
            store.set_int("firsttime", 0);
            store.set_int("level", level);
        }
        bool checked = false;
        s.each_frame = [&](World& w) {
            if (w.time.frame_count() != 4) return;
            checked = true;
            ASSERT_TRUE(gamemanager::instance);
            const auto& designed = gamemanager::instance->LevelsContenu;
            ASSERT_EQ(designed.size(), 8u);
            for (size_t i = 0; i < designed.size(); ++i)
                EXPECT_EQ(designed[i]->active_self(), static_cast<int>(i) == level) << "content " << i;
            Transform* kept_at = designed[0]->transform().parent()->find("Beyond");
            ASSERT_NE(kept_at, nullptr);
            GameObject* kept = &kept_at->game_object();
            EXPECT_EQ(kept->active_self(), level >= 8);
            const Transform& shown =
                level < 8 ? designed[static_cast<size_t>(level)]->transform() : kept->transform();
            int sites = 0, coins = 0;
            for (GameObject* go : w.objects()) {
                if (!go->active_in_hierarchy()) continue;
                const std::string tag = go->tag();
                const bool site = tag == "instantbox" || tag == "solidlvl";
                const bool coin = tag == "griscoin" || tag == "goldcoin";
                if (!site && !coin) continue;
                EXPECT_TRUE(go->transform().is_child_of(shown)) << go->path();
                (site ? sites : coins) += 1;
            }
            EXPECT_EQ(sites, c.sites) << "level " << level;
            EXPECT_EQ(coins, c.coins) << "level " << level;
        };
        EXPECT_EQ(s.run(0.1), 0);
        EXPECT_TRUE(checked) << "level " << level;
    }
}

TEST(MainScene, TheCommanderWalksWhereTheScriptSteersAndTheCameraFollows) {
    Scenario s;
    s.script("0.50 stick 0 1\n"  // 2 s forward at 6 m/s
             "2.50 stick 1 0\n"  // 1 s to the right
             "3.50 stick 0 0\n");
    glm::vec3 commander{0}, camera{0}, facing{0};
    s.each_frame = [&](World& w) {
        if (GameObject* c = w.find_with_tag("Player")) {
            commander = c->transform().position();
            facing = c->transform().forward();
        }
        camera = w.find("Main Camera")->transform().position();
    };
    EXPECT_EQ(s.run(6.0), 0);
    EXPECT_NEAR(commander.x, 6.0f, 0.25f);
    EXPECT_NEAR(commander.z, -44.0f + 12.0f, 0.25f);
    EXPECT_NEAR(facing.x, 1.0f, 1e-3f);
    // 2.5 s after the commander stopped the camera is back at its offset.
    EXPECT_NEAR(camera.x, commander.x, 0.05f);
    EXPECT_NEAR(camera.y, 15.0f, 1e-3f);
    EXPECT_NEAR(camera.z, commander.z - 12.0f, 0.05f);
}

TEST(MainScene, DeathIsReportedOnceAndTheSameLevelReloadsFourSecondsLater) {
    Scenario s;
    double died_at = -1;
    int nat1_with_commander_alive = 0;
    int nat1 = 0;
    World* world = nullptr;
    s.each_frame = [&](World& w) {
        world = &w;
        if (died_at < 0 && w.time.time() >= 1.0) {
            w.find_with_tag("Player")->get_component<healthctr>()->health = 0;
            died_at = w.time.time();
        }
    };
    // "nat1" is asked for before the loss handling removes the commander.
    log::Memory memory;
    auto previous = log::set_sink([&](log::Level, std::string_view line) {
        if (line.find("广告调用 : → nat1") == std::string_view::npos) return;
        ++nat1;
        GameObject* c = world ? world->find_with_tag("Player") : nullptr;
        nat1_with_commander_alive += c && !c->destroy_requested();
    });
    EXPECT_EQ(s.run(6.5), 0);
    log::set_sink(previous);
    EXPECT_EQ(nat1, 1);
    EXPECT_EQ(nat1_with_commander_alive, 1);
    ASSERT_EQ(s.load_times.size(), 2u);
    // The death shows in the frame after the health change; the reload 4 s on.
    EXPECT_NEAR(s.load_times[1] - died_at, 4.0, 2.5 / 60);
    EXPECT_EQ(prefs().get_int("level", -1), 0);
}

TEST(MainScene, RetryAndNextLevelThroughTheCanvas) {
    Scenario s;
    s.script("0.50 click NextButton\n"
             "1.00 click RetryButton\n");
    std::string caption_after;
    bool hints_after = true;
    s.each_frame = [&](World& w) {
        if (w.time.unscaled_time() > 1.5) {
            caption_after = label(w, "Canvas/LevelText");
            hints_after = w.find("Canvas/sahm1") != nullptr;
        }
    };
    EXPECT_EQ(s.run(2.0), 0);
    EXPECT_EQ(s.load_times.size(), 3u);  // start, next level, retry
    EXPECT_EQ(prefs().get_int("level"), 1);
    EXPECT_EQ(caption_after, "关卡 2");
    EXPECT_FALSE(hints_after);
}

TEST(MainScene, FightButtonMutesTheMusicUntilTheFightEnds) {
    Scenario s;
    s.script("1.00 click FightButton\n"
             "1.50 click FightButton\n");
    int nat1 = 0;
    bool muted_in_fight = false, heard_after = false;
    float music_at_end = 0;
    s.each_frame = [&](World& w) {
        const double t = w.time.unscaled_time();
        if (t > 0.5 && t < 0.52) UiManager::instance->buttonfight->set_active(true);  // in the fight zone
        AudioSource& music = *w.find("Music")->get_component<AudioSource>();
        if (t > 2.0 && t < 3.0) muted_in_fight = muted_in_fight || music.mute;
        if (t > 3.0 && t < 3.02) UiManager::instance->fight = false;  // the tents end it
        if (t > 3.2) {
            heard_after = !music.mute;
            music_at_end = music.time();
        }
    };
    auto previous = log::set_sink([&](log::Level, std::string_view line) {
        nat1 += line.find("广告调用 : → nat1") != std::string_view::npos;
    });
    EXPECT_EQ(s.run(3.5), 0);
    log::set_sink(previous);
    EXPECT_EQ(nat1, 2);
    EXPECT_TRUE(muted_in_fight);
    EXPECT_TRUE(heard_after);
    EXPECT_NEAR(music_at_end, 3.5f, 0.1f);  // the track ran on while muted
}
#ifdef FLAGFRONT_EXE
// The program itself: `flagfront --headless --seconds 6 --input <script>
// --dump <file>` writes the commander where the script drove it.
TEST(MainScene, TheProgramDumpsTheCommanderWhereTheScriptDroveIt) {
    Scenario s;
    s.script("0.50 stick -1 0\n1.50 stick 0 0\n");
    const fs::path dump = s.dir / "dump.json";
    const std::string cmd = std::string(FLAGFRONT_EXE) + " --headless --seconds 6 --seed 7 --prefs '" +
                            s.options.prefs + "' --input '" + s.options.input + "' --dump '" + dump.string() +
                            "' > '" + (s.dir / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(s.dir / "out.txt").rdbuf();
    const nlohmann::json doc = read_json_file(dump);
    const nlohmann::json* commander = dumped(doc, "Commander");
    ASSERT_NE(commander, nullptr);
    EXPECT_EQ(commander->value("tag", ""), "Player");
    const auto& p = (*commander)["position"];
    EXPECT_NEAR(p[0].get<float>(), -6.0f, 0.25f);
    EXPECT_NEAR(p[2].get<float>(), -44.0f, 1e-3f);
    const nlohmann::json* caption = dumped(doc, "Canvas/LevelText");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ((*component(*caption, "Text"))["text"], "关卡 1");
}

// Walking left with A must never wipe progress: the developer keys answer
// only in a run started with --dev-keys.
TEST(MainScene, DeveloperKeysAnswerOnlyWithTheirSwitch) {
    for (const bool on : {false, true}) {
        Scenario s;
        s.script("0.50 key n\n");
        const std::string cmd = std::string(FLAGFRONT_EXE) + " --headless --seconds 2 --prefs '" +
                                s.options.prefs + "' --input '" + s.options.input + "'" +
                                (on ? " --dev-keys" : "") + " > '" + (s.dir / "out.txt").string() + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(s.dir / "out.txt").rdbuf();
        PrefStore store(s.options.prefs);
        EXPECT_EQ(store.get_int("level"), on ? 1 : 0) << (on ? "with" : "without") << " --dev-keys";
    }
}
#endif

// A dump of the running main scene is a scene file again: it loads with the
// commander where it was and the labels as they read.
TEST(MainScene, ADumpOfTheRunningSceneLoadsAgain) {
    Scenario s;
    s.script("0.20 stick 0 1\n0.70 stick 0 0\n");
    s.options.dump = (s.dir / "dump.json").string();
    ASSERT_EQ(s.run(1.0), 0);
    const nlohmann::json doc = read_json_file(s.options.dump);
    World w;
    w.begin_batch();
    std::vector<GameObject*> roots;
    ASSERT_NO_THROW(roots = load_objects(w, doc, "dump"));
    w.end_batch();
    GameObject* commander = w.find_with_tag("Player");
    ASSERT_NE(commander, nullptr);
    EXPECT_GT(commander->transform().position().z, -44.0f + 2.0f);
    EXPECT_EQ(label(w, "Canvas/LevelText"), "关卡 1");
}
