/*
 * Lists the mask's one data field for the reflection code.
 */
#include "engine/ui/mask.h"

#include "engine/data/reflection.h"

namespace ff {

void Mask::fields(FieldList<Mask>& f) { f.field("show_mask_graphic", &Mask::show_mask_graphic); }

}  // namespace ff
