/*
 * Keeps the store rows in one function-local table, built on first use, so the pointers both
 * lookups return stay valid for the rest of the run and can be compared by address.
 */
#include "ads/service/ad_store.h"

namespace ads {

const std::array<AdStore, 4>& ad_stores() {
    static const std::array<AdStore, 4> stores{{
        {Channel::OPPO, "OPPO", "Ad/Init/OPPO", "Ad/Req/OPPO"},
        {Channel::VIVO, "VIVO", "Ad/Init/VIVO", "Ad/Req/VIVO"},
        {Channel::XIAOMI, "XM", "Ad/Init/XM", "Ad/Req/XM"},
        {Channel::HUAWEI, "HW", "Ad/Init/HW", "Ad/Req/HW"},
    }};
    return stores;
}

const AdStore* ad_store_of(Channel channel) {
    for (const AdStore& s : ad_stores())
        if (s.channel == channel) return &s;
    return nullptr;
}

const AdStore* ad_store_named(const std::string& name) {
    const std::optional<Channel> c = channel_from_name(name);
    return c ? ad_store_of(*c) : nullptr;
}

}  // namespace ads
