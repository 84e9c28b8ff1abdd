#pragma once
// Sounds: one named sound effect of the sound player's table (editor data).

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/data/fields.h"
#include "game/game.h"

#include <memory>
#include <string>

namespace game {

struct Sounds {
    std::string name;                 // what callers pass to Play; exact, case-sensitive
    float volume = 1;                 // volume of the effect's source
    std::shared_ptr<AudioClip> clip;  // the sound
    float pitch = 1;                  // initial pitch of the effect's source
    Ref<AudioSource> audio;           // made by the sound player when it is created; not data

    static void fields(FieldList<Sounds>& f);  // defined in the .cpp
};

}  // namespace game
