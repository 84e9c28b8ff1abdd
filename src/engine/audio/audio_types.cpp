/*
 * Registers the audio component and the loader that finds a clip's WAV file under the asset root.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/data/asset_root.h"
#include "engine/data/reflection.h"

namespace ff {

void register_audio_types() {
    register_component<AudioSource>("AudioSource");
    assets::register_loader<AudioClip>("audio clip", [](const std::string& path) {
        std::filesystem::path file = asset_root() / path;
        // The suffix is appended, not substituted: "a.b" becomes "a.b.wav".
        if (file.extension() != ".wav") file += ".wav";
        return AudioClip::load_wav(file);
    });
}

}  // namespace ff
