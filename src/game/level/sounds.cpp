/*
 * Registers an effect's four editable values by name; audio is left out because SoundManager fills
 * it on waking.
 */
#include "game/level/sounds.h"

#include "engine/data/reflection.h"

namespace game {

void Sounds::fields(FieldList<Sounds>& f) {
    f.field("name", &Sounds::name)
        .field("volume", &Sounds::volume)
        .field("clip", &Sounds::clip)
        .field("pitch", &Sounds::pitch);
}

}  // namespace game
