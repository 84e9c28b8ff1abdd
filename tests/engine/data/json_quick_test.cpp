// The quick JSON reader: every document it reads is the one the library's
// parser makes, down to the kind of each number; whatever it leaves alone
// still gets the library's document or error from parse_json.

#include "engine/data/asset_root.h"
#include "engine/data/json_quick.h"
#include "engine/data/json_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ff;
using nlohmann::json;

namespace {

// The library's document, or nullopt when it refuses the text.
std::optional<json> library(std::string_view text) {
    try {
        return json::parse(text);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// What parse_json says: the document's text with each number's kind, or its error.
std::string outcome(std::string_view text) {
    std::string why;
    const std::optional<json> doc = parse_json(text, why);
    return doc ? doc->dump() : "error: " + why;
}

}  // namespace

TEST(JsonQuick, ReadsPlainDocumentsAsTheLibraryDoes) {
    const char* plain[] = {
        "{}",
        " [ ] ",
        "0",
        "-0",
        "-0.0",
        "18446744073709551615",  // the largest unsigned
        "18446744073709551616",  // one more: a double, as the library has it
        "-9223372036854775808",  // the most negative signed
        "-9223372036854775809",  // one below: a double
        "[1, -1, 1.0, 1e2, 1E-2, 2.5e+3, 0.1, 123456789.123456789, 4.9e-324]",
        // Around the short numbers read with one multiplication or division:
        // 15 and 16 digits, the powers of ten 10^22 and 10^23, leading zeros.
        "[123456789012345.6, 12345678901234.56, 999999999999999e22, 999999999999999e23, 1e22, 1e23, 1e-22,"
        " 1e-23, 0.000000000000000000001, 0.0000000000000000000001, -0.0e5, 0.10e1, 7.0e-0, "
        "1.7976931348623157e308]",
        "[\"        eight and more spaces                 \",                 1]",
        "[true, false, null, \"\"]",
        R"({"b": 1, "a": {"c": [1, [2, [3]]]}, "b": 2})",  // the last of a repeated key
        R"(["\"\\\/\b\f\n\r\t", "tab\there"])",
        "[\"\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80 \xed\x9f\xbf \xf4\x8f\xbf\xbf \x7f\"]",
        "\t\r\n{\"k\"\n:\r[ 1 ,2 ]\t}\n",
    };
    for (const char* text : plain) {
        SCOPED_TRACE(text);
        const std::optional<json> quick = quick_parse_json(text);
        const std::optional<json> lib = library(text);
        ASSERT_TRUE(quick && lib);
        EXPECT_TRUE(same_json(*quick, *lib)) << quick->dump() << " vs " << lib->dump();
    }
    EXPECT_FALSE(same_json(json::parse("1"), json::parse("1.0")));
    EXPECT_FALSE(same_json(json(std::uint64_t{1}), json(std::int64_t{1})));
    EXPECT_FALSE(same_json(json::parse("[0.0]"), json::parse("[-0.0]")));
}

TEST(JsonQuick, ReadsShortDecimalsToTheSameDoubleAsTheLibrary) {
    // Many digits and exponents, signs, leading and trailing zeros: each
    // number must be the library's double to the bit.
    uint64_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 33;
    };
    std::string text = "[";
    for (int i = 0; i < 4000; ++i) {
        if (i > 0) text += ',';
        if (next() % 3 == 0) text += '-';
        text += std::to_string(next() % 100000000);
        text += '.';
        const int fraction = 1 + static_cast<int>(next() % 9);
        for (int d = 0; d < fraction; ++d) text += static_cast<char>('0' + next() % 10);
        if (next() % 2 == 0) text += "e" + std::to_string(static_cast<int>(next() % 61) - 30);
    }
    text += "]";
    const std::optional<json> quick = quick_parse_json(text);
    const std::optional<json> lib = library(text);
    ASSERT_TRUE(quick && lib);
    for (size_t i = 0; i < lib->size(); ++i)
        ASSERT_TRUE(same_json((*quick)[i], (*lib)[i])) << (*quick)[i].dump() << " vs " << (*lib)[i].dump();
}

TEST(JsonQuick, LeavesEverythingElseToTheLibrary) {
    const std::string deep = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
    const char* others[] = {
        "",
        "   ",
        "{\"a\": 1,}",
        "[1 2]",
        "01",
        "-",
        "+1",
        ".5",
        "1.",
        "1e",
        "1e400",  // beyond a double: the library's overflow error
        "1e-400",
        "nul",
        "truex",
        "[1] x",
        "{\"a\" 1}",
        "{1: 2}",
        "\"\\u00e9\"",           // \u escapes are the library's
        "\"\\ud800\"",           // a lone surrogate
        "\"\\x\"",               // not an escape
        "\"a\nb\"",              // a raw line break in a string
        "\"\xc0\xaf\"",          // an overlong form
        "\"\xed\xa0\x80\"",      // a surrogate in UTF-8
        "\"\xf4\x90\x80\x80\"",  // above U+10FFFF
        "\"\xe4\xb8\"",          // cut short
        "\xef\xbb\xbf{}",        // a byte-order mark
        "\"unclosed",
    };
    for (const char* text : others) {
        SCOPED_TRACE(text);
        const std::optional<json> quick = quick_parse_json(text);
        if (quick) {
            const std::optional<json> lib = library(text);
            ASSERT_TRUE(lib) << "read what the library refuses";
            EXPECT_TRUE(same_json(*quick, *lib));
        }
    }
    EXPECT_FALSE(quick_parse_json(deep));
    EXPECT_FALSE(quick_parse_json("{\"a\": 1,}"));
    EXPECT_FALSE(quick_parse_json("\"\xe4\xb8\""));

    // parse_json still answers with the library's words.
    EXPECT_EQ(outcome("\xef\xbb\xbf{\"a\": 1}"), "{\"a\":1}");
    EXPECT_EQ(outcome("\"\\u00e9\""), "\"\xc3\xa9\"");
    EXPECT_EQ(outcome(deep), "error: nested deeper than 256 levels (line 1)");
    EXPECT_EQ(outcome("{\"a\": 1,}")
                  .rfind("error: not valid JSON ([json.exception.parse_error.101] parse error at "
                         "line 1, column 9: syntax error while parsing object key",
                         0),
              0u)
        << outcome("{\"a\": 1,}");
    EXPECT_NE(outcome("1e400").find("number overflow parsing '1e400'"), std::string::npos)
        << outcome("1e400");
}

// Every data file of the game reads quickly, into the library's document.
TEST(JsonQuick, ReadsEveryDataFileOfTheGameAsTheLibraryDoes) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(asset_root())) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::optional<json> quick = quick_parse_json(text.str());
        const std::optional<json> lib = library(text.str());
        ASSERT_TRUE(quick && lib);
        EXPECT_TRUE(same_json(*quick, *lib));
        ++files;
    }
    EXPECT_GT(files, 20);
}
