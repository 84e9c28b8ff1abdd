#include "engine/audio/audio_system.h"

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace ff {

// A position this close to the clip's end has reached it (float sums of frame times).
constexpr float kEndSlack = 1e-5f;

AudioSystem::AudioSystem(World& world) : System(world) {}

// The sources may already be freed (a world frees its objects first, without
// callbacks), so they are not touched here.
AudioSystem::~AudioSystem() = default;

void AudioSystem::use_silent(bool silent) {
    want_silent_ = silent;
    if (backend_ && backend_->silent() != silent) {
        for (AudioSource* s : sources_) backend_->forget(s->id_);
        backend_.reset();
    }
}

AudioBackend& AudioSystem::backend() {
    if (backend_) return *backend_;
    std::string why = "headless run";
    if (!want_silent_) backend_ = make_openal_backend(why);
    if (!backend_) {
        backend_ = make_silent_backend();
        const std::string line = "audio: silent (" + why + "); sources keep their state but nothing sounds";
        if (!said_silent_) want_silent_ ? log::info(line) : log::warning(line);
        said_silent_ = true;
    }
    backend_->set_paused(paused_);
    return *backend_;
}

std::string AudioSystem::backend_name() { return backend().name(); }
bool AudioSystem::is_silent() { return backend().silent(); }

void AudioSystem::set_paused(bool paused) {
    paused_ = paused;
    if (backend_) backend_->set_paused(paused);
}

void AudioSystem::join(AudioSource& s) {
    s.system_ = this;
    s.id_ = next_id_++;
    sources_.push_back(&s);
}

void AudioSystem::leave(AudioSource& s) {
    if (backend_) backend_->forget(s.id_);
    std::erase(sources_, &s);
    s.system_ = nullptr;
}

void AudioSystem::animation_step(float /*scaled dt*/) {
    if (sources_.empty()) return;
    AudioBackend& out = backend();
    if (paused_) return;
    const float dt = world().time.unscaled_delta_time();
    // The silent backend keeps nothing of what it is shown: it is shown nothing.
    const bool mirror = !out.silent();
    for (AudioSource* s : sources_) {
        if (s->playing_) {
            if (s->fresh_) {
                s->fresh_ = false;
            } else {
                const float length = s->sounding_->length();
                s->time_ += dt * std::max(s->pitch, 0.0f);
                if (s->time_ + kEndSlack >= length) {
                    if (s->loop && length > 0) {
                        s->time_ = std::fmod(s->time_, length);
                        if (s->time_ + kEndSlack >= length) s->time_ = 0;
                    } else s->stop();
                }
            }
        }
        if (!mirror) continue;
        SourceState st;
        st.id = s->id_;
        st.clip = &s->sounding_;
        st.playing = s->playing_;
        st.time = s->time_;
        st.gain = (s->mute || s->pitch <= 0) ? 0.0f
                                             : std::clamp(s->volume, 0.0f, 1.0f);  // pitch <= 0 holds, silent
        st.pitch = s->pitch;
        st.loop = s->loop;
        st.starts = s->starts_;
        out.mirror(st);
    }
}

}  // namespace ff
