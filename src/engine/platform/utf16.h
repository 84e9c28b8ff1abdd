#pragma once
// UTF-8 <-> UTF-16 text conversion for the Java side, whose strings are UTF-16.
//
// JNI's own UTF-8 functions use *modified* UTF-8 (a character outside the
// basic plane is two 3-byte surrogate halves, NUL is two bytes), which is not
// the UTF-8 the engine keeps. These convert real UTF-8: a character such as an
// emoji (4 bytes in UTF-8) becomes one surrogate pair and back.
//
// Broken input never fails: each malformed UTF-8 sequence (bad lead byte,
// missing continuation, overlong form, surrogate code point, value above
// U+10FFFF) and each unpaired UTF-16 surrogate becomes U+FFFD.

#include <string>
#include <string_view>

namespace ff::platform {

std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace ff::platform
