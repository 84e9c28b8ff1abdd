/*
 * Passes placement, banner and reward-video requests on to the ad services, looking up their
 * instances at every call instead of keeping them.
 */
#include "game/level/placement.h"

#include "ads/service/kvx_bridge.h"
#include "ads/service/vanto_ad_manager.h"
#include "engine/core/log.h"

namespace game {

namespace {
ads::VantoAdManager* manager() {
    ads::VantoAdManager* ads = ads::VantoAdManager::Instance().get();
    // Static, so one warning covers the whole run. placements_available makes its own lookup and
    // therefore never triggers it.
    static bool warned = false;
    if (!ads && !warned) {
        log::warning("ads: no ads::VantoAdManager in this run; placement requests show nothing");
        warned = true;
    }
    return ads;
}
}  // namespace

void show_placement(const std::string& key, std::function<void()> done) {
    if (ads::VantoAdManager* ads = manager()) ads->ShowAD(key, std::move(done));
}

void show_banner(bool on) {
    if (ads::VantoAdManager* ads = manager()) ads->ShowBannerAble(on);
}

bool placements_available() { return static_cast<bool>(ads::VantoAdManager::Instance()); }

int on_reward_video_end(std::function<void()> ended) {
    ads::KVXBridge* bridge = ads::KVXBridge::instance.get();
    // The wrapper drops the text the store sends, so listeners learn only that a video ended.
    return bridge ? bridge->RewardVideoEndCallBack.add([ended](const std::string&) { ended(); }) : 0;
}

void stop_reward_video_end(int id) {
    // An id of 0 is ignored, so the result of on_reward_video_end can be passed here unchecked.
    if (ads::KVXBridge* bridge = ads::KVXBridge::instance.get(); bridge && id)
        bridge->RewardVideoEndCallBack.remove(id);
}

}  // namespace game
