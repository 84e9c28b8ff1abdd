/*
 * Registers the hit points with reflection under the name health.
 */
#include "game/combat/healthctr.h"

#include "engine/data/reflection.h"

namespace game {

void healthctr::fields(FieldList<healthctr>& f) { f.field("health", &healthctr::health); }

}  // namespace game
