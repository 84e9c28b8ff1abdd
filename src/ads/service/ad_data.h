#pragma once
// Channel ad data: one record per advert slot that the store's native ad SDK
// must initialise when the game starts. Stored one record per JSON file under
// Resources/Ad/Init/<store> (docs/ad-data.md); absent fields keep the
// defaults below. The loaded records are shared and never changed.

#include "ads/service/channel.h"
#include "engine/data/fields.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace ads {

// Which SDK initialisation a slot asks for.
enum class InitAdType : int32_t {
    initBanner = 0,                // slot id: adId
    initNativeBanner = 1,          // slot id: "NativeBanner" + style + "_" + adId
    initNativeInterstitialAd = 2,  // slot id: "NativeStyle" + style + "_" + adId
    initRewardVideo = 3,           // slot id: adId
    initNativePatch = 4,           // slot id: "NativePatch" + style + "_" + adId
};

}  // namespace ads

template <> struct ff::EnumNames<ads::InitAdType> {
    static constexpr std::array<std::pair<ads::InitAdType, const char*>, 5> values{{
        {ads::InitAdType::initBanner, "initBanner"},
        {ads::InitAdType::initNativeBanner, "initNativeBanner"},
        {ads::InitAdType::initNativeInterstitialAd, "initNativeInterstitialAd"},
        {ads::InitAdType::initRewardVideo, "initRewardVideo"},
        {ads::InitAdType::initNativePatch, "initNativePatch"},
    }};
};

namespace ads {

struct AdData {
    Channel channel = Channel::NONE;  // overwritten by the store subtype on load
    InitAdType adType = InitAdType::initNativeBanner;
    std::string openId;    // passed to the SDK unchanged
    int32_t param = 0;     // slot number shared with rules and SDK events
    int32_t limit = -1;    // passed to the SDK unchanged
    std::string style;     // native style name, part of the slot id
    std::string adId;      // the store's id for the slot
    std::string testAdId;  // used instead of adId: Huawei with isTest only

    // The field table of AdData and of each store subtype (ad_data.cpp).
    static void fields(ff::FieldList<AdData>& f);
};

// The four stores' records: the same fields; loading writes `store` into
// `channel`, whatever the file says.
struct OPPOData : AdData {
    static constexpr Channel store = Channel::OPPO;
    static void fields(ff::FieldList<OPPOData>& f);
};
struct VIVOData : AdData {
    static constexpr Channel store = Channel::VIVO;
    static void fields(ff::FieldList<VIVOData>& f);
};
struct XMData : AdData {
    static constexpr Channel store = Channel::XIAOMI;
    static void fields(ff::FieldList<XMData>& f);
};
struct HWData : AdData {
    static constexpr Channel store = Channel::HUAWEI;
    static void fields(ff::FieldList<HWData>& f);
};

}  // namespace ads
