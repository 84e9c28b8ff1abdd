#pragma once
// AudioSystem: the world's audio. It keeps the enabled AudioSources, advances
// them once per frame (in the animation step, by the unscaled frame time) and
// has the backend mirror them:
//
//   - OpenAL Soft on the default audio device (a windowed run), or
//   - the silent backend: with use_silent(true) (the app does this for
//     --headless) or when no device can be opened. Sources behave exactly the
//     same; nothing sounds. It says so once in the log, with the reason.
//
//   world.system<AudioSystem>().use_silent(true);   // before the first frame
//
// Sounds are not placed in space: every source plays at its volume on both
// speakers. Main thread only.

#include "engine/core/system.h"

#include <memory>
#include <string>
#include <vector>

namespace ff {

class AudioBackend;
class AudioSource;

class AudioSystem : public System {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    // Silent (true) or the audio device (false, the default). May change at
    // any time; the new backend takes over the sources as they are.
    void use_silent(bool silent);
    // The backend in use, choosing it now if none is yet: "silent", or
    // "OpenAL Soft: <device>".
    std::string backend_name();
    bool is_silent();

    // Holds every source where it is (nothing sounds, positions stay) until
    // unpaused; for a game that is sent to the background. play() and stop()
    // still work while paused.
    void set_paused(bool paused);
    bool paused() const { return paused_; }

    // Enabled sources, in the order they were enabled.
    const std::vector<AudioSource*>& sources() const { return sources_; }

    void animation_step(float dt) override;

private:
    friend class AudioSource;
    void join(AudioSource& s);
    void leave(AudioSource& s);
    AudioBackend& backend();

    std::vector<AudioSource*> sources_;
    std::unique_ptr<AudioBackend> backend_;
    bool want_silent_ = false;
    bool said_silent_ = false;
    bool paused_ = false;
    uint32_t next_id_ = 1;
};

}  // namespace ff
