#pragma once
// The part of the audio module that makes sound (internal to the module).
// The AudioSystem keeps the state of every source and calls `mirror` for
// each source every frame; a backend only follows it.

#include <cstdint>
#include <memory>
#include <string>

namespace ff {

class AudioClip;

// What one source should be doing now.
struct SourceState {
    uint32_t id = 0;
    const std::shared_ptr<AudioClip>* clip = nullptr;  // the sounding clip, while playing
    bool playing = false;
    float time = 0;  // seconds into the clip
    float gain = 1;  // volume, 0 when muted
    float pitch = 1;
    bool loop = false;
    uint32_t starts = 0;  // changes at each play() or seek: start again at `time`
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string name() const = 0;
    virtual bool silent() const = 0;
    virtual void mirror(const SourceState& s) = 0;
    virtual void forget(uint32_t id) = 0;  // the source is gone or disabled
    virtual void set_paused(bool paused) = 0;
};

std::unique_ptr<AudioBackend> make_silent_backend();
// The default device through OpenAL Soft, or nullptr with the reason in `why`.
std::unique_ptr<AudioBackend> make_openal_backend(std::string& why);

}  // namespace ff
