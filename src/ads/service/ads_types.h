#pragma once

namespace ads {
// Registers the ad service's component types with the data module, so that
// scene and template files can name them: VantoAdManager, KVXBridge,
// KVXConfig. Idempotent; the app calls it at start-up, tests in their fixture.

void register_ads_types();

}  // namespace ads
