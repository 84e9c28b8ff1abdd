// The OpenAL Soft backend: one AL source per AudioSource, one AL buffer per
// clip, kept in step with the AudioSystem's state.

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <unordered_map>

namespace ff {

namespace {

// How far the device may drift from the kept position before it is moved back.
constexpr float kMaxDrift = 0.25f;

// Voices are keyed by source id and made when a source is first mirrored. Buffers are keyed by
// clip and stay until the backend goes, so replaying a clip needs no second upload.
class OpenAlBackend : public AudioBackend {
public:
    OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        const ALCchar* n = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        name_ = std::string("OpenAL Soft: ") + (n ? n : "default device");
    }

    ~OpenAlBackend() override {
        // Sources go before buffers, because AL refuses to delete a buffer that is still attached
        // to a source. Both need the context, so it is released and destroyed only afterwards, and
        // the device is closed last.
        for (auto& [id, v] : voices_) alDeleteSources(1, &v.source);
        for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    std::string name() const override { return name_; }
    bool silent() const override { return false; }

    void mirror(const SourceState& s) override {
        Voice* v = voice(s.id);
        if (!v) return;
        // Each setting goes to AL only when it differs from the value cached in the voice. Gain
        // and pitch start at -1, which no mirrored value equals, so the first call sends both.
        if (v->gain != s.gain) alSourcef(v->source, AL_GAIN, v->gain = s.gain);
        const float pitch = std::max(s.pitch, 1e-4f);  // AL needs a positive pitch; ~0 holds
        if (v->pitch != pitch) alSourcef(v->source, AL_PITCH, v->pitch = pitch);
        if (v->loop != s.loop) alSourcei(v->source, AL_LOOPING, (v->loop = s.loop) ? AL_TRUE : AL_FALSE);

        if (!s.playing || !s.clip || !*s.clip) {
            if (v->playing) alSourceStop(v->source);
            v->playing = false;
            return;
        }
        // play() and set_time() both raise the count, so either one restarts the voice at the kept
        // time even when the clip is the same.
        if (!v->playing || v->starts != s.starts || v->clip != s.clip->get()) {
            start(*v, *s.clip, s.time);
            v->starts = s.starts;
            return;
        }
        // A paused voice is not in the AL_PLAYING state, so the check below would restart it.
        if (paused_) return;
        ALint state = 0;
        ALfloat at = 0;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        alGetSourcef(v->source, AL_SEC_OFFSET, &at);
        const float length = (*s.clip)->length();
        float drift = std::fabs(at - s.time);
        // Around the loop point the shorter way counts: in a 2 s clip, device 1.95 and kept time
        // 0.05 differ by 1.9, but min(1.9, 0.1) gives 0.1 and the voice plays on.
        if (s.loop && length > 0) drift = std::min(drift, length - drift);
        if (state != AL_PLAYING || drift > kMaxDrift) start(*v, *s.clip, s.time);
    }

    void forget(uint32_t id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        voices_.erase(it);
    }

    void set_paused(bool paused) override {
        if (paused_ == paused) return;
        paused_ = paused;
        // Stopped voices are skipped, since alSourcePlay on resuming would make them sound again.
        for (auto& [id, v] : voices_)
            if (v.playing) paused ? alSourcePause(v.source) : alSourcePlay(v.source);
    }

private:
    struct Voice {
        ALuint source = 0;
        const AudioClip* clip = nullptr;
        uint32_t starts = 0;
        bool playing = false;
        float gain = -1, pitch = -1;
        bool loop = false;
    };
    struct Buffer {
        std::shared_ptr<const AudioClip> keep;  // so that no other clip takes its address
        ALuint buffer = 0;
    };

    // Returns null when the device has no source left; nothing is stored then, so the next
    // mirror() tries again. The pointer stays valid while other voices are added, as unordered_map
    // does not move its elements.
    Voice* voice(uint32_t id) {
        if (auto it = voices_.find(id); it != voices_.end()) return &it->second;
        Voice v;
        // Clears any earlier error, so the check below reports only on alGenSources.
        alGetError();
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) {
            if (!said_no_voice_)
                log::warning("audio: the device has no free voice; some sources stay silent");
            said_no_voice_ = true;
            return nullptr;
        }
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);  // not placed in space
        alSource3f(v.source, AL_POSITION, 0, 0, 0);
        return &voices_.emplace(id, v).first->second;
    }

    // Uploads a clip the first time it is started; samples() may read the file at this point.
    ALuint buffer(const std::shared_ptr<AudioClip>& shared) {
        const AudioClip& clip = *shared;
        if (auto it = buffers_.find(&clip); it != buffers_.end()) return it->second.buffer;
        Buffer b;
        b.keep = shared;
        alGenBuffers(1, &b.buffer);
        const ALenum format = clip.channels == 2 ? (clip.bits == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                                 : (clip.bits == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
        const std::vector<uint8_t>& pcm = clip.samples();
        alBufferData(b.buffer, format, pcm.data(), static_cast<ALsizei>(pcm.size()), clip.sample_rate);
        return buffers_.emplace(&clip, b).first->second.buffer;
    }

    // The stop comes first because AL rejects a new buffer on a source that is playing or paused.
    // While paused, the voice keeps its offset and is marked playing, so set_paused(false) starts
    // it from there.
    void start(Voice& v, const std::shared_ptr<AudioClip>& clip, float at) {
        alSourceStop(v.source);
        if (v.clip != clip.get()) alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer(clip)));
        v.clip = clip.get();
        alSourcef(v.source, AL_SEC_OFFSET, at);
        if (!paused_) alSourcePlay(v.source);
        v.playing = true;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::string name_;
    std::unordered_map<uint32_t, Voice> voices_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    bool paused_ = false;
    bool said_no_voice_ = false;
};

}  // namespace

// On failure returns null with the reason in `why`, having released what it opened. On success the
// backend owns the device and the context.
std::unique_ptr<AudioBackend> make_openal_backend(std::string& why) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        why = "no audio device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        why = "the audio device refused a context";
        return nullptr;
    }
    return std::make_unique<OpenAlBackend>(device, context);
}

}  // namespace ff
