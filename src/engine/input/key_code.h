#pragma once
// Key codes: how the keyboard is named to game code, the window backend and
// input scripts.
//
// Letters are their lower-case ASCII codes ('a' .. 'z'), digits '0' .. '9',
// and the few control keys keep their ASCII codes (backspace 8, tab 9,
// enter 13, escape 27, space 32). Keys without an ASCII code use the numbers
// from 256 up below (arrows 273..276, F1..F12 282..293), the values most
// engines of the SDL lineage use. Codes are 0 .. key::count - 1; others are
// ignored by Input.

#include <string>
#include <string_view>

namespace ff::key {

constexpr int backspace = 8;
constexpr int tab = 9;
constexpr int enter = 13;
constexpr int escape = 27;
constexpr int space = 32;
constexpr int up = 273;
constexpr int down = 274;
constexpr int right = 275;
constexpr int left = 276;
constexpr int f1 = 282;  // f1 + n - 1 is Fn, up to F12
constexpr int f12 = 293;
constexpr int count = 512;  // every valid code is below this

// The code of a key name as input scripts write it: "a".."z", "0".."9",
// "backspace", "tab", "enter", "escape", "space", "up", "down", "left",
// "right", "f1".."f12", or "code<N>" for any other code; letter case does
// not matter ("A", "Escape"). -1 when unknown.
int from_name(std::string_view name);
// The script name of a code (the inverse of from_name).
std::string name(int code);

}  // namespace ff::key
