#pragma once
// SoundManager: plays the game's short sound effects by name.
//
// The first sound player of the run registers itself in `instance` and
// survives every scene reload; a copy that a reloaded scene brings destroys
// its whole object at creation. Each entry of `sounds` gets its own audio
// source on this object, so effects never cut each other off: playing an
// effect again restarts only that effect.
//
// The coin pickup "tag" rises in pitch while pickups follow closely: the
// first "tag" of a run plays at pitch 1, each further "tag" within 1 s of the
// previous one 0.01 higher (no upper limit); after more than 1 s without a
// "tag" the run ends and the next one starts at 1 again. Other names never
// change pitch and do not touch the run's timer.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "game/game.h"
#include "game/level/sounds.h"

#include <string>
#include <vector>

namespace game {

class SoundManager : public Behaviour {
public:
    static inline Ref<SoundManager> instance;  // the registered sound player

    std::vector<Sounds> sounds;  // the effect table, in editor order
    float timer = 0;             // seconds since the last "tag" while a run is active
    bool still_pitch = false;    // a rising-pitch run of "tag" is active

    // Plays the first effect named `name`; names not in the table are ignored.
    void Play(const std::string& name);

    static void fields(FieldList<SoundManager>& f);

protected:
    void awake() override;
    void update() override;
};

}  // namespace game
