#pragma once
// AudioSource: a component that plays one clip at a time.
//
//   auto& s = go.add_component<AudioSource>();
//   s.clip = assets::load<AudioClip>("sounds/coin");
//   s.play();            // from the start, also when already playing
//   s.pitch += 0.01f;    // fields may change at any time
//
// The source's state (playing, position, volume, pitch, mute, loop) is kept
// here and advanced by the world's AudioSystem once per frame; the audio
// device, when there is one, only mirrors it. So a headless run, a test and
// a played game agree on what sounds and where in the clip it is.
//
// Time: a playing source advances by the frame's unscaled time × pitch, so
// sounds and music go on while the game's time scale is 0 (see
// AudioSystem::set_paused to hold them). A source played during a frame
// reads time 0 in that frame and advances from the next frame on. At the end
// of its clip a source that does not loop stops (time back to 0); one that
// loops wraps around. Muting silences a source without stopping it: it keeps
// playing and its position keeps advancing.
//
// A disabled source (or one on an inactive object) is stopped and cannot
// play; with play_on_awake it starts each time it becomes enabled.

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/data/fields.h"

#include <memory>

namespace ff {

class AudioSystem;

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;  // what play() sounds; a change takes effect at the next play()
    float volume = 1;                 // 0 .. 1
    float pitch = 1;                  // playback rate: 2 is twice as fast (an octave up); <= 0 holds, silent
    bool mute = false;                // silent, still playing and advancing
    bool loop = false;                // wrap at the clip's end instead of stopping
    bool play_on_awake = true;        // play each time the source becomes enabled

    // Plays `clip` from its start (restarting it when already playing).
    // Without a clip, or while disabled, nothing plays.
    void play();
    // Stops and goes back to the start.
    void stop();
    bool is_playing() const { return playing_; }
    // Seconds into the clip that sounds (0 when stopped).
    float time() const { return time_; }
    // Moves a playing source to `seconds` into its clip (clamped to the clip).
    // Ignored when stopped.
    void set_time(float seconds);
    // The clip that is sounding (the `clip` of the last play()), or null when stopped.
    const AudioClip* sounding_clip() const { return playing_ ? sounding_.get() : nullptr; }

    static void fields(FieldList<AudioSource>& f);

protected:
    void on_enable() override;
    void on_disable() override;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;  // while enabled
    uint32_t id_ = 0;                // the system's name for this source
    std::shared_ptr<AudioClip> sounding_;
    bool playing_ = false;
    bool fresh_ = false;  // started this frame: not advanced yet
    float time_ = 0;
    uint32_t starts_ = 0;  // counts play() and set_time(), so a backend sees restarts
    bool warned_disabled_ = false;
};

}  // namespace ff
