/*
 * Names advert operations, checks placement rules for unusable numbers and lists the rule's fields
 * for loading by name.
 */
#include "ads/service/kvx_show_ad.h"

#include "engine/data/reflection.h"

namespace ads {

// Searches the EnumNames table; a number outside it, such as 42, gives "unknown". The texts are
// literals, so callers never free them.
const char* show_ad_type_name(ShowAdType t) {
    for (auto& [value, name] : ff::EnumNames<ShowAdType>::values)
        if (value == t) return name;
    return "unknown";
}

// Collects every problem instead of stopping at the first. Values are checked even when their
// switch is off: CDTime -5 is reported with isCD false. Zero passes.
std::vector<std::string> KVXShowAD::problems() const {
    std::vector<std::string> out;
    const std::pair<const char*, int32_t> times[] = {
        {"CDTime", CDTime}, {"delayTime", delayTime}, {"refreshTime", refreshTime}};
    for (auto [name, value] : times)
        if (value < 0)
            out.push_back(std::string("field ") + name + ": negative time " + std::to_string(value));
    if (interval < 0)
        out.push_back("field interval: negative count " + std::to_string(interval) +
                      " (after its first show the key would never show again)");
    return out;
}

void KVXShowAD::fields(ff::FieldList<KVXShowAD>& f) {
    // Stored records use these exact names, including the spelling isDealyTime; changing one here
    // cuts off the values saved under it.
    f.field("isFirst", &KVXShowAD::isFirst)
        .field("isInterval", &KVXShowAD::isInterval)
        .field("interval", &KVXShowAD::interval)
        .field("showAdType", &KVXShowAD::showAdType)
        .field("stopInterval", &KVXShowAD::stopInterval)
        .field("param", &KVXShowAD::param)
        .field("isPause", &KVXShowAD::isPause)
        .field("isCD", &KVXShowAD::isCD)
        .field("CDTime", &KVXShowAD::CDTime)
        .field("stopCDTime", &KVXShowAD::stopCDTime)
        .field("isDealyTime", &KVXShowAD::isDealyTime)
        .field("delayTime", &KVXShowAD::delayTime)
        .field("isRefresh", &KVXShowAD::isRefresh)
        .field("refreshTime", &KVXShowAD::refreshTime)
        .field("isRemoveKey", &KVXShowAD::isRemoveKey)
        .field("removeKey", &KVXShowAD::removeKey)
        .field("key", &KVXShowAD::key);
}

}  // namespace ads
