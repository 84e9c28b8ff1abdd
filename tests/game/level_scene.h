#pragma once
// A level scene built in code for the game's unit tests: the progress store
// with `contents` hidden content objects, the sound player, the ad manager
// (channel NONE, logging on), the level controller with its labels, hints,
// panels and reward point, the commander with its death effect, and the
// music player with two tracks. `loads` counts the scene loads.

#include "ads/service/ads_types.h"
#include "ads/service/vanto_ad_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/text.h"
#include "game/combat/healthctr.h"
#include "game/level/gamemanager.h"
#include "game/level/mscctr.h"
#include "game/level/sound_manager.h"
#include "game/level/ui_manager.h"

#include <functional>
#include <memory>
#include <string>

namespace fftest {

using namespace ff;
using namespace game;
using namespace ads;

inline constexpr float kStep = 1.0f / 60.0f;

// A template that makes one empty object of a name.
class NamedTemplate : public Template {
public:
    explicit NamedTemplate(std::string name) : name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    GameObject& create(World& world, Transform* parent) const override { return world.create(name_, parent); }

private:
    std::string name_;
};

inline Sounds sound(std::string name, float seconds = 2.0f) {
    Sounds s;
    s.name = std::move(name);
    s.clip = AudioClip::silence(seconds);
    return s;
}

class LevelScene : public SceneSource {
public:
    explicit LevelScene(int contents = 5) : contents_(contents) {}
    int count() const override { return 1; }
    std::string name(int) const override { return "Main"; }

    void load(World& w, int) override {
        register_ads_types();  // the ad manager makes its SDK bridge from a template
        ++loads;
        auto& sm = w.create("SoundManager").add_component<SoundManager>();
        sm.sounds = {sound("charge"), sound("alarm"), sound("hurt"), sound("lose"), sound("tag")};

        auto& ads = w.create("VantoAdManager").add_component<VantoAdManager>();
        ads.channel = Channel::NONE;
        ads.isLog = true;

        auto& gm = w.create("gamemanager").add_component<gamemanager>();
        for (int i = 0; i < contents_; ++i) {
            GameObject& c = w.create("Level" + std::to_string(i));
            c.set_active(false);
            gm.LevelsContenu.push_back(c);
        }

        GameObject& commander = w.create("Commander");
        commander.set_tag("Player");
        commander.add_component<healthctr>().health = 300;
        GameObject& effect = w.create("DeathEffect", &commander.transform());
        effect.set_active(false);
        if (add_to_commander) add_to_commander(w, commander);

        GameObject& canvas = w.create("Canvas");
        auto& ui = w.create("UiManager").add_component<UiManager>();
        ui.LevelText = w.create("LevelText", &canvas.transform()).add_component<Text>();
        ui.flaglvl = w.create("FlagText", &canvas.transform()).add_component<Text>();
        ui.sahm1 = w.create("sahm1", &canvas.transform());
        for (Ref<GameObject>* hint : {&ui.sahm2, &ui.sahm3, &ui.sahm4}) {
            GameObject& h = w.create("hint", &canvas.transform());
            h.set_active(false);
            *hint = h;
        }
        GameObject& yinsi = w.create("YinsiPanel", &canvas.transform());
        GameObject& shiling = w.create("ShilingPanel", &canvas.transform());
        yinsi.set_active(false);
        shiling.set_active(false);
        ui.yinsiPanel = yinsi;
        ui.shilingPanel = shiling;
        GameObject& pla = w.create("Pla");
        pla.transform().set_position({1, 0, 2});
        ui.Pla = pla;
        ui.AdJ = std::make_shared<NamedTemplate>("RewardJ");
        ui.AdY = std::make_shared<NamedTemplate>("RewardY");
        ui.plr = commander;
        ui.effectlose = effect;

        GameObject& music = w.create("Music");
        auto& src = music.add_component<AudioSource>();
        src.loop = true;
        src.play_on_awake = false;
        music.add_component<mscctr>().a = {AudioClip::silence(30.0f), AudioClip::silence(40.0f)};
        if (add_to_level) add_to_level(w, ui);
    }

    int loads = 0;
    // Adds components to the commander (movement tests).
    std::function<void(World&, GameObject&)> add_to_commander;
    // Adds the rest of a level (base, fronts, flags) once the controller exists.
    std::function<void(World&, UiManager&)> add_to_level;

private:
    int contents_;
};

// A world that runs LevelScene over a fresh in-memory store.
class LevelWorld {
public:
    explicit LevelWorld(int contents = 5, int level = 0,
                        std::function<void(World&, GameObject&)> add_to_commander = {},
                        std::function<void(World&, UiManager&)> add_to_level = {})
        : scene(std::make_shared<LevelScene>(contents)) {
        scene->add_to_commander = std::move(add_to_commander);
        scene->add_to_level = std::move(add_to_level);
        open_prefs_in_memory();
        if (level != 0) {
            prefs().set_int("firsttime", 0);
            prefs().set_int("level", level);
        }
        w.system<AudioSystem>().use_silent(true);
        w.set_scene_source(scene);
        w.load_scene_now(0);
        w.step(kStep);  // every behaviour has run once
    }
    ~LevelWorld() { close_prefs(); }

    UiManager& ui() { return *UiManager::instance; }
    AudioSource& effect(const std::string& name) {
        for (Sounds& s : SoundManager::instance->sounds)
            if (s.name == name) return *s.audio;
        throw std::runtime_error("no effect " + name);
    }
    void wait(float seconds) { w.run_frames(static_cast<int>(seconds / kStep + 0.5f), kStep); }

    World w;
    std::shared_ptr<LevelScene> scene;
};

}  // namespace fftest
