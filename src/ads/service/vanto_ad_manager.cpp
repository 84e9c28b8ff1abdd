#include "ads/service/vanto_ad_manager.h"

#include "ads/service/ad_records.h"
#include "ads/service/kvx_bridge.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/platform/java_interop.h"

#include <algorithm>
#include <charconv>

namespace ads {

// Index: statics and helpers · creation · entry point · call-time rules ·
// request-time rules · SDK events · slots · frame step · banners.

// ===== Statics and helpers ===================================================

ff::Ref<VantoAdManager> VantoAdManager::_instance;
VantoAdManager::Action VantoAdManager::Print_Action;

namespace {

AdOverrides& overrides() {
    static AdOverrides o;
    return o;
}

// A slot number from the decimal text of an SDK event; nullopt for anything else.
std::optional<int32_t> slot_number(const std::string& text) {
    int32_t n = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return n;
}

// Loads a store's slot records and initialises each slot in list order.
template <class R>
void init_slots(VantoAdManager& m, std::vector<std::shared_ptr<const R>>& list, const char* folder) {
    AdRecords<R> loaded = load_ad_records<R>(folder);
    for (const AdRecordProblem& p : loaded.problems) ff::log::error("ad slot data " + p.line());
    list = std::move(loaded.records);
    for (const auto& r : list) {
        if (!r) {
            m.ShowLog("error !!!!!! 广告参数为丢失");
            continue;
        }
        const bool test_id = m.channel == Channel::HUAWEI && m.isTest;
        m.InitAd(r->adType, test_id ? r->testAdId : r->adId, r->openId, r->param, r->limit, r->style);
    }
}

void load_rules(VantoAdManager::RuleList& list, const char* folder) {
    AdRecords<KVXShowAD> loaded = load_ad_records<KVXShowAD>(folder);
    for (const AdRecordProblem& p : loaded.problems) ff::log::error("placement rule " + p.line());
    list = std::move(loaded.records);
}

}  // namespace

std::string ad_decimal(float value) {
    char buf[32];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("?");
}

void VantoAdManager::set_overrides(AdOverrides o) { overrides() = o; }

void TimeScaleRestore::operator()() const {
    VantoAdManager* m = manager.get();
    if (!m) return;
    m->world().time.time_scale = timeScale;
    m->ShowLog("游戏恢复 : timeScale = " + ad_decimal(timeScale));
    m->decide(AdDecision::Kind::Resumed, {}, timeScale);
}

void VantoAdManager::decide(AdDecision::Kind kind, const std::string& key, float value, ShowAdType op,
                            int32_t param) const {
    if (onDecision) onDecision(AdDecision{kind, key, op, param, value});
}

// ===== Creation ==============================================================

void VantoAdManager::awake() {
    if (_instance && _instance.get() != this) {
        world().destroy(game_object());  // a reloaded scene's copy: the first one stays
        return;
    }
    _instance = this;
    world().dont_destroy_on_load(game_object());
    if (overrides().channel) channel = *overrides().channel;
    if (overrides().isLog) isLog = *overrides().isLog;

    try {
        world().instantiate(*ff::resources::load_template("KVXAdBridge"));
    } catch (const std::exception& e) {
        ff::log::error(std::string("VantoAdManager: no SDK bridge: ") + e.what());
    }
    if (kvxTools) {
        try {
            world().instantiate(*ff::resources::load_template("KVXTools"));
        } catch (const std::exception& e) {
            ff::log::error(std::string("VantoAdManager: no notice host: ") + e.what());
        }
    }
    subscribe_to_bridge();
    InitAdParam();
    InitReqParam();
    world().on_scene_loaded(ff::Ref<ff::Object>(this),
                            [this](const std::string& name, int) { on_scene_loaded(name); });
}

void VantoAdManager::subscribe_to_bridge() {
    KVXBridge* bridge = KVXBridge::instance.get();
    if (!bridge) return;
    const ff::Ref<VantoAdManager> self(this);
    bridge->RewardCompleteCallBack.add([self](const std::string& p) {
        if (self) self->RewardVideo(p);
    });
    bridge->NativeInterstitialCloseCallBack.add([self](const std::string& p) {
        if (self) self->NativeInterstitialClose(p);
    });
    bridge->NativeBannerCloseCallBack.add([self](const std::string& p) {
        if (self) self->NativeBannerClose(p);
    });
    bridge->NativePatchCloseCallBack.add([self](const std::string& p) {
        if (self) self->NativePatchClose(p);
    });
}

void VantoAdManager::fields(ff::FieldList<VantoAdManager>& f) {
    f.field("channel", &VantoAdManager::channel)
        .field("isTest", &VantoAdManager::isTest)
        .field("isRefresh", &VantoAdManager::isRefresh)
        .field("bannerParam", &VantoAdManager::bannerParam)
        .field("setBannerIntervalTime", &VantoAdManager::setBannerIntervalTime)
        .field("kvxTools", &VantoAdManager::kvxTools)
        .field("isLog", &VantoAdManager::isLog)
        .field("sceneBanners", &VantoAdManager::sceneBanners)
        .method("NativeInterstitialClose", &VantoAdManager::NativeInterstitialClose);
}

// ===== Entry point ===========================================================

void VantoAdManager::ShowAD(const std::string& key, Action callBack) {
    switch (channel) {
        case Channel::NONE:
            if (callBack) callBack();
            ShowLog("广告调用 : → " + key);
            return;
        case Channel::OPPO:
            ShowAdData(key, &oppoShowAd, std::move(callBack));
            return;
        case Channel::VIVO:
            ShowAdData(key, &vivoShowAd, std::move(callBack));
            return;
        case Channel::XIAOMI:
            ShowAdData(key, &xmShowAd, std::move(callBack));
            return;
        case Channel::HUAWEI:
            ShowAdData(key, &hwShowAd, std::move(callBack));
            return;
    }
    // any other value: nothing at all
}

void VantoAdManager::ShowLog(const std::string& msg) const {
    if (isLog) ff::log::info("kvx:::" + msg);
}

const VantoAdManager::RuleList* VantoAdManager::channel_rules() const {
    switch (channel) {
        case Channel::OPPO:
            return &oppoShowAd;
        case Channel::VIVO:
            return &vivoShowAd;
        case Channel::XIAOMI:
            return &xmShowAd;
        case Channel::HUAWEI:
            return &hwShowAd;
        case Channel::NONE:
            break;
    }
    return nullptr;
}

// ===== Call-time rules =======================================================

void VantoAdManager::ShowAdData(const std::string& key, const RuleList* showAdParam, Action callBack) {
    std::shared_ptr<KVXShowAD> rule;
    if (auto it = adParamPool.find(key); it != adParamPool.end()) {
        rule = it->second;
    } else {
        try {
            rule = SearchAdParam(key, showAdParam);
            if (rule) {
                rule->key = key;
                adParamPool[key] = rule;
            } else {
                ShowLog("error!!!!! 未找到对应key的广告");
                decide(AdDecision::Kind::NoRule, key);
            }
        } catch (const RuleSearchError&) {
            ShowLog("error!!!!! 广告请求丢失");
            decide(AdDecision::Kind::RulesBroken, key);
        }
    }
    if (!rule) return;  // the action is dropped; the next call searches again

    const bool refreshing = std::any_of(adRefreshPool.begin(), adRefreshPool.end(),
                                        [&](const auto& e) { return e.first == key; });
    if (rule->isRefresh && !refreshing)
        adRefreshPool.emplace_back(key, static_cast<float>(rule->refreshTime));

    if (rule->isFirst) {
        if (!rule->isInterval) {
            schedule(rule, std::move(callBack));
            return;
        }
        if (auto it = intervalPool.find(key); it != intervalPool.end()) {
            if (it->second != 0) {
                ShowLog("存在间隔 , 间隔次数 - 1");
                it->second -= 1;
                decide(AdDecision::Kind::IntervalSwallowed, key, static_cast<float>(it->second));
                return;
            }
            ShowLog("无间隔 , 间隔次数 - 1");
            if (rule->stopInterval) rule->isInterval = false;
        }
        schedule(rule, std::move(callBack));
        intervalPool[key] = rule->interval;
        return;
    }

    // isFirst off: the key's first call in the run shows nothing.
    ShowLog("首次不弹出 , 下次调用弹出");
    rule->isFirst = true;
    if (rule->isInterval) {
        ShowLog("存在间隔 , 间隔次数 - 1");
        if (!intervalPool.contains(key)) intervalPool[key] = rule->interval - 1;
    }
    if (rule->isCD) {
        ShowLog("存在时间间隔 ，开启计时");
        CDTimePool[rule->key] = static_cast<float>(rule->CDTime);
    }
    decide(AdDecision::Kind::FirstCallSkipped, key);
}

std::shared_ptr<KVXShowAD> VantoAdManager::SearchAdParam(const std::string& key,
                                                         const RuleList* showAdParam) {
    if (!showAdParam) throw RuleSearchError("no rule list");
    for (const auto& r : *showAdParam) {
        if (!r) throw RuleSearchError("an unusable rule record comes before the key's rule");
        if (r->key == key) return std::make_shared<KVXShowAD>(*r);
    }
    return nullptr;
}

void VantoAdManager::schedule(const std::shared_ptr<KVXShowAD>& rule, Action callBack) {
    const float delay = rule->isDealyTime ? static_cast<float>(rule->delayTime) : 0.0f;
    decide(AdDecision::Kind::Scheduled, rule->key, delay, rule->showAdType, rule->param);
    start_routine(DelayTimeAd(delay, rule, std::move(callBack)));
}

ff::Routine VantoAdManager::DelayTimeAd(float time, std::shared_ptr<KVXShowAD> showAdData, Action callBack) {
    co_await ff::wait_seconds(time);
    RequestAd(showAdData.get(), showAdData ? showAdData->param : 0, std::move(callBack));
}

// ===== Request-time rules ====================================================

void VantoAdManager::RequestAd(KVXShowAD* adShow, int32_t param, Action callBack) {
    if (!adShow) {
        ShowLog("error !!!!!! 广告请求丢失");
        decide(AdDecision::Kind::RequestLost, {});
        return;
    }
    KVXShowAD& rule = *adShow;

    // Pause. While another paused request waits for its interstitial the
    // time scale is already 0: remember the value from before that pause.
    const bool pause_was_pending = !nativeInterstitialClosePauseDict.empty();
    const bool slot_was_pending = nativeInterstitialClosePauseDict.contains(param);
    if (rule.isPause) {
        const float before = pause_was_pending ? nativeInterstitialClosePauseDict.begin()->second.timeScale
                                               : world().time.time_scale;
        world().time.time_scale = 0;
        ShowLog("游戏暂停");
        decide(AdDecision::Kind::Paused, rule.key, before);
        nativeInterstitialClosePauseDict[param] = TimeScaleRestore{ff::Ref<VantoAdManager>(this), before};
    }

    const bool shown = cooled_down(rule);
    if (shown) {
        if (rule.isRemoveKey)
            std::erase_if(adRefreshPool, [&](const auto& e) { return e.first == rule.removeKey; });
        dispatch(rule, param, callBack);
    }

    // Only a native interstitial that the Java side will close ends a pause
    // later; any other outcome ends it now, so the game never stays frozen.
    const KVXBridge* bridge = KVXBridge::instance.get();
    const bool waits_for_close =
        shown && rule.showAdType == ShowAdType::showNativeInterstitialAd && bridge && bridge->ao;
    if (rule.isPause && !waits_for_close) end_pause_early(param, pause_was_pending, slot_was_pending);
}

bool VantoAdManager::cooled_down(KVXShowAD& rule) {
    if (!rule.isCD) return true;
    const auto it = CDTimePool.find(rule.key);
    if (it != CDTimePool.end() && it->second > 0) {
        ShowLog("存在间隔剩余间隔" + ad_decimal(it->second) + "秒");
        decide(AdDecision::Kind::CoolDownRefused, rule.key, it->second);
        return false;
    }
    ShowLog("无间隔 ，弹出 ，开始计时");
    const bool had_entry = it != CDTimePool.end();
    CDTimePool[rule.key] = static_cast<float>(rule.CDTime);
    if (had_entry && rule.stopCDTime) rule.isCD = false;
    return true;
}

// A paused request that leaves no interstitial to wait for. When it made the
// pause, the game runs again now; when an earlier paused request still waits
// for its interstitial, that one's close ends the pause (this request's own
// entry, if it added one, goes).
void VantoAdManager::end_pause_early(int32_t param, bool pause_was_pending, bool slot_was_pending) {
    auto it = nativeInterstitialClosePauseDict.find(param);
    if (it == nativeInterstitialClosePauseDict.end()) return;
    if (!pause_was_pending) {
        const TimeScaleRestore restore = it->second;
        nativeInterstitialClosePauseDict.erase(it);
        restore();
    } else if (!slot_was_pending) {
        nativeInterstitialClosePauseDict.erase(it);
    }
}

void VantoAdManager::dispatch(KVXShowAD& rule, int32_t param, Action callBack) {
    decide(AdDecision::Kind::Requested, rule.key, 0, rule.showAdType, param);
    KVXBridge* b = KVXBridge::instance.get();
    switch (rule.showAdType) {
        case ShowAdType::showBanner:
            if (b) b->ShowBanner(param);
            break;
        case ShowAdType::closeBanner:
            if (b) b->CloseBanner(param);
            break;
        case ShowAdType::showNativeBanner:
            if (b) b->ShowNativeBanner(param);
            break;
        case ShowAdType::closeNativeBanner:
            if (b) b->CloseNativeBanner(param);
            break;
        case ShowAdType::showInterstitialAd:
            if (b) b->ShowInterstitialAd(param);
            break;
        case ShowAdType::showRewardVideo:
            ShowRewardVideo(param, std::move(callBack));
            break;
        case ShowAdType::showNativeInterstitialAd:
            nativeInterstitialCloseDict[param] = std::move(callBack);
            if (b) b->ShowNativeInterstitialAd(param);
            break;
        case ShowAdType::showSplashAd:
            break;
        case ShowAdType::showNativePatch:
            if (b) b->ShowNativePatch(param);
            break;
        case ShowAdType::closeNativePatch:
            if (b) b->CloseNativePatch(param);
            break;
    }
}

void VantoAdManager::ShowRewardVideo(int32_t param, Action callBack) {
    if (KVXBridge* b = KVXBridge::instance.get()) b->ShowRewardVideo(param);
    rewardCompleteDict[param] = std::move(callBack);
}

// ===== SDK events ============================================================

void VantoAdManager::RewardVideo(const std::string& param) {
    const auto n = slot_number(param);
    if (!n) return;
    const auto it = rewardCompleteDict.find(*n);
    if (it == rewardCompleteDict.end()) return;
    const Action action = std::move(it->second);
    rewardCompleteDict.erase(it);  // first: a second event for the slot pays nothing
    if (action) action();
}

void VantoAdManager::NativeInterstitialClose(const std::string& param) {
    const auto n = slot_number(param);
    if (!n) return;
    Action action;
    if (auto it = nativeInterstitialCloseDict.find(*n);
        it != nativeInterstitialCloseDict.end() && it->second) {
        action = std::move(it->second);
        nativeInterstitialCloseDict.erase(it);
    }
    std::optional<TimeScaleRestore> restore;
    if (auto it = nativeInterstitialClosePauseDict.find(*n); it != nativeInterstitialClosePauseDict.end()) {
        restore = it->second;
        nativeInterstitialClosePauseDict.erase(it);
    }
    // The game's action runs while still paused; the pause ends right after,
    // also when the action throws.
    try {
        if (action) action();
    } catch (...) {
        if (restore) (*restore)();
        throw;
    }
    if (restore) (*restore)();
}

// ===== Slots =================================================================

void VantoAdManager::InitAdParam() {
    switch (channel) {
        case Channel::OPPO:
            init_slots(*this, oppoAdParams, "Ad/Init/OPPO");
            break;
        case Channel::VIVO:
            init_slots(*this, vivoAdParams, "Ad/Init/VIVO");
            break;
        case Channel::XIAOMI:
            init_slots(*this, xmAdParams, "Ad/Init/XM");
            break;
        case Channel::HUAWEI:
            init_slots(*this, hwAdParams, "Ad/Init/HW");
            break;
        case Channel::NONE:
            break;
    }
}

void VantoAdManager::InitReqParam() {
    switch (channel) {
        case Channel::OPPO:
            load_rules(oppoShowAd, "Ad/Req/OPPO");
            break;
        case Channel::VIVO:
            load_rules(vivoShowAd, "Ad/Req/VIVO");
            break;
        case Channel::XIAOMI:
            load_rules(xmShowAd, "Ad/Req/XM");
            break;
        case Channel::HUAWEI:
            load_rules(hwShowAd, "Ad/Req/HW");
            break;
        case Channel::NONE:
            break;
    }
}

void VantoAdManager::InitAd(InitAdType adType, const std::string& adId, const std::string& openId,
                            int32_t param, int32_t limit, const std::string& Style) {
    KVXBridge* b = KVXBridge::instance.get();
    if (!b) return;
    switch (adType) {
        case InitAdType::initBanner:
            b->InitBanner(adId, openId, param, limit);
            break;
        case InitAdType::initNativeBanner:
            b->InitNativeBanner("NativeBanner" + Style + "_" + adId, openId, param, limit);
            break;
        case InitAdType::initNativeInterstitialAd:
            b->InitNativeInterstitialAd("NativeStyle" + Style + "_" + adId, openId, param, limit);
            break;
        case InitAdType::initRewardVideo:
            b->InitRewardVideo(adId, openId, param, limit);
            break;
        case InitAdType::initNativePatch:
            b->InitNativePatch("NativePatch" + Style + "_" + adId, openId, param, limit);
            break;
    }
}

void VantoAdManager::ShowToast(const std::string& msg) {
    if (!ff::platform::java()) return;  // only where a Java side shows toasts
    if (KVXBridge* b = KVXBridge::instance.get()) b->ShowToast(msg);
}

void VantoAdManager::Execute(const ff::Object*) {
    if (Print_Action) Print_Action();
}

void VantoAdManager::Change() {
    if (VantoAdManager* m = _instance.get()) ff::log::info(ad_decimal(m->world().time.time_scale));
}

// ===== Frame step ============================================================

void VantoAdManager::update() {
    Subtraction();
    AdRefreshPool();
    quit_keys();
    banner_timer(world().time.delta_time());
}

void VantoAdManager::Subtraction() {
    const float dt = world().time.delta_time();
    for (auto& [key, left] : CDTimePool) left = std::max(left - dt, 0.0f);
}

void VantoAdManager::AdRefreshPool() {
    const float dt = world().time.delta_time();
    for (size_t i = 0; i < adRefreshPool.size(); ++i) {  // ShowAD may change the pool
        adRefreshPool[i].second -= dt;
        if (adRefreshPool[i].second > 0) continue;
        const std::string key = adRefreshPool[i].first;
        const std::optional<float> period = shared_refresh_time(key);
        if (!period) {  // no rule to re-arm from: the key stops refreshing
            adRefreshPool.erase(adRefreshPool.begin() + static_cast<std::ptrdiff_t>(i--));
            continue;
        }
        adRefreshPool[i].second = *period;
        decide(AdDecision::Kind::Refreshed, key);
        ShowAD(key, {});
    }
}

// The period of the first rule with `key` in the store's list (the shared
// rule, not the working copy); the working copy's when the list cannot be
// searched.
std::optional<float> VantoAdManager::shared_refresh_time(const std::string& key) const {
    try {
        if (const auto rule = const_cast<VantoAdManager*>(this)->SearchAdParam(key, channel_rules()))
            return static_cast<float>(rule->refreshTime);
    } catch (const RuleSearchError&) {}
    if (auto it = adParamPool.find(key); it != adParamPool.end())
        return static_cast<float>(it->second->refreshTime);
    return std::nullopt;
}

void VantoAdManager::quit_keys() {
    const ff::Input* in = world().find_system<ff::Input>();
    if (!in || !(in->key_down(ff::key::escape) || in->key_down(ff::key::backspace))) return;
    if (KVXBridge* b = KVXBridge::instance.get()) b->OnQuitGame();
}

// ===== Banners ===============================================================

void VantoAdManager::banner_timer(float dt) {
    timer += dt;
    if (!isRefresh || timer < setBannerIntervalTime) return;
    timer = 0;
    if (!showBannerAble) return;
    if (bannerId < 0 || static_cast<size_t>(bannerId) >= bannerParam.size()) return;
    ShowLog("请求的下标" + std::to_string(bannerId));
    RequestAd(&bannerParam[static_cast<size_t>(bannerId)], bannerParam[static_cast<size_t>(bannerId)].param,
              {});
}

void VantoAdManager::ShowBannerAble(bool value) {
    showBannerAble = value;
    switch_banner(value);
}

void VantoAdManager::switch_banner(bool on) {
    if (bannerId < 0 || static_cast<size_t>(bannerId) >= bannerParam.size()) return;  // skipped
    KVXShowAD& rule = bannerParam[static_cast<size_t>(bannerId)];
    if (on) {
        timer = 0;
        ShowLog("请求的下标" + std::to_string(bannerId));
        RequestAd(&rule, rule.param, {});
        return;
    }
    KVXShowAD close = rule;
    close.showAdType = rule.showAdType == ShowAdType::showNativeBanner ? ShowAdType::closeNativeBanner
                                                                       : ShowAdType::closeBanner;
    ShowLog("请求的下标" + std::to_string(bannerId));
    RequestAd(&close, rule.param, {});
}

void VantoAdManager::SetBannerId(int32_t id) {
    if (id != bannerId) ShowBannerAble(false);  // closes the current banner
    bannerId = id;
    ShowLog("当前banner下标" + std::to_string(bannerId));
    ShowBannerAble(true);
}

void VantoAdManager::on_scene_loaded(const std::string& scene_name) {
    if (!isRefresh) return;
    for (const SceneBanner& e : sceneBanners) {  // every match applies: the last one stays
        if (e.sceneName != scene_name) continue;
        SetBannerId(e.bannerId);
        setBannerIntervalTime = static_cast<float>(e.interval);
    }
}

}  // namespace ads
