#pragma once
// Placement rules: one record per placement key, naming the advert operation
// the key triggers and the counters and timers that decide when it is really
// carried out. Stored one record per JSON file under Resources/Ad/Req/<store>
// (docs/ad-data.md). Counts are numbers of calls; times are whole seconds of
// scaled game time. The loaded records are shared: the request pipeline works
// on a private copy per placement key.

#include "engine/data/fields.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ads {

// The advert operation a rule triggers.
enum class ShowAdType : int32_t {
    showBanner = 0,
    closeBanner = 1,
    showNativeBanner = 2,
    closeNativeBanner = 3,
    showInterstitialAd = 4,
    showRewardVideo = 5,           // the caller's action runs when the video was watched to the end
    showNativeInterstitialAd = 6,  // the caller's action runs when it closes or fails
    showSplashAd = 7,              // no SDK call
    showNativePatch = 8,
    closeNativePatch = 9,
};

}  // namespace ads

template <> struct ff::EnumNames<ads::ShowAdType> {
    static constexpr std::array<std::pair<ads::ShowAdType, const char*>, 10> values{{
        {ads::ShowAdType::showBanner, "showBanner"},
        {ads::ShowAdType::closeBanner, "closeBanner"},
        {ads::ShowAdType::showNativeBanner, "showNativeBanner"},
        {ads::ShowAdType::closeNativeBanner, "closeNativeBanner"},
        {ads::ShowAdType::showInterstitialAd, "showInterstitialAd"},
        {ads::ShowAdType::showRewardVideo, "showRewardVideo"},
        {ads::ShowAdType::showNativeInterstitialAd, "showNativeInterstitialAd"},
        {ads::ShowAdType::showSplashAd, "showSplashAd"},
        {ads::ShowAdType::showNativePatch, "showNativePatch"},
        {ads::ShowAdType::closeNativePatch, "closeNativePatch"},
    }};
};

namespace ads {

// The operation's name ("showRewardVideo"), also the Java method it calls.
const char* show_ad_type_name(ShowAdType t);

struct KVXShowAD {
    bool isFirst = true;      // false: the key's first call in a run shows nothing
    bool isInterval = false;  // after a show, swallow the next `interval` calls
    int32_t interval = 0;
    ShowAdType showAdType = ShowAdType::showBanner;
    bool stopInterval = false;  // the first call that finds the count run out ends the counting
    int32_t param = 0;          // slot number passed to the SDK
    bool isPause = false;       // game time scale 0 while the request runs
    bool isCD = false;          // after a show, refuse requests for CDTime seconds
    int32_t CDTime = 0;
    bool stopCDTime = false;   // the first request after a cool-down ends the cool-down checks
    bool isDealyTime = false;  // make the request only after delayTime seconds
    int32_t delayTime = 0;
    bool isRefresh = false;  // request the key again by itself every refreshTime seconds
    int32_t refreshTime = 0;
    bool isRemoveKey = false;  // this key's request stops the refresh of removeKey
    std::string removeKey;
    std::string key;  // the placement key answered (exact text)

    // What makes the values unusable, one text per field ("field CDTime:
    // negative time -5"); empty: a usable rule. The game and `flagfront ads
    // check` both refuse a rule with problems.
    std::vector<std::string> problems() const;

    static void fields(ff::FieldList<KVXShowAD>& f);
};

}  // namespace ads
