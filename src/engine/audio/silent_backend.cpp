// The silent backend: the sources' state in the AudioSystem is all there is.

#include "engine/audio/audio_backend.h"

namespace ff {

namespace {
class SilentBackend : public AudioBackend {
public:
    std::string name() const override { return "silent"; }
    bool silent() const override { return true; }
    void mirror(const SourceState&) override {}
    void forget(uint32_t) override {}
    void set_paused(bool) override {}
};
}  // namespace

std::unique_ptr<AudioBackend> make_silent_backend() { return std::make_unique<SilentBackend>(); }

}  // namespace ff
