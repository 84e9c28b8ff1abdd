/*
 * Turns the text of an input script into timed events and back again. Parsing cuts the text into
 * lines, drops comments and blanks, and reads each remaining line against the time of the one
 * before it; an error met on the way gets the script's name and line number added as it passes up.
 * Loading a file feeds the same parser, and writing a whole script goes through the single-line
 * formatter. Both directions share one command table, and no state is kept between calls.
 */
#include "engine/input/input_script.h"

#include "engine/data/data_error.h"
#include "engine/input/key_code.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace ff {

namespace {

// Read by name when parsing and by kind when writing. A kind without an entry here would be
// written as "?", which parse_line refuses.
constexpr std::array<std::pair<InputKind, std::string_view>, 10> kCommands{{
    {InputKind::Stick, "stick"},
    {InputKind::Key, "key"},
    {InputKind::KeyDown, "keydown"},
    {InputKind::KeyUp, "keyup"},
    {InputKind::Press, "press"},
    {InputKind::Drag, "drag"},
    {InputKind::Release, "release"},
    {InputKind::Move, "move"},
    {InputKind::Tap, "tap"},
    {InputKind::Click, "click"},
}};

std::string_view command_name(InputKind k) {
    for (auto& [kind, name] : kCommands)
        if (kind == k) return name;
    return "?";
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// Splits off the first whitespace-separated word of `s`.
std::string_view next_word(std::string_view& s) {
    // With nothing left this returns an empty word, which parse_number refuses and key::from_name
    // does not know, so a missing argument needs no test of its own. What remains is trimmed as
    // well, so rest.empty() afterwards means that no further argument follows.
    s = trim(s);
    size_t end = 0;
    while (end < s.size() && !is_space(s[end])) ++end;
    std::string_view w = s.substr(0, end);
    s = trim(s.substr(end));
    return w;
}

// A finite decimal number: "nan", "inf" and numbers beyond the type's range are refused.
template <class F> bool parse_number(std::string_view w, F& out) {
    // from_chars takes a minus sign but no plus sign, so a leading plus is dropped first.
    if (!w.empty() && w.front() == '+') w.remove_prefix(1);
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    // The end test refuses trailing text such as "1.5x", of which from_chars would read just the
    // 1.5. The isfinite test is needed because from_chars accepts "inf" and "nan".
    return ec == std::errc() && end == w.data() + w.size() && !w.empty() && std::isfinite(out);
}

// Reads one line's fields; throws a plain message that the caller prefixes.
struct LineReader {
    std::string_view rest;

    [[noreturn]] static void fail(const std::string& expected, std::string_view got) {
        throw DataError("expected " + expected + ", got '" + std::string(got) + "'");
    }

    glm::vec2 pair(const char* what, float low, float high) {
        // next_word eats into rest, so the whole argument text is kept for the message.
        const std::string_view all = rest;
        glm::vec2 v;
        // The declarators run left to right, so a is the first word and b the second.
        std::string_view a = next_word(rest), b = next_word(rest);
        if (!parse_number(a, v.x) || !parse_number(b, v.y) || !rest.empty() || v.x < low || v.x > high ||
            v.y < low || v.y > high)
            fail(what, all);
        return v;
    }

    int key_code() {
        const std::string_view all = rest;
        const int code = key::from_name(next_word(rest));
        if (code < 0 || !rest.empty())
            fail("a key name (a..z, 0..9, escape, backspace, enter, space, tab, up, down, left, right, "
                 "f1..f12)",
                 all);
        return code;
    }
};

InputEvent parse_line(std::string_view line, double previous_time) {
    InputEvent e;
    std::string_view rest = line;
    const std::string_view time_word = next_word(rest);
    if (!parse_number(time_word, e.time) || e.time < 0 || e.time > kMaxInputTime)
        LineReader::fail("a time in seconds", time_word);
    if (e.time + kInputTimeSlack < previous_time)
        throw DataError("time " + std::string(time_word) + " is before the time of the line above");
    const std::string_view command = next_word(rest);
    bool known = false;
    for (auto& [kind, name] : kCommands)
        if (command == name) {
            e.kind = kind;
            known = true;
        }
    if (!known)
        LineReader::fail("a command (stick, key, keydown, keyup, press, drag, release, move, tap, click)",
                         command);
    LineReader r{rest};
    switch (e.kind) {
        case InputKind::Stick:
            e.value = r.pair("stick: two numbers from -1 to 1", -1, 1);
            break;
        case InputKind::Key:
        case InputKind::KeyDown:
        case InputKind::KeyUp:
            e.key = r.key_code();
            break;
        case InputKind::Press:
        case InputKind::Drag:
        case InputKind::Release:
        case InputKind::Move:
        case InputKind::Tap:
            // The joined string is a temporary that lives until the end of this statement, so the
            // pointer stays valid while pair uses it. Negative points are accepted, since a
            // pointer may lie outside the window.
            e.value = r.pair((std::string(command) + ": a screen point in pixels (two numbers)").c_str(),
                             -1e7f, 1e7f);
            break;
        case InputKind::Click:
            // Takes the rest of the line instead of one word, so a button name may have spaces
            // inside: "click Fight Button" names "Fight Button".
            if (r.rest.empty()) LineReader::fail("click: a button name", r.rest);
            e.name = std::string(r.rest);
            break;
    }
    return e;
}

std::string format_float(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back exactly
    return std::string(buf, ec == std::errc() ? end : buf);
}

// Writes four decimals, then strips zeros from the end until two are left: 3.1 goes from "3.1000"
// to "3.10", and 0.1234 keeps its four.
std::string format_time(double t) {
    // Room for any double: "%.4f" of a large time has all its digits.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.4f", t);
    std::string s = buf;
    while (s.size() > 1 && s.back() == '0' && s[s.size() - 3] != '.') s.pop_back();  // keep two decimals
    return s;
}

}  // namespace

InputScript InputScript::parse(std::string_view text, const std::string& file) {
    InputScript script;
    script.file = file;
    int number = 0;
    double previous = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a newline leaves the text empty, which ends the loop.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Counted before blank and comment lines are skipped, so the number in a message is the
        // line an editor shows.
        ++number;
        // The comment goes before the trim, so a line holding nothing else becomes empty and is
        // skipped. The trim also takes off the carriage return of a Windows line ending.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        try {
            script.events.push_back(parse_line(line, previous));
        } catch (const DataError& e) {
            // The first bad line ends the whole parse; the events read so far are dropped with the
            // local script.
            throw DataError("input script " + file + " line " + std::to_string(number) + ": " + e.what());
        }
        previous = script.events.back().time;
    }
    return script;
}

InputScript InputScript::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError("input script " + path.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path.string());
}

std::string InputScript::text() const {
    std::string out;
    for (const InputEvent& e : events) out += format_input_line(e) + "\n";
    return out;
}

std::string format_input_line(const InputEvent& e) {
    std::string line = format_time(e.time) + " " + std::string(command_name(e.kind));
    switch (e.kind) {
        // The three key kinds write one word, as key_code reads them; the kinds in the default
        // branch write the two numbers that pair reads.
        case InputKind::Key:
        case InputKind::KeyDown:
        case InputKind::KeyUp:
            return line + " " + key::name(e.key);
        case InputKind::Click:
            return line + " " + e.name;
        default:
            return line + " " + format_float(e.value.x) + " " + format_float(e.value.y);
    }
}

}  // namespace ff
