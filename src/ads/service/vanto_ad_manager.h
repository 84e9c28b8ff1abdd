#pragma once
// VantoAdManager: the ad service. The game asks it for adverts at named
// points ("pat", "nat1", "nat", "video") with ShowAD(key, completion action).
//
//   if (auto ads = VantoAdManager::Instance()) ads->ShowAD("video", [] { pay_reward(); });
//
// With channel NONE every placement succeeds at once. For a store channel the
// key's placement rule decides (docs/ads.md): first-call skip, show every N
// calls, cool-down, delay, periodic refresh, game pause; the request goes to
// the SDK bridge (KVXBridge) and the completion action runs when the SDK
// reports a reward video watched to the end or a native interstitial closed.
//
// One manager lives for the whole run: the first one created publishes itself
// in Instance() and survives scene reloads; a copy that a later scene brings
// destroys its own object. At creation the first manager makes the SDK bridge
// from the resource template "KVXAdBridge" (and the notice host "KVXTools"
// when `kvxTools` is on), loads its store's slot data and placement rules and
// initialises every slot. Each frame it runs the cool-downs and refreshes
// down, turns escape/backspace into a quit request and re-requests the banner.
// All timers count scaled game time. Main thread only.
//
// Index: entry point · editor values · loaded data · pools · pipeline ·
// lifecycle and banners · decision trace.

#include "ads/service/ad_data.h"
#include "ads/service/channel.h"
#include "ads/service/kvx_show_ad.h"
#include "ads/service/scene_banner.h"
#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ads {

class VantoAdManager;

// The action that ends a paused request's game pause: it sets the time scale
// back to the value in force before the pause.
struct TimeScaleRestore {
    ff::Ref<VantoAdManager> manager;
    float timeScale = 1;
    void operator()() const;  // logs "游戏恢复 : timeScale = " + timeScale
};

// One decision of the pipeline, for tools that show what the rules do (the
// `ads simulate` command). Nothing in the game listens.
struct AdDecision {
    enum class Kind {
        NoRule,             // no rule answers the key
        RulesBroken,        // the rule search met an empty entry (a bad record) first
        FirstCallSkipped,   // isFirst off: the key's first call shows nothing
        IntervalSwallowed,  // the call count has not run out (`value` calls still to swallow)
        Scheduled,          // a request will be made after `value` seconds
        Refreshed,          // the key's refresh period ran out: it is asked for again
        RequestLost,        // a request without a rule
        Paused,             // time scale set to 0 (`value`: the one to come back)
        CoolDownRefused,    // `value` seconds of cool-down left
        Requested,          // `op` sent for slot `param`
        Resumed,            // time scale set back to `value`
    };
    Kind kind;
    std::string key;
    ShowAdType op = ShowAdType::showBanner;
    int32_t param = 0;
    float value = 0;  // seconds, a count or a time scale, as the kind says
    // The exact whole number behind `value` where the pipeline holds one: the
    // calls still to swallow (IntervalSwallowed), the delay's whole seconds (Scheduled).
    std::int64_t count = 0;
};

// Values the command line imposes on the manager's editor values (flagfront
// --channel, --log); applied when the first manager is created.
struct AdOverrides {
    std::optional<Channel> channel;
    std::optional<bool> isLog;
};

class VantoAdManager : public ff::Behaviour {
public:
    using Action = std::function<void()>;                            // a completion action; empty: none
    using RuleList = std::vector<std::shared_ptr<const KVXShowAD>>;  // nullptr: an unusable record

    // ===== Entry point =====================================================
    // The live manager (empty before the first one is created).
    static ff::Ref<VantoAdManager> Instance() { return _instance; }
    // Asks for the advert of placement `key`. NONE: runs `callBack`, then logs
    // "广告调用 : → " + key. A store channel: the pipeline (ShowAdData) with
    // that store's rules. Any other channel value: nothing.
    void ShowAD(const std::string& key, Action callBack = {});
    // Whether the banner is wanted. Writing runs the banner switch: request
    // the current banner when on, close it when off.
    bool ShowBannerAble() const { return showBannerAble; }
    void ShowBannerAble(bool value);
    // Writes "kvx:::" + msg to the debug log while isLog is on.
    void ShowLog(const std::string& msg) const;

    // ===== Editor values ===================================================
    Channel channel = Channel::NONE;        // the store build
    bool isTest = false;                    // Huawei slots use testAdId
    bool isRefresh = false;                 // banner re-request timer and per-scene banners
    std::vector<KVXShowAD> bannerParam;     // banner rules, by index; used in place (not copied)
    float setBannerIntervalTime = 0;        // seconds between banner re-requests
    bool kvxTools = false;                  // create the notice host "KVXTools" at start
    bool isLog = false;                     // write "kvx:::" lines
    std::vector<SceneBanner> sceneBanners;  // banner choice per scene
    // Real seconds a pause may wait for its native interstitial's close or
    // failure before the game runs again by itself (one warning line); 0: no limit.
    float pauseTimeLimit = 60;

    // ===== Loaded data (only the configured store's lists are filled) ========
    RuleList hwShowAd, oppoShowAd, vivoShowAd, xmShowAd;
    std::vector<std::shared_ptr<const HWData>> hwAdParams;
    std::vector<std::shared_ptr<const XMData>> xmAdParams;
    std::vector<std::shared_ptr<const OPPOData>> oppoAdParams;
    std::vector<std::shared_ptr<const VIVOData>> vivoAdParams;

    // ===== Pools (live for the whole run) ====================================
    std::map<int32_t, Action> rewardCompleteDict;           // slot -> action on reward complete
    std::map<int32_t, Action> nativeInterstitialCloseDict;  // slot -> action on interstitial close
    std::map<int32_t, TimeScaleRestore> nativeInterstitialClosePauseDict;  // slot -> end of pause
    float timer = 0;                              // seconds since the banner was last requested
    int32_t bannerId = 0;                         // index into bannerParam of the current banner rule
    std::map<std::string, int32_t> intervalPool;  // key -> calls still to swallow
    std::map<std::string, std::shared_ptr<KVXShowAD>> adParamPool;  // key -> working copy of its rule
    std::map<std::string, float> CDTimePool;                        // rule key -> cool-down seconds left
    static Action Print_Action;                                     // hook run by Execute; nothing sets it

    // Seconds until each refreshing key is asked for again, in the order the
    // keys first came (read-only view of the private pool).
    const std::vector<std::pair<std::string, float>>& refresh_pool() const { return adRefreshPool; }

    // ===== Pipeline ==========================================================
    // Call-time rules for `key` with a store's rule list (nullptr: absent).
    void ShowAdData(const std::string& key, const RuleList* showAdParam, Action callBack);
    // A fresh copy of the first rule whose key is `key`, or nullptr. Throws
    // RuleSearchError when the list is absent or an empty entry comes first.
    std::shared_ptr<KVXShowAD> SearchAdParam(const std::string& key, const RuleList* showAdParam);
    // Waits `time` seconds of game time, then RequestAd(rule, rule's param, callBack).
    ff::Routine DelayTimeAd(float time, std::shared_ptr<KVXShowAD> showAdData, Action callBack);
    // Request-time rules (pause, cool-down, refresh removal), then the advert
    // operation. `adShow` may be changed (a stopCDTime rule turns isCD off).
    void RequestAd(KVXShowAD* adShow, int32_t param, Action callBack);
    // Shows slot `param`'s reward video, then keeps `callBack` for its completion.
    void ShowRewardVideo(int32_t param, Action callBack);
    // SDK event handlers; `param` is the slot number as decimal text.
    void RewardVideo(const std::string& param);
    void NativeInterstitialClose(const std::string& param);  // also the message "NativeInterstitialClose"
    void NativeBannerClose(const std::string&) {}            // nothing
    void NativePatchClose(const std::string&) {}             // nothing

    // ===== Lifecycle and banners =============================================
    void SetBannerId(int32_t bannerId);
    void InitAd(InitAdType adType, const std::string& adId, const std::string& openId, int32_t param,
                int32_t limit, const std::string& Style);
    // To the Java side's toast when one is installed; elsewhere nothing.
    void ShowToast(const std::string& msg);
    static void Execute(const ff::Object* o);  // runs Print_Action if set
    static void Change();                      // logs the live manager's time scale, untagged
    void InitAdParam();                        // loads the store's slot data and initialises every slot
    void InitReqParam();                       // loads the store's placement rules
    void Subtraction();                        // runs the cool-downs down by this frame's time
    void AdRefreshPool();  // runs the refreshes down and asks for keys whose period ran out

    // The store's rule list for `channel`, or nullptr for NONE and others.
    const RuleList* channel_rules() const;

    // Sets values that win over the editor values of the first manager
    // (the program's --channel and --log). Main thread only.
    static void set_overrides(AdOverrides overrides);

    // ===== Decision trace ====================================================
    std::function<void(const AdDecision&)> onDecision;  // for tools; empty in the game

    void awake() override;
    void update() override;
    static void fields(ff::FieldList<VantoAdManager>& f);

private:
    friend struct TimeScaleRestore;
    void decide(AdDecision::Kind kind, const std::string& key, float value = 0,
                ShowAdType op = ShowAdType::showBanner, int32_t param = 0, std::int64_t count = 0) const;
    void schedule(const std::shared_ptr<KVXShowAD>& rule, Action callBack);
    void switch_banner(bool on);
    void on_scene_loaded(const std::string& scene_name);
    void subscribe_to_bridge();
    bool cooled_down(KVXShowAD& rule);
    void end_pause_early(int32_t param, bool pause_was_pending, bool slot_was_pending);
    // Carries out the rule's operation; true when it is a native interstitial
    // the Java side took (its close or failure will come).
    bool dispatch(KVXShowAD& rule, int32_t param, Action callBack);
    void pause_watch();
    std::optional<float> shared_refresh_time(const std::string& key) const;
    void quit_keys();
    void banner_timer(float dt);

    static ff::Ref<VantoAdManager> _instance;
    bool showBannerAble = false;
    std::vector<std::pair<std::string, float>> adRefreshPool;  // insertion order
    float paused_for_ = 0;  // real seconds the current interstitial pause has lasted
};

// Thrown by SearchAdParam when the rule list cannot be searched.
struct RuleSearchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A float as the shortest decimal text that reads back the same ("1", "29.5").
std::string ad_decimal(float value);

}  // namespace ads
