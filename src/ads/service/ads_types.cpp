#include "ads/service/ads_types.h"

#include "ads/service/kvx_bridge.h"
#include "ads/service/kvx_config.h"
#include "ads/service/vanto_ad_manager.h"
#include "engine/data/reflection.h"

namespace ads {

void register_ads_types() {
    ff::register_component<VantoAdManager>("VantoAdManager");
    ff::register_component<KVXBridge>("KVXBridge");
    ff::register_component<Assets::BuildTools::KVXConfig>("KVXConfig");
}

}  // namespace ads
