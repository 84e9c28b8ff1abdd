#pragma once
// Channel: which phone store a build serves. The ad manager's `channel`
// selects it; notice panels and ad buttons compare their own with it.

#include "engine/data/fields.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace ads {

enum class Channel : int32_t {
    NONE = 0,  // no store SDK: every placement succeeds at once
    OPPO = 1,
    VIVO = 2,
    XIAOMI = 3,
    HUAWEI = 4,
};

}  // namespace ads

template <> struct ff::EnumNames<ads::Channel> {
    static constexpr std::array<std::pair<ads::Channel, const char*>, 5> values{{
        {ads::Channel::NONE, "NONE"},
        {ads::Channel::OPPO, "OPPO"},
        {ads::Channel::VIVO, "VIVO"},
        {ads::Channel::XIAOMI, "XIAOMI"},
        {ads::Channel::HUAWEI, "HUAWEI"},
    }};
};

namespace ads {

// The channel of a name as the command line writes it ("NONE", "OPPO",
// "VIVO", "XIAOMI", "HUAWEI"; the store folder names "XM" and "HW" too).
std::optional<Channel> channel_from_name(std::string_view name);
// "OPPO", ...; "Channel(7)" for a value outside the five.
std::string channel_name(Channel c);

}  // namespace ads
