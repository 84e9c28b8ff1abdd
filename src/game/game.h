#pragma once
// The game's namespace. Game code is written against the engine's API, so the
// engine's names (Behaviour, Ref, World, ...) are seen unqualified inside it.

namespace ff {}

namespace game {
using namespace ff;
}  // namespace game
