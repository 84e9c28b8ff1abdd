#pragma once
// A quick reader for JSON text that is plainly valid: the same document the
// library's parser makes (the same kinds of number, the last of repeated
// keys, the same strings), built in one pass without the library's token
// bookkeeping. Whatever it does not take on (any fault, a byte-order mark,
// \u escapes, a number it cannot read exactly, nesting deeper than
// kMaxJsonDepth) it leaves to the library's parser, which then gives the
// document or the error as it always did: parse_json tries this first.

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string_view>

namespace ff {

// The document, or nullopt when the text is to go to the library's parser.
std::optional<nlohmann::json> quick_parse_json(std::string_view text);

// The quick reader in pieces, for a reader of a document of known shape
// that takes its parts as they come. Each call steps over white space first
// and returns false at anything it does not take on, as quick_parse_json
// does; the caller then leaves the whole text to parse_json.
class QuickJsonReader {
public:
    explicit QuickJsonReader(std::string_view text);
    ~QuickJsonReader();
    bool at_end();                                 // nothing but white space is left
    bool take(char c);                             // the byte `c`, stepped over
    bool plain_string(std::string_view& s);        // a string without escapes, as a view of the text
    bool value(nlohmann::json& out, int depth);    // any value; `depth`: of the array or object it is in
    bool float_number(float& f);                   // a number that fits a float, as a float field reads it
    bool next_or_close(char close, bool& closed);  // after a member: ',' or `close`, stepped over

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether two documents hold the same values of the same kinds (an unsigned
// 1 is not a signed 1 nor 1.0, as == would say), in the same order.
bool same_json(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace ff
