/*
 * Gives each table entry its own audio source on waking and finds entries by name to play them.
 * Play opens or prolongs a "tag" run, while update measures the silence since the last one and
 * closes the run; they share timer and still_pitch.
 */
#include "game/level/sound_manager.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"

namespace game {

namespace {
constexpr const char* kRisingName = "tag";
constexpr float kRunGap = 1.0f;      // seconds without a "tag" that end a run
constexpr float kPitchStep = 0.01f;  // added per "tag" within a run
}  // namespace

void SoundManager::awake() {
    // A duplicate returns before making any sources and leaves instance as it is.
    if (instance && instance.get() != this) {
        world().destroy(game_object());
        return;
    }
    instance = this;
    world().dont_destroy_on_load(game_object());
    for (Sounds& s : sounds) {
        auto& source = game_object().add_component<AudioSource>();
        source.play_on_awake = false;
        source.clip = s.clip;
        source.volume = s.volume;
        source.pitch = s.pitch;
        s.audio = source;
    }
}

void SoundManager::update() {
    // The test precedes the addition. With frames of 0.5 s the timer reads 0.5, 1.0 and 1.5, and
    // the fourth update ends the run.
    if (still_pitch && timer <= kRunGap) {
        timer += world().time.delta_time();
    } else {
        timer = 0;
        still_pitch = false;
    }
}

void SoundManager::Play(const std::string& name) {
    Sounds* entry = nullptr;
    for (Sounds& s : sounds)
        if (s.name == name) {
            entry = &s;
            break;
        }
    if (!entry || !entry->audio) return;
    AudioSource& source = *entry->audio;
    const bool rising = name == kRisingName;
    if (still_pitch) {
        if (rising) {
            timer = 0;
            source.pitch += kPitchStep;
        }
        source.play();
        return;
    }
    if (rising) {
        // Overrides the pitch from the table, so a value set there for "tag" has no effect on a
        // run.
        source.pitch = 1;
        still_pitch = true;
    }
    source.play();
}

void SoundManager::fields(FieldList<SoundManager>& f) {
    f.field("sounds", &SoundManager::sounds)
        .field("timer", &SoundManager::timer)
        .field("still_pitch", &SoundManager::still_pitch)
        .method("Play", &SoundManager::Play);
}

}  // namespace game
