/*
 * Runs the adverts of the chosen store: loads its slots and placement rules at start, then takes
 * requests by placement key through ShowAD(). The channel picks a row of kStoreLists, which leads
 * to the member lists that loading fills and requests search. Each frame, update() lowers
 * cool-downs, repeats keys whose refresh is due and re-requests the current banner. SDK calls go
 * out through KVXBridge, and its close and reward events come back to handlers subscribed in
 * awake(). The bridge must therefore exist before subscribing and before slots are initialised.
 */
#include "ads/service/vanto_ad_manager.h"

#include "ads/service/ad_records.h"
#include "ads/service/ad_store.h"
#include "ads/service/kvx_bridge.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/platform/java_interop.h"

#include <algorithm>
#include <charconv>

namespace ads {

// Index: statics and helpers · creation · entry point · slots · frame step ·
// banners. The call-time and request-time rules and the SDK event handlers
// are in vanto_ad_rules.cpp.

// ===== Statics and helpers ===================================================

ff::Ref<VantoAdManager> VantoAdManager::_instance;
VantoAdManager::Action VantoAdManager::Print_Action;

namespace {

// A function-local static is built on first use, so overrides can be set before any manager
// exists. awake() reads them once; a later change has no effect on a running manager.
AdOverrides& overrides() {
    static AdOverrides o;
    return o;
}

// Loads a store's slot records and initialises each slot in list order.
template <class R>
void init_slots(VantoAdManager& m, std::vector<std::shared_ptr<const R>>& list, const char* folder) {
    AdRecords<R> loaded = load_ad_records<R>(folder);
    // Problems are logged and loading goes on with whatever records came back.
    for (const AdRecordProblem& p : loaded.problems) ff::log::error("ad slot data " + p.line());
    list = std::move(loaded.records);
    for (const auto& r : list) {
        if (!r) {
            m.ShowLog("error !!!!!! 广告参数为丢失");
            continue;
        }
        // Test ids apply to HUAWEI alone; on the other stores isTest does not change the id.
        const bool test_id = m.channel == Channel::HUAWEI && m.isTest;
        m.InitAd(r->adType, test_id ? r->testAdId : r->adId, r->openId, r->param, r->limit, r->style);
    }
}

void load_rules(VantoAdManager::RuleList& list, const char* folder) {
    AdRecords<KVXShowAD> loaded = load_ad_records<KVXShowAD>(folder);
    for (const AdRecordProblem& p : loaded.problems) ff::log::error("placement rule " + p.line());
    list = std::move(loaded.records);
}

// The manager's lists of each store: its placement rules and its slot
// records (the folders come from the store table, ad_stores()).
template <class R, std::vector<std::shared_ptr<const R>> VantoAdManager::*Slots>
void init_store_slots(VantoAdManager& m, const char* folder) {
    // Taking the member list as a template argument gives every store a function of the same type,
    // so stores with different record types fit in one table.
    init_slots(m, m.*Slots, folder);
}

struct StoreLists {
    Channel channel;
    VantoAdManager::RuleList VantoAdManager::*rules;
    void (*init_slots)(VantoAdManager&, const char* folder);
};

// A store needs a row here as well as an entry found by ad_store_of(); with either missing, its
// slots and rules are not loaded.
constexpr StoreLists kStoreLists[] = {
    {Channel::OPPO, &VantoAdManager::oppoShowAd, &init_store_slots<OPPOData, &VantoAdManager::oppoAdParams>},
    {Channel::VIVO, &VantoAdManager::vivoShowAd, &init_store_slots<VIVOData, &VantoAdManager::vivoAdParams>},
    {Channel::XIAOMI, &VantoAdManager::xmShowAd, &init_store_slots<XMData, &VantoAdManager::xmAdParams>},
    {Channel::HUAWEI, &VantoAdManager::hwShowAd, &init_store_slots<HWData, &VantoAdManager::hwAdParams>},
};

// The lists and folders of `channel`'s store; nullptr for NONE and any other value.
const StoreLists* store_lists(Channel channel) {
    for (const StoreLists& l : kStoreLists)
        if (l.channel == channel) return &l;
    return nullptr;
}

}  // namespace

std::string ad_decimal(float value) {
    char buf[32];
    // Writes the shortest text that reads back as the same float, independent of locale: 0.5f
    // gives "0.5" and 1.0f gives "1".
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("?");
}

void VantoAdManager::set_overrides(AdOverrides o) { overrides() = o; }

void TimeScaleRestore::operator()() const {
    // The restore may run after the manager is gone, and then does nothing. Otherwise it puts back
    // the stored scale, not 1: a game slowed to 0.5 returns to 0.5.
    VantoAdManager* m = manager.get();
    if (!m) return;
    m->world().time.time_scale = timeScale;
    m->ShowLog("游戏恢复 : timeScale = " + ad_decimal(timeScale));
    m->decide(AdDecision::Kind::Resumed, {}, timeScale);
}

void VantoAdManager::decide(AdDecision::Kind kind, const std::string& key, float value, ShowAdType op,
                            int32_t param, std::int64_t count) const {
    if (onDecision) onDecision(AdDecision{kind, key, op, param, value, count});
}

// ===== Creation ==============================================================

void VantoAdManager::awake() {
    // The copy returns before loading or subscribing, so slots are not initialised twice and no
    // event gets a second handler.
    if (_instance && _instance.get() != this) {
        world().destroy(game_object());  // a reloaded scene's copy: the first one stays
        return;
    }
    _instance = this;
    world().dont_destroy_on_load(game_object());
    // Must come before InitAdParam() and InitReqParam(), which choose their folders and lists by
    // channel.
    if (overrides().channel) channel = *overrides().channel;
    if (overrides().isLog) isLog = *overrides().isLog;

    // A missing template is logged, not fatal: with no bridge, subscribing and InitAd() return at
    // once, while the placement rules still load.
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
    // The ids from add() are dropped, so these handlers stay on the bridge for its whole life.
    // Each one tests the reference first, which makes an event after the manager's destruction
    // harmless.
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
        .field("pauseTimeLimit", &VantoAdManager::pauseTimeLimit)
        .method("NativeInterstitialClose", &VantoAdManager::NativeInterstitialClose);
}

// ===== Entry point ===========================================================

void VantoAdManager::ShowAD(const std::string& key, Action callBack) {
    if (channel == Channel::NONE) {
        // Without a store the action runs at once, inside this call, so the game continues as if
        // the advert had finished.
        if (callBack) callBack();
        ShowLog("广告调用 : → " + key);
        return;
    }
    if (const RuleList* rules = channel_rules()) ShowAdData(key, rules, std::move(callBack));
    // any other value: nothing at all
}

void VantoAdManager::ShowLog(const std::string& msg) const {
    if (isLog) ff::log::info("kvx:::" + msg);
}

const VantoAdManager::RuleList* VantoAdManager::channel_rules() const {
    const StoreLists* lists = store_lists(channel);
    // Points at the manager's own member, so it follows a later reload of the list; nullptr for a
    // channel without a row.
    return lists ? &(this->*(lists->rules)) : nullptr;
}

// ===== Slots =================================================================

void VantoAdManager::InitAdParam() {
    const StoreLists* lists = store_lists(channel);
    const AdStore* store = ad_store_of(channel);
    if (lists && store) lists->init_slots(*this, store->init_folder);
}

void VantoAdManager::InitReqParam() {
    const StoreLists* lists = store_lists(channel);
    const AdStore* store = ad_store_of(channel);
    if (lists && store) load_rules(this->*(lists->rules), store->req_folder);
}

void VantoAdManager::InitAd(InitAdType adType, const std::string& adId, const std::string& openId,
                            int32_t param, int32_t limit, const std::string& Style) {
    KVXBridge* b = KVXBridge::instance.get();
    if (!b) return;
    // Native formats carry their style inside the id: adId "abc" with Style "2" becomes
    // "NativeBanner2_abc", and an empty Style gives "NativeBanner_abc". Banners and reward videos
    // pass the id unchanged.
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
    pause_watch();
    // Cool-downs go down before the refresh pool runs, so a request repeated in this frame sees
    // this frame's values.
    Subtraction();
    AdRefreshPool();
    quit_keys();
    banner_timer(world().time.delta_time());
}

void VantoAdManager::Subtraction() {
    const float dt = world().time.delta_time();
    // Stops at zero and keeps the entry: 0.01 s left minus a 0.016 s frame gives 0, not -0.006.
    for (auto& [key, left] : CDTimePool) left = std::max(left - dt, 0.0f);
}

void VantoAdManager::AdRefreshPool() {
    const float dt = world().time.delta_time();
    // Walks by index because ShowAD() may add or remove entries, which would invalidate iterators
    // and references into the vector.
    for (size_t i = 0; i < adRefreshPool.size(); ++i) {  // ShowAD may change the pool
        adRefreshPool[i].second -= dt;
        if (adRefreshPool[i].second > 0) continue;
        // Copied, since the key is still needed after the entry may have moved or been erased.
        const std::string key = adRefreshPool[i].first;
        const std::optional<float> period = shared_refresh_time(key);
        if (!period) {  // no rule to re-arm from: the key stops refreshing
            // The index steps back so the entry that slides into this place is not skipped. At
            // index 0 the unsigned value wraps round and the loop's ++i brings it back to 0.
            adRefreshPool.erase(adRefreshPool.begin() + static_cast<std::ptrdiff_t>(i--));
            continue;
        }
        // Re-armed before ShowAD(), while the index surely still names this key. The overshoot is
        // dropped: an entry at -0.006 with a period of 30 restarts at 30. A period of 0 makes the
        // key due every frame.
        adRefreshPool[i].second = *period;
        decide(AdDecision::Kind::Refreshed, key);
        ShowAD(key, {});
    }
}

// The period of the first rule with `key` in the store's list (the shared
// rule, not the working copy); the working copy's when the list cannot be
// searched.
std::optional<float> VantoAdManager::shared_refresh_time(const std::string& key) const {
    // A search that finds no rule falls through to the working copy just as a throwing one does.
    // Only when both are lacking does the result become nullopt, which makes AdRefreshPool() drop
    // the key.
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
    // Only passes the wish on; nothing here ends the game.
    if (KVXBridge* b = KVXBridge::instance.get()) b->OnQuitGame();
}

// ===== Banners ===============================================================

void VantoAdManager::banner_timer(float dt) {
    // Counts even while isRefresh is off, so turning it on after a long pause can bring a request
    // at once.
    timer += dt;
    if (!isRefresh || timer < setBannerIntervalTime) return;
    // Reset before the visibility test, so a hidden banner uses up its intervals instead of
    // leaving a request waiting.
    timer = 0;
    if (!showBannerAble) return;
    // SetBannerId() stores any number, so the range is tested at each use; an index outside
    // bannerParam requests nothing.
    if (bannerId < 0 || static_cast<size_t>(bannerId) >= bannerParam.size()) return;
    ShowLog("请求的下标" + std::to_string(bannerId));
    // Goes straight to RequestAd() with the entry from bannerParam; no placement key is looked up
    // on this path.
    RequestAd(&bannerParam[static_cast<size_t>(bannerId)], bannerParam[static_cast<size_t>(bannerId)].param,
              {});
}

void VantoAdManager::ShowBannerAble(bool value) {
    // The flag also governs banner_timer(): while it is false, no timed request brings the banner
    // back.
    showBannerAble = value;
    switch_banner(value);
}

void VantoAdManager::switch_banner(bool on) {
    if (bannerId < 0 || static_cast<size_t>(bannerId) >= bannerParam.size()) return;  // skipped
    KVXShowAD& rule = bannerParam[static_cast<size_t>(bannerId)];
    if (on) {
        // The next timed request then comes a full interval after this one.
        timer = 0;
        ShowLog("请求的下标" + std::to_string(bannerId));
        RequestAd(&rule, rule.param, {});
        return;
    }
    // Changes a copy, so the entry in bannerParam keeps its show operation for the next time it is
    // switched on.
    KVXShowAD close = rule;
    // Every type other than showNativeBanner is closed as a plain banner.
    close.showAdType = rule.showAdType == ShowAdType::showNativeBanner ? ShowAdType::closeNativeBanner
                                                                       : ShowAdType::closeBanner;
    ShowLog("请求的下标" + std::to_string(bannerId));
    RequestAd(&close, rule.param, {});
}

void VantoAdManager::SetBannerId(int32_t id) {
    // Has to run while bannerId still holds the old index. Going from 0 to 2 closes entry 0,
    // stores 2, then requests entry 2. Setting the same id again skips the close and just requests
    // once more.
    if (id != bannerId) ShowBannerAble(false);  // closes the current banner
    bannerId = id;
    ShowLog("当前banner下标" + std::to_string(bannerId));
    // Leaves banners switched on, even if they had been hidden before the call.
    ShowBannerAble(true);
}

void VantoAdManager::on_scene_loaded(const std::string& scene_name) {
    if (!isRefresh) return;
    // With two entries for one scene, the first banner is requested and then closed again when the
    // second has another id. A scene without an entry keeps the current banner and interval.
    for (const SceneBanner& e : sceneBanners) {  // every match applies: the last one stays
        if (e.sceneName != scene_name) continue;
        SetBannerId(e.bannerId);
        // The request in SetBannerId() has normally set the timer to 0, so the new interval counts
        // from there. An interval of 0 makes banner_timer() fire every frame.
        setBannerIntervalTime = static_cast<float>(e.interval);
    }
}

}  // namespace ads
