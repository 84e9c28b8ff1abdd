/*
 * Binds the ad components to the names under which data files mention them, and adds the panel
 * configs and the ads page. The strings are what files refer to: a class can be renamed freely,
 * but changing its string breaks the files that use it.
 */
#include "ads/service/ads_types.h"

#include "ads/notices/ads_page.h"
#include "ads/notices/kvx_age_appropriate.h"
#include "ads/notices/kvx_btn.h"
#include "ads/notices/kvx_panel_config.h"
#include "ads/notices/kvx_privacy_policy.h"
#include "ads/notices/kvx_test_ads.h"
#include "ads/notices/kvx_test_video.h"
#include "ads/notices/kvx_tools.h"
#include "ads/service/kvx_bridge.h"
#include "ads/service/kvx_config.h"
#include "ads/service/vanto_ad_manager.h"
#include "engine/data/reflection.h"

namespace ads {

void register_ads_types() {
    ff::register_component<VantoAdManager>("VantoAdManager");
    ff::register_component<KVXBridge>("KVXBridge");
    // Registered under its bare name; the C++ namespace is not part of it.
    ff::register_component<Assets::BuildTools::KVXConfig>("KVXConfig");
    // Notices, ad buttons and the test overlay.
    register_panel_configs();
    ff::register_component<KVXTools>("KVXTools");
    ff::register_component<KVXPrivacyPolicy>("KVXPrivacyPolicy");
    ff::register_component<KVXAgeAppropriate>("KVXAgeAppropriate");
    ff::register_component<KVXBtn>("KVXBtn");
    ff::register_component<KVXTestAds>("KVXTestAds");
    ff::register_component<KVXTestVideo>("KVXTestVideo");
    add_ads_page();
}

}  // namespace ads
