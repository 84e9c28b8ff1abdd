/*
 * Changes the playback state that AudioSystem reads in its animation step; play(), stop() and
 * set_time() make no call to the device. Enabling joins the system before playing, because play()
 * refuses a source that has none. Disabling stops first and then leaves.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"

#include <algorithm>

namespace ff {

void AudioSource::play() {
    if (!system_) {
        if (!warned_disabled_)
            log::warning("audio: " + describe() + " is disabled or inactive and cannot play");
        warned_disabled_ = true;
        return;
    }
    if (!clip) {
        stop();
        return;
    }
    sounding_ = clip;
    playing_ = true;
    fresh_ = true;
    time_ = 0;
    // A backend compares this count with the last one it saw, so replaying a clip that already
    // sounds still restarts it.
    ++starts_;
}

void AudioSource::stop() {
    playing_ = false;
    fresh_ = false;
    time_ = 0;
    sounding_.reset();
}

void AudioSource::set_time(float seconds) {
    if (!playing_) return;
    // A playing source has a sounding_ clip: play() sets both and stop() clears both.
    time_ = std::clamp(seconds, 0.0f, sounding_->length());
    ++starts_;
}

void AudioSource::on_enable() {
    world().system<AudioSystem>().join(*this);
    if (play_on_awake) play();
}

void AudioSource::on_disable() {
    stop();
    if (system_) system_->leave(*this);
}

void AudioSource::fields(FieldList<AudioSource>& f) {
    f.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("mute", &AudioSource::mute)
        .field("loop", &AudioSource::loop)
        .field("play_on_awake", &AudioSource::play_on_awake)
        .method("Play", &AudioSource::play)
        .method("Stop", &AudioSource::stop);
}

}  // namespace ff
