/*
 * Converts between channels and their names by scanning the EnumNames table, so an entry added
 * there works in both directions.
 */
#include "ads/service/channel.h"

#include "engine/data/reflection.h"

#include <string>

namespace ads {

std::optional<Channel> channel_from_name(std::string_view name) {
    for (auto& [value, text] : ff::EnumNames<Channel>::values)
        if (name == text) return value;
    // Accepted on input only: "XM" gives XIAOMI, which channel_name() writes as "XIAOMI".
    if (name == "XM") return Channel::XIAOMI;
    if (name == "HW") return Channel::HUAWEI;
    return std::nullopt;
}

std::string channel_name(Channel c) {
    for (auto& [value, text] : ff::EnumNames<Channel>::values)
        if (value == c) return text;
    return "Channel(" + std::to_string(static_cast<int32_t>(c)) + ")";
}

}  // namespace ads
