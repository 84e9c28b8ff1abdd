#include "ads/notices/kvx_age_appropriate.h"

#include "engine/ui/text.h"

namespace ads {

void KVXAgeAppropriate::awake() {
    Adapt();
    set_margins(content.get());
}

}  // namespace ads
