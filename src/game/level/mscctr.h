#pragma once
// mscctr: the background music. At each scene load it puts one of its tracks,
// chosen at random, on its object's audio source and plays it; while the
// level controller's `fight` is set the source is muted, and it is heard
// again afterwards at the point the track has reached (a muted source keeps
// running). Whether the track loops is the audio source's own setting.

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "game/game.h"

#include <memory>
#include <vector>

namespace ff {
class AudioSource;
}  // namespace ff

namespace game {

class mscctr : public Behaviour {
public:
    std::vector<std::shared_ptr<AudioClip>> a;  // the music tracks; at least one

    static void fields(FieldList<mscctr>& f);  // defined in the .cpp

protected:
    void start() override;
    void update() override;

private:
    Ref<AudioSource> source_;
};

}  // namespace game
