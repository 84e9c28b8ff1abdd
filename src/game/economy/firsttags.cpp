/*
 * Exposes the reference `tr` to reflection under the name "tr".
 */
#include "game/economy/firsttags.h"

#include "engine/data/reflection.h"

namespace game {

void firsttags::fields(FieldList<firsttags>& f) { f.field("tr", &firsttags::tr); }

}  // namespace game
