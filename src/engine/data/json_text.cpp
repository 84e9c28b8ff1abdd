#include "engine/data/json_text.h"

#include "engine/core/log.h"
#include "engine/data/data_error.h"
#include "engine/data/json_quick.h"

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace ff {

namespace {

// Where nesting first goes deeper than the limit: the line of that bracket, or 0.
int too_deep_at(std::string_view text) {
    int depth = 0, line = 1;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (c == '\n') ++line;
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                if (++depth > kMaxJsonDepth) return line;
                break;
            case ']':
            case '}':
                --depth;
                break;
            default:
                break;
        }
    }
    return 0;
}

// Appends a bounded rendering of `j` to `out`, stopping once `out` holds `max` bytes.
void append_excerpt(const nlohmann::json& j, std::string& out, std::size_t max) {
    if (out.size() >= max) return;
    if (j.is_array() || j.is_object()) {
        const bool object = j.is_object();
        out += object ? '{' : '[';
        bool first = true;
        for (auto it = j.begin(); it != j.end() && out.size() < max; ++it) {
            if (!first) out += ',';
            first = false;
            if (object) {
                append_excerpt(nlohmann::json(it.key()), out, max);
                out += ':';
            }
            append_excerpt(it.value(), out, max);
        }
        if (out.size() < max) out += object ? '}' : ']';
        return;
    }
    if (j.is_string()) {
        // Only the part that can show is printed (a few bytes more for escapes).
        const auto& s = j.get_ref<const std::string&>();
        const nlohmann::json part = s.substr(0, max - out.size() + 1);
        out += part.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (part.get_ref<const std::string&>().size() < s.size()) out += "...";
        return;
    }
    out += j.dump();
}

}  // namespace

std::optional<nlohmann::json> parse_json(std::string_view text, std::string& why) {
    // Plainly valid text is read quickly; any other goes on, so the document
    // or the error is the library's.
    if (std::optional<nlohmann::json> quick = quick_parse_json(text)) return quick;
    if (const int line = too_deep_at(text)) {
        why = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels (line " +
              std::to_string(line) + ")";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Also a number too large for a double ("1e400"). The library quotes
        // what it last read, which may be a whole long token.
        std::string what = e.what();
        if (const std::size_t last = what.find("; last read: ");
            last != std::string::npos && what.size() > 200)
            what = what.substr(0, last);
        why = "not valid JSON (" + log::excerpt(what, 200) + ")";
        return std::nullopt;
    }
}

std::string read_text_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(path.string() + ": cannot be opened");
    // Read whole into one string, made at the file's size when it has one.
    std::string text;
    std::error_code unknown_size;
    if (const auto size = std::filesystem::file_size(path, unknown_size); !unknown_size) text.reserve(size);
    std::array<char, 1 << 16> part;
    while (in.read(part.data(), part.size()) || in.gcount() > 0)
        text.append(part.data(), static_cast<size_t>(in.gcount()));
    return text;
}

nlohmann::json read_json_file(const std::filesystem::path& path) {
    const std::string text = read_text_file(path);
    std::string why;
    std::optional<nlohmann::json> doc = parse_json(text, why);
    if (!doc) throw DataError(path.string() + ": " + why);
    return std::move(*doc);
}

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{static_cast<long long>(st.st_size),
                     static_cast<long long>(st.st_mtim.tv_sec),
                     static_cast<long long>(st.st_mtim.tv_nsec),
                     static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL +
                         static_cast<long long>(st.st_ctim.tv_nsec),
                     static_cast<long long>(st.st_ino),
                     static_cast<long long>(st.st_dev)};
}

std::string json_excerpt(const nlohmann::json& value, std::size_t max) {
    std::string out;
    append_excerpt(value, out, max + 1);
    if (out.size() > max) {
        std::size_t cut = max > 3 ? max - 3 : 0;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out = out.substr(0, cut) + "...";
    }
    return out;
}

}  // namespace ff
