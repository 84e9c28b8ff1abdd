// Text crossing into Java: UTF-8 <-> UTF-16 conversion, call descriptions and
// JNI signatures.

#include "engine/platform/java_interop.h"
#include "engine/platform/utf16.h"

#include <gtest/gtest.h>

using namespace ff::platform;

// Hello world: the toast text and an emoji survive the trip through UTF-16.
TEST(Utf16, ChineseAndEmojiRoundTrip) {
    const std::string toast = "广告加载失败 😀";
    const std::u16string units = utf8_to_utf16(toast);
    EXPECT_EQ(units, u"\u5e7f\u544a\u52a0\u8f7d\u5931\u8d25 \xd83d\xde00");
    EXPECT_EQ(utf16_to_utf8(units), toast);
}

TEST(Utf16, EveryLengthOfUtf8Sequence) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"a", u"a"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},  // NUL kept (JNI's modified UTF-8 would not)
        {"\x7f", u"\x7f"},
        {"\xc2\x80", u"\x80"},                  // first 2-byte character
        {"\xdf\xbf", u"\x7ff"},                 // last 2-byte character
        {"\xe0\xa0\x80", u"\x800"},             // first 3-byte character
        {"\xef\xbf\xbf", u"\xffff"},            // last of the basic plane
        {"\xf0\x90\x80\x80", u"\xd800\xdc00"},  // U+10000
        {"\xf4\x8f\xbf\xbf", u"\xdbff\xdfff"},  // U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << "utf8 of size " << c.utf8.size();
        EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8) << "utf16 of size " << c.utf16.size();
    }
}

TEST(Utf16, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"lone continuation", "a\x80z", u"a\xfffdz"},
        {"overlong 2-byte", "\xc0\xaf", u"\xfffd\xfffd"},
        {"overlong 3-byte", "\xe0\x80\xaf", u"\xfffd\xfffd\xfffd"},
        {"overlong 4-byte", "\xf0\x80\x80\xaf", u"\xfffd\xfffd\xfffd\xfffd"},
        {"surrogate code point", "\xed\xa0\x80", u"\xfffd\xfffd\xfffd"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", u"\xfffd\xfffd\xfffd\xfffd"},
        {"bad lead byte", "\xff", u"\xfffd"},
        {"truncated 3-byte at end", "a\xe5\xb9", u"a\xfffd"},
        {"truncated 4-byte before ASCII", "\xf0\x9f\x98z", u"\xfffdz"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.what;
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(utf16_to_utf8(u"a\xd83d"), "a\xef\xbf\xbd");  // high half at the end
    EXPECT_EQ(utf16_to_utf8(u"\xde00z"), "\xef\xbf\xbdz");  // low half alone
    EXPECT_EQ(utf16_to_utf8(u"\xd83d\xd83d\xde00"),
              "\xef\xbf\xbd\xf0\x9f\x98\x80");  // second high half pairs
}

TEST(JavaCall, SignatureAndDescriptionFollowTheArguments) {
    const std::vector<JavaArg> init{std::string("945123"), std::string("open \"id\""), 3, -1};
    EXPECT_EQ(jni_signature(init), "(Ljava/lang/String;Ljava/lang/String;II)V");
    EXPECT_EQ(describe_call("initRewardVideo", init), R"(initRewardVideo("945123", "open \"id\"", 3, -1))");
    EXPECT_EQ(jni_signature({}), "()V");
    EXPECT_EQ(describe_call("onQuitGame", {}), "onQuitGame()");
}
