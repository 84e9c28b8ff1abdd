#pragma once
// KVXBridge: the ad service's door to the store's native ad SDK on the Java
// side. Outward, each operation calls one named void Java method on the
// current activity (through ff::platform::java()); inward, the SDK's events
// arrive as engine messages to the scene object "SDKManager" ("onAdComplete"
// with a CallBackInfo JSON text, ...) and are raised as the four events below,
// to which the ad manager subscribes.
//
// One bridge per run: the ad manager makes it from the resource template
// "KVXAdBridge"; it survives scene reloads, and a second one destroys itself.
// Main thread only.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/platform/java_interop.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ads {

// An event with one text argument (a slot number as decimal text).
class KVXEvent {
public:
    using Handler = std::function<void(const std::string&)>;
    // Adds a subscriber; the returned id removes it again.
    int add(Handler handler);
    void remove(int id);
    // Calls the subscribers in the order they were added; none: nothing.
    void raise(const std::string& param) const;
    size_t size() const { return handlers_.size(); }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int next_id_ = 1;
};

class KVXBridge : public ff::Behaviour {
public:
    static ff::Ref<KVXBridge> instance;  // the live bridge

    // Set at creation: the current activity was reached (a Java side is
    // installed). While false every outgoing call is skipped.
    bool ao = false;

    KVXEvent RewardCompleteCallBack;           // a reward video was watched to the end
    KVXEvent NativeBannerCloseCallBack;        // a native banner closed
    KVXEvent NativeInterstitialCloseCallBack;  // a native interstitial closed or failed
    KVXEvent NativePatchCloseCallBack;         // a native patch closed
    KVXEvent RewardVideoEndCallBack;           // a reward video closed or failed: the game is back

    // ===== Java calls (method name in quotes) ===============================
    void InitBanner(const std::string& adId, const std::string& openId, int32_t param,
                    int32_t limit);   // "initBanner"
    void ShowBanner(int32_t param);   // "showBanner"
    void CloseBanner(int32_t param);  // "closeBanner"
    void InitInterstitialAd(const std::string& adId, const std::string& openId, int32_t param,
                            int32_t limit);  // "initInterstitialAd"
    void ShowInterstitialAd(int32_t param);  // "showInterstitialAd"
    void InitRewardVideo(const std::string& adId, const std::string& openId, int32_t param,
                         int32_t limit);  // "initRewardVideo"
    void ShowRewardVideo(int32_t param);  // "showRewardVideo"
    void InitNativeBanner(const std::string& adId, const std::string& openId, int32_t param,
                          int32_t limit);  // "initNativeBanner"
    void InitNativePatch(const std::string& adId, const std::string& openId, int32_t param,
                         int32_t limit);    // "initNativePatch"
    void ShowNativePatch(int32_t param);    // "showNativePatch"
    void CloseNativePatch(int32_t param);   // "closeNativePatch"
    void ShowNativeBanner(int32_t param);   // "showNativeBanner"
    void CloseNativeBanner(int32_t param);  // "closeNativeBanner"
    void InitNativeInterstitialAd(const std::string& adId, const std::string& openId, int32_t param,
                                  int32_t limit);  // "initNativeInterstitialAd"
    // "showNativeInterstitialAd"; false when the call did not reach the Java
    // side (no activity, no such method, it threw): no close will come.
    bool ShowNativeInterstitialAd(int32_t param);
    void CloseNativeInterstitialAd(int32_t param);  // "closeNativeInterstitialAd"
    void OnQuitGame();                              // "onQuitGame": the Java side decides
    void ShowToast(const std::string& msg);         // "showToast"

    // ===== SDK events (engine messages with a CallBackInfo JSON text) =======
    void onAdReady(const std::string& json) { heard("onAdReady", json); }  // nothing else
    void onAdShow(const std::string& json) { heard("onAdShow", json); }    // nothing else
    void onAdClick(const std::string& json) { heard("onAdClick", json); }  // nothing else
    void onAdClose(const std::string& json);  // "60": patch close then banner close; "61": interstitial close
    void onAdFailed(const std::string& json);    // "40": toast; "61": interstitial close
    void onAdComplete(const std::string& json);  // "40": reward complete

    // Sees every SDK event as it arrives (message name, JSON text), before it
    // is handled; for the ad inspector, which only reads. Unset: nothing.
    std::function<void(const std::string& message, const std::string& json)> onSdkEvent;

    void awake() override;
    static void fields(ff::FieldList<KVXBridge>& f);

private:
    void heard(const char* message, const std::string& json) const {
        if (onSdkEvent) onSdkEvent(message, json);
    }
    bool call(const char* method, const std::vector<ff::platform::JavaArg>& args);
};

}  // namespace ads
