/*
 * Carries advert requests to the store's Java side and turns the answers into events. Outgoing
 * methods pass through call(), which does nothing unless awake() found a Java side. Answers come
 * later as engine messages under the names registered in fields(). A handler that acts on its
 * message first reports the raw text through heard(), then parses it with read_event(), and the
 * record's type picks the KVXEvent to raise with the slot text. Outgoing calls and incoming events
 * are tied only by type and slot number.
 */
#include "ads/service/kvx_bridge.h"

#include "ads/service/call_back_info.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"

#include <algorithm>

namespace ads {

using ff::platform::JavaArg;

// ===== KVXEvent ============================================================

int KVXEvent::add(Handler handler) {
    // Ids count up from 1 and are not given out again after remove(), so a stale id cannot hit a
    // later subscriber.
    handlers_.emplace_back(next_id_, std::move(handler));
    return next_id_++;
}

void KVXEvent::remove(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void KVXEvent::raise(const std::string& param) const {
    // A copy: a subscriber may add or remove subscribers while it runs.
    const auto handlers = handlers_;
    // The pass runs over the copy: a handler removed during it is still called this time, and one
    // added waits for the next raise(). Empty handlers are skipped because calling an empty
    // std::function throws.
    for (const auto& [id, handler] : handlers)
        if (handler) handler(param);
}

// ===== Creation ============================================================

ff::Ref<KVXBridge> KVXBridge::instance;

void KVXBridge::awake() {
    game_object().set_name("SDKManager");  // the Java side's messages name it
    // A second bridge leaves before ao and instance are set, so the first stays the one others
    // reach and the copy's own calls are skipped.
    if (instance && instance.get() != this) {
        world().destroy(game_object());
        return;
    }
    // Read once: a Java side installed after this point is not noticed, and call() keeps returning
    // false.
    ao = ff::platform::java() != nullptr;
    instance = this;
    world().dont_destroy_on_load(game_object());
}

// ===== Java calls ==========================================================

bool KVXBridge::call(const char* method, const std::vector<JavaArg>& args) {
    if (!ao) return false;  // not on Android: no activity to call
    ff::platform::JavaInterop* java = ff::platform::java();
    return java && java->call_void(method, args);
}

void KVXBridge::InitBanner(const std::string& adId, const std::string& openId, int32_t param, int32_t limit) {
    call("initBanner", {adId, openId, param, limit});
}
void KVXBridge::ShowBanner(int32_t param) { call("showBanner", {param}); }
void KVXBridge::CloseBanner(int32_t param) { call("closeBanner", {param}); }
void KVXBridge::InitInterstitialAd(const std::string& adId, const std::string& openId, int32_t param,
                                   int32_t limit) {
    call("initInterstitialAd", {adId, openId, param, limit});
}
void KVXBridge::ShowInterstitialAd(int32_t param) { call("showInterstitialAd", {param}); }
void KVXBridge::InitRewardVideo(const std::string& adId, const std::string& openId, int32_t param,
                                int32_t limit) {
    call("initRewardVideo", {adId, openId, param, limit});
}
void KVXBridge::ShowRewardVideo(int32_t param) { call("showRewardVideo", {param}); }
void KVXBridge::InitNativeBanner(const std::string& adId, const std::string& openId, int32_t param,
                                 int32_t limit) {
    call("initNativeBanner", {adId, openId, param, limit});
}
void KVXBridge::InitNativePatch(const std::string& adId, const std::string& openId, int32_t param,
                                int32_t limit) {
    call("initNativePatch", {adId, openId, param, limit});
}
void KVXBridge::ShowNativePatch(int32_t param) { call("showNativePatch", {param}); }
void KVXBridge::CloseNativePatch(int32_t param) { call("closeNativePatch", {param}); }
void KVXBridge::ShowNativeBanner(int32_t param) { call("showNativeBanner", {param}); }
void KVXBridge::CloseNativeBanner(int32_t param) { call("closeNativeBanner", {param}); }
void KVXBridge::InitNativeInterstitialAd(const std::string& adId, const std::string& openId, int32_t param,
                                         int32_t limit) {
    call("initNativeInterstitialAd", {adId, openId, param, limit});
}
// True says only that the Java side took the call. The end of the advert arrives later, as
// onAdClose or onAdFailed with type "61".
bool KVXBridge::ShowNativeInterstitialAd(int32_t param) { return call("showNativeInterstitialAd", {param}); }
void KVXBridge::CloseNativeInterstitialAd(int32_t param) { call("closeNativeInterstitialAd", {param}); }
void KVXBridge::OnQuitGame() { call("onQuitGame", {}); }
void KVXBridge::ShowToast(const std::string& msg) { call("showToast", {msg}); }

// ===== SDK events ==========================================================

namespace {

// The event's record, or nullopt (with a warning) for a text that is no JSON object.
std::optional<CallBackInfo> read_event(const char* event, const std::string& json) {
    // On nullopt the handlers return without raising anything, so a malformed message ends no wait
    // on the game's side.
    auto info = CallBackInfo::parse(json);
    if (!info)
        ff::log::warning(std::string("SDKManager: ") + event +
                         ": ignored, not a JSON object: " + ff::log::excerpt(json));
    return info;
}

}  // namespace

void KVXBridge::onAdClose(const std::string& json) {
    // Reported before parsing, so onSdkEvent also sees texts that are then ignored.
    heard("onAdClose", json);
    const auto info = read_event("onAdClose", json);
    if (!info) return;
    // Type "60" is shared by banners, native banners and patches, so the record cannot tell which
    // one closed. Both events go out with the same slot: param "3" raises patch close "3", then
    // native banner close "3".
    if (info->type == "60") {
        NativePatchCloseCallBack.raise(info->param);
        NativeBannerCloseCallBack.raise(info->param);
    } else if (info->type == "61") {
        NativeInterstitialCloseCallBack.raise(info->param);
    } else if (info->type == "40") {
        // Raised whether or not the video was watched to its end; the reward hangs on onAdComplete
        // alone.
        RewardVideoEndCallBack.raise(info->param);
    }
}

void KVXBridge::onAdFailed(const std::string& json) {
    heard("onAdFailed", json);
    const auto info = read_event("onAdFailed", json);
    if (!info) return;
    // A failed video ends like a closed one, but without the reward event. A failure of type "60"
    // raises nothing.
    if (info->type == "40") {
        ShowToast("广告加载失败");
        RewardVideoEndCallBack.raise(info->param);
    } else if (info->type == "61") NativeInterstitialCloseCallBack.raise(info->param);
}

void KVXBridge::onAdComplete(const std::string& json) {
    heard("onAdComplete", json);
    const auto info = read_event("onAdComplete", json);
    if (!info) return;
    // Does not raise RewardVideoEndCallBack; the "onAdClose" that follows does.
    if (info->type == "40") RewardCompleteCallBack.raise(info->param);
}

void KVXBridge::fields(ff::FieldList<KVXBridge>& f) {
    // These texts are what incoming messages are matched against, so they must equal the names the
    // Java side sends, even if a C++ method is renamed.
    f.method("onAdReady", &KVXBridge::onAdReady)
        .method("onAdShow", &KVXBridge::onAdShow)
        .method("onAdClick", &KVXBridge::onAdClick)
        .method("onAdClose", &KVXBridge::onAdClose)
        .method("onAdFailed", &KVXBridge::onAdFailed)
        .method("onAdComplete", &KVXBridge::onAdComplete);
}

}  // namespace ads
