/*
 * Binds the scene banner record's three fields to their stored names.
 */
#include "ads/service/scene_banner.h"

#include "engine/data/reflection.h"

namespace ads {

void SceneBanner::fields(ff::FieldList<SceneBanner>& f) {
    f.field("sceneName", &SceneBanner::sceneName)
        .field("bannerId", &SceneBanner::bannerId)
        .field("interval", &SceneBanner::interval);
}

}  // namespace ads
