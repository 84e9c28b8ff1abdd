#pragma once
// The animation module's part of start-up: the Animator component and the
// "animator controller" and "animation clip" asset loaders
// ("anim/soldier" is assets/anim/soldier.json).

namespace ff {
void register_anim_types();
}  // namespace ff
