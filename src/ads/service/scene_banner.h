#pragma once
// Banner choice per scene: a plain record listed on the ad manager
// (`sceneBanners`), applied each time a scene of that name has loaded.

#include "engine/data/fields.h"

#include <cstdint>
#include <string>

namespace ads {

struct SceneBanner {
    std::string sceneName;  // the scene the entry applies to
    int32_t bannerId = 0;   // index into the manager's bannerParam
    int32_t interval = 0;   // seconds between two banner re-requests in that scene

    static void fields(ff::FieldList<SceneBanner>& f);  // defined in the .cpp
};

}  // namespace ads
