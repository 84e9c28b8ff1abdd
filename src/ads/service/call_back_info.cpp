/*
 * Reads an SDK answer into a record of plain text members, so callers compare strings whether the
 * sender wrote "40" or 40.
 */
#include "ads/service/call_back_info.h"

#include "engine/data/json_text.h"

#include <nlohmann/json.hpp>

namespace ads {

namespace {

std::string member_text(const nlohmann::json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    // Fractions, booleans, null and nested values fall through to empty text, just like an absent
    // member.
    if (it->is_number_integer()) return it->dump();
    return {};
}

}  // namespace

std::optional<CallBackInfo> CallBackInfo::parse(const std::string& json_text) {
    std::string why;
    const std::optional<nlohmann::json> j = ff::parse_json(json_text, why);  // nesting limited
    if (!j || !j->is_object()) return std::nullopt;
    return CallBackInfo{member_text(*j, "type"), member_text(*j, "param"), member_text(*j, "msg")};
}

}  // namespace ads
