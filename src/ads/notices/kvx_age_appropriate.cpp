/*
 * Runs Adapt() before set_margins() on waking, and registers no fields beyond those of
 * base_fields().
 */
#include "ads/notices/kvx_age_appropriate.h"

#include "engine/data/reflection.h"
#include "engine/ui/text.h"

namespace ads {

void KVXAgeAppropriate::awake() {
    Adapt();
    set_margins(content.get());
}

void KVXAgeAppropriate::fields(ff::FieldList<KVXAgeAppropriate>& f) { base_fields(f); }

}  // namespace ads
