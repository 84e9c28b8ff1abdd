/*
 * Translates between key codes and the words that scripts use for them. Both directions try
 * letters and digits, then the named keys, then the function keys, then "code<N>", so a valid code
 * written by one reads back as the same code through the other.
 */
#include "engine/input/key_code.h"

#include <array>
#include <charconv>
#include <utility>

namespace ff::key {

namespace {
constexpr std::array<std::pair<int, std::string_view>, 9> kNamed{{
    {backspace, "backspace"},
    {tab, "tab"},
    {enter, "enter"},
    {escape, "escape"},
    {space, "space"},
    {up, "up"},
    {down, "down"},
    {right, "right"},
    {left, "left"},
}};

bool is_letter_or_digit(int c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
}  // namespace

int from_name(std::string_view name_text) {
    std::string lower(name_text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const std::string_view n = lower;
    if (n.size() == 1 && is_letter_or_digit(n[0])) return n[0];
    for (auto& [code, text] : kNamed)
        if (n == text) return code;
    // Gives -1 unless the whole text is a number, and both range tests below refuse -1.
    auto number = [](std::string_view digits) {
        int v = -1;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        return (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty()) ? v : -1;
    };
    if (n.size() >= 2 && n[0] == 'f') {
        // "f5" gives 282 + 5 - 1 = 286. A lone "f" was already taken as the letter.
        const int f = number(n.substr(1));
        if (f >= 1 && f <= 12) return f1 + f - 1;
    }
    if (n.starts_with("code")) {
        const int c = number(n.substr(4));
        if (c >= 0 && c < count) return c;
    }
    return -1;
}

std::string name(int code) {
    if (is_letter_or_digit(code)) return std::string(1, static_cast<char>(code));
    for (auto& [c, text] : kNamed)
        if (c == code) return std::string(text);
    if (code >= f1 && code <= f12) return "f" + std::to_string(code - f1 + 1);
    // A code outside the valid range still gets a text, such as "code600", but from_name answers
    // -1 to it.
    return "code" + std::to_string(code);
}

}  // namespace ff::key
