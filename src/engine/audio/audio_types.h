#pragma once
// The audio module's part of start-up: the AudioSource component and the
// "audio clip" asset loader ("sounds/coin" is assets/sounds/coin.wav).

namespace ff {
void register_audio_types();
}  // namespace ff
