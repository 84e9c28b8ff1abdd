#include "engine/data/json_quick.h"

#include "engine/data/json_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace ff {

namespace {

using json = nlohmann::json;

// What a byte is to the reader, as bits: JSON white space, and a byte that
// stands for itself inside a string (printable ASCII but the quote and the
// backslash; the space is both).
constexpr std::uint8_t kSpace = 1, kPlain = 2;

constexpr std::array<std::uint8_t, 256> kKinds = [] {
    std::array<std::uint8_t, 256> k{};
    for (int c = 0x20; c < 0x80; ++c) k[static_cast<size_t>(c)] = kPlain;
    k['"'] = k['\\'] = 0;
    k['\n'] = k['\r'] = k['\t'] = kSpace;
    k[' '] = kSpace | kPlain;
    return k;
}();

bool is(char c, std::uint8_t kind) { return (kKinds[static_cast<unsigned char>(c)] & kind) != 0; }

// What FieldCodec<float> makes of a number read as the document holds it
// (unsigned, signed or double): whether it fits a float, and the float.
struct FloatOf {
    float value = 0;
    bool fits = false;
    void operator=(std::uint64_t n) {
        value = static_cast<float>(n);
        fits = true;
    }
    void operator=(std::int64_t n) {
        value = static_cast<float>(n);
        fits = true;
    }
    void operator=(double d) {
        value = static_cast<float>(d);
        fits = std::isfinite(d) && std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max());
    }
};

// Reads one document; every method returns false as soon as the text is
// anything but what it takes on, leaving it to the library's parser.
class QuickReader {
public:
    explicit QuickReader(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()), items_(kMaxJsonDepth + 1) {}

    bool document(json& out) {
        skip_space();
        if (!value(out, 0)) return false;
        skip_space();
        return at_ == end_;
    }

    // The pieces QuickJsonReader lends out.
    bool at_end() const { return at_ == end_; }
    bool take(char c) {
        skip_space();
        if (at_ == end_ || *at_ != c) return false;
        ++at_;
        return true;
    }
    // A string without escapes at the opening quote, as a view of the text.
    bool plain_string(std::string_view& s) {
        if (at_ == end_ || *at_ != '"') return false;
        const char* run = ++at_;
        while (at_ < end_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (is(*at_, kPlain)) {
                ++at_;
            } else if (c == '"') {
                s = std::string_view(run, static_cast<size_t>(at_ - run));
                ++at_;
                return true;
            } else if (c < 0x80 || !utf8_character()) {
                return false;  // an escape or a control byte
            }
        }
        return false;
    }

    void skip_space() {
        // Indented files are mostly runs of spaces after a line break: those
        // are stepped over eight bytes at a time.
        while (at_ < end_ && is(*at_, kSpace)) {
            ++at_;
            if constexpr (std::endian::native == std::endian::little) {
                while (end_ - at_ >= 8) {
                    std::uint64_t word;
                    std::memcpy(&word, at_, 8);
                    const std::uint64_t other = word ^ 0x2020202020202020ULL;  // 0 bytes: spaces
                    if (other != 0) {
                        at_ += std::countr_zero(other) / 8;
                        break;
                    }
                    at_ += 8;
                }
            }
        }
    }
    bool digit() const { return at_ < end_ && *at_ >= '0' && *at_ <= '9'; }
    void skip_digits() {
        while (digit()) ++at_;
    }

    bool value(json& out, int depth) {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{':
                return object(out, depth + 1);
            case '[':
                return array(out, depth + 1);
            case '"':
                out = json::string_t();
                return string(*out.get_ptr<json::string_t*>());
            case 't':
                return word("true") && (out = true, true);
            case 'f':
                return word("false") && (out = false, true);
            case 'n':
                return word("null") && (out = nullptr, true);
            default:
                return number(out);
        }
    }

    bool word(std::string_view w) {
        if (static_cast<size_t>(end_ - at_) < w.size() || std::string_view(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }

    // Ends with the closing bracket read; false at anything else.
    bool next_or_close(char close, bool& closed) {
        skip_space();
        if (at_ == end_) return false;
        if (*at_ == ',') {
            ++at_;
            skip_space();
            closed = false;
            return true;
        }
        closed = *at_ == close;
        if (closed) ++at_;
        return closed;
    }

    bool object(json& out, int depth) {
        if (depth > kMaxJsonDepth) return false;
        ++at_;
        out = json::object_t();
        json::object_t& members = *out.get_ptr<json::object_t*>();
        skip_space();
        if (at_ < end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        std::string key;
        for (bool closed = false; !closed;) {
            key.clear();
            if (at_ == end_ || *at_ != '"' || !string(key)) return false;
            skip_space();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            skip_space();
            // A repeated key keeps its place and takes the last value, as the library's does.
            json& member = members.try_emplace(members.end(), std::move(key))->second;
            member = nullptr;
            if (!value(member, depth) || !next_or_close('}', closed)) return false;
        }
        return true;
    }

    bool array(json& out, int depth) {
        if (depth > kMaxJsonDepth) return false;
        ++at_;
        // The elements gather in this depth's list, so the array is made at its size.
        std::vector<json>& items = items_[static_cast<size_t>(depth)];
        items.clear();
        skip_space();
        if (at_ < end_ && *at_ == ']') {
            ++at_;
        } else {
            for (bool closed = false; !closed;)
                if (!value(items.emplace_back(), depth) || !next_or_close(']', closed)) return false;
        }
        json::array_t made(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        items.clear();
        out = std::move(made);
        return true;
    }

    // A string at the opening quote, appended to `s`.
    bool string(std::string& s) {
        const char* run = ++at_;
        while (at_ < end_) {
            if (is(*at_, kPlain)) {
                ++at_;
                continue;
            }
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                // Most strings have no escapes: made at once at their size.
                if (s.empty()) s = std::string(run, at_);
                else s.append(run, at_);
                ++at_;
                return true;
            }
            if (c == '\\') {
                s.append(run, at_);
                if (++at_ == end_) return false;
                switch (*at_) {
                    case '"':
                    case '\\':
                    case '/':
                        s += *at_;
                        break;
                    case 'b':
                        s += '\b';
                        break;
                    case 'f':
                        s += '\f';
                        break;
                    case 'n':
                        s += '\n';
                        break;
                    case 'r':
                        s += '\r';
                        break;
                    case 't':
                        s += '\t';
                        break;
                    default:
                        return false;  // \u, or not an escape
                }
                run = ++at_;
            } else if (c < 0x20) {
                return false;
            } else if (c < 0x80) {
                ++at_;
            } else if (!utf8_character()) {
                return false;
            }
        }
        return false;
    }

    // A well-formed UTF-8 character of two to four bytes (RFC 3629: no
    // overlong forms, no surrogates, nothing above U+10FFFF), stepped over.
    bool utf8_character() {
        const auto c = static_cast<unsigned char>(*at_);
        int more = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c == 0xE0) more = 2, low = 0xA0;
        else if (c == 0xED) more = 2, high = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF) more = 2;
        else if (c == 0xF0) more = 3, low = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) more = 3;
        else if (c == 0xF4) more = 3, high = 0x8F;
        else return false;
        if (end_ - at_ <= more) return false;
        for (int i = 1; i <= more; ++i) {
            const auto b = static_cast<unsigned char>(at_[i]);
            if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return false;
        }
        at_ += more + 1;
        return true;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?: an integer that fits
    // 64 bits as the library keeps it (unsigned without a minus, signed
    // with), anything else as the nearest double.
    template <class Out> bool number(Out& out) {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        if (!digit()) return false;
        if (*at_ == '0') ++at_;
        else skip_digits();
        bool whole = true;
        if (at_ < end_ && *at_ == '.') {
            ++at_;
            if (!digit()) return false;
            skip_digits();
            whole = false;
        }
        if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ < end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (!digit()) return false;
            skip_digits();
            whole = false;
        }
        if (whole) {
            std::uint64_t n = 0;
            bool fits = true;
            for (const char* d = start + (negative ? 1 : 0); d < at_ && fits; ++d) {
                const auto v = static_cast<std::uint64_t>(*d - '0');
                fits = n <= (std::numeric_limits<std::uint64_t>::max() - v) / 10;
                n = n * 10 + v;
            }
            constexpr auto most_negative =
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
            if (fits && !negative) {
                out = n;
                return true;
            }
            if (fits && n < most_negative) {
                out = -static_cast<std::int64_t>(n);
                return true;
            }
            if (fits && n == most_negative) {
                out = std::numeric_limits<std::int64_t>::min();
                return true;
            }
        }
        double d = 0;
        if (exact_double(start, negative, d)) {
            out = d;
            return true;
        }
        const auto [ptr, ec] = std::from_chars(start, at_, d);
        if (ec != std::errc() || ptr != at_ || !std::isfinite(d)) return false;
        out = d;
        return true;
    }

    // A number of at most 15 digits whose power of ten is exact in a double
    // (10^0 .. 10^22) is one correctly rounded multiplication or division
    // away, the nearest double as from_chars gives it; false for any other.
    bool exact_double(const char* start, bool negative, double& d) const {
        static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        std::uint64_t digits = 0;  // all of them, leading zeros left out
        int count = 0, scale = 0;
        bool fraction = false;
        const char* p = start + (negative ? 1 : 0);
        for (; p < at_ && *p != 'e' && *p != 'E'; ++p) {
            if (*p == '.') {
                fraction = true;
                continue;
            }
            if (fraction) --scale;
            if (digits == 0 && *p == '0') continue;
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
            if (++count > 15) return false;
        }
        if (p < at_) {
            ++p;
            const bool minus = *p == '-';
            if (*p == '+' || *p == '-') ++p;
            int e = 0;
            for (; p < at_; ++p) {
                e = e * 10 + (*p - '0');
                if (e > 400) return false;
            }
            scale += minus ? -e : e;
        }
        if (scale < -22 || scale > 22) return false;
        const double m = static_cast<double>(digits);
        d = scale < 0 ? m / kTens[-scale] : m * kTens[scale];
        if (negative) d = -d;
        return true;
    }

    const char* at_;
    const char* end_;
    std::vector<std::vector<json>> items_;  // per depth: the elements of the array being read
};

}  // namespace

struct QuickJsonReader::Impl : QuickReader {
    using QuickReader::QuickReader;
};

QuickJsonReader::QuickJsonReader(std::string_view text) : impl_(std::make_unique<Impl>(text)) {}
QuickJsonReader::~QuickJsonReader() = default;
bool QuickJsonReader::at_end() {
    impl_->skip_space();
    return impl_->at_end();
}
bool QuickJsonReader::take(char c) { return impl_->take(c); }
bool QuickJsonReader::plain_string(std::string_view& s) {
    impl_->skip_space();
    return impl_->plain_string(s);
}
bool QuickJsonReader::value(nlohmann::json& out, int depth) {
    impl_->skip_space();
    return impl_->value(out, depth);
}
bool QuickJsonReader::float_number(float& f) {
    impl_->skip_space();
    FloatOf read;
    if (!impl_->number(read) || !read.fits) return false;
    f = read.value;
    return true;
}
bool QuickJsonReader::next_or_close(char close, bool& closed) { return impl_->next_or_close(close, closed); }

std::optional<nlohmann::json> quick_parse_json(std::string_view text) {
    // A byte-order mark, and everything else unusual, is the library's.
    QuickReader reader(text);
    nlohmann::json doc;
    if (!reader.document(doc)) return std::nullopt;
    return doc;
}

bool same_json(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !same_json(i.value(), j.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!same_json(a[i], b[i])) return false;
        return true;
    }
    if (a.is_number_float()) {
        // Bit for bit: -0.0 is not 0.0.
        const double x = a.get<double>(), y = b.get<double>();
        return std::signbit(x) == std::signbit(y) && x == y;
    }
    return a == b;
}

}  // namespace ff
