#pragma once
// A quick reader for JSON text that is plainly valid: the same document the
// library's parser makes (the same kinds of number, the last of repeated
// keys, the same strings), built in one pass without the library's token
// bookkeeping. Whatever it does not take on (any fault, a byte-order mark,
// \u escapes, a number it cannot read exactly, nesting deeper than
// kMaxJsonDepth) it leaves to the library's parser, which then gives the
// document or the error as it always did: parse_json tries this first.

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace ff {

// The document, or nullopt when the text is to go to the library's parser.
std::optional<nlohmann::json> quick_parse_json(std::string_view text);

// Whether two documents hold the same values of the same kinds (an unsigned
// 1 is not a signed 1 nor 1.0, as == would say), in the same order.
bool same_json(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace ff
