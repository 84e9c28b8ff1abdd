// VantoAdManager's placement rules: the call-time rules (first call,
// interval, refresh, delay), the request-time rules (pause, cool-down,
// refresh removal, the advert operation) and the SDK event handlers that
// finish a reward video or a native interstitial.

#include "ads/service/kvx_bridge.h"
#include "ads/service/vanto_ad_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <algorithm>
#include <charconv>

namespace ads {

namespace {

// A slot number from the decimal text of an SDK event; nullopt for anything else.
std::optional<int32_t> slot_number(const std::string& text) {
    int32_t n = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return n;
}

}  // namespace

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
                decide(AdDecision::Kind::IntervalSwallowed, key, static_cast<float>(it->second),
                       ShowAdType::showBanner, 0, it->second);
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
    decide(AdDecision::Kind::Scheduled, rule->key, delay, rule->showAdType, rule->param,
           rule->isDealyTime ? rule->delayTime : 0);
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
    bool waits_for_close = false;
    if (shown) {
        if (rule.isRemoveKey)
            std::erase_if(adRefreshPool, [&](const auto& e) { return e.first == rule.removeKey; });
        waits_for_close = dispatch(rule, param, std::move(callBack));
    }

    // Only a native interstitial that the Java side took ends a pause later;
    // any other outcome ends it now, so the game never stays frozen.
    if (rule.isPause && !waits_for_close) end_pause_early(param, pause_was_pending, slot_was_pending);
    // A show the Java side did not take has failed: its action runs now, as
    // for a failure the SDK reports.
    if (shown && rule.showAdType == ShowAdType::showNativeInterstitialAd && !waits_for_close) {
        ShowLog("error!!!!! 原生插屏调用失败");
        if (auto it = nativeInterstitialCloseDict.find(param); it != nativeInterstitialCloseDict.end()) {
            const Action action = std::move(it->second);
            nativeInterstitialCloseDict.erase(it);
            if (action) action();
        }
    }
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

bool VantoAdManager::dispatch(KVXShowAD& rule, int32_t param, Action callBack) {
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
            return b && b->ShowNativeInterstitialAd(param);
        case ShowAdType::showSplashAd:
            break;
        case ShowAdType::showNativePatch:
            if (b) b->ShowNativePatch(param);
            break;
        case ShowAdType::closeNativePatch:
            if (b) b->CloseNativePatch(param);
            break;
    }
    return false;
}

void VantoAdManager::ShowRewardVideo(int32_t param, Action callBack) {
    if (KVXBridge* b = KVXBridge::instance.get()) b->ShowRewardVideo(param);
    rewardCompleteDict[param] = std::move(callBack);
}

// A pause that waits for a native interstitial's close ends by itself after
// pauseTimeLimit seconds of real time, should the close never come.
void VantoAdManager::pause_watch() {
    if (nativeInterstitialClosePauseDict.empty()) {
        paused_for_ = 0;
        return;
    }
    paused_for_ += world().time.unscaled_delta_time();
    if (pauseTimeLimit <= 0 || paused_for_ < pauseTimeLimit) return;
    std::string slots;
    for (const auto& [slot, restore] : nativeInterstitialClosePauseDict)
        slots += (slots.empty() ? "" : ", ") + std::to_string(slot);
    const TimeScaleRestore restore = nativeInterstitialClosePauseDict.begin()->second;
    nativeInterstitialClosePauseDict.clear();
    paused_for_ = 0;
    ff::log::warning("kvx: no close of the native interstitial (slot " + slots + ") came within " +
                     ad_decimal(pauseTimeLimit) + " s; the game runs again");
    restore();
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

}  // namespace ads
