/*
 * Sends each message to one process-wide sink as a single line. info, warning and error go through
 * emit, which shortens and flattens a message when needed and then calls the sink. set_sink swaps
 * the sink and hands back the old one, which Memory keeps so that it can put it back when it ends.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <string>

namespace ff::log {
namespace {

void write_stderr(Level level, std::string_view line) {
    if (level == Level::Info) return;
    std::fprintf(stderr, "%s%.*s\n",
                 level == Level::Error ? "error: " : "warning: ", static_cast<int>(line.size()), line.data());
}

Sink& current() {
    static Sink sink = write_stderr;
    return sink;
}

// The first `max` bytes of `text`, moved back to the start of a UTF-8 character.
std::size_t cut_point(std::string_view text, std::size_t max) {
    // text[max] is read, so `text` must be longer than `max`; excerpt returns early otherwise.
    // With the bytes a b c C3 A9 and max 4, A9 continues a character, so the cut moves back to 3
    // and drops the whole character.
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

void emit(Level level, std::string_view line) {
    if (!current()) return;
    // A short message without line breaks goes to the sink as it is, without a copy.
    if (line.size() <= kMaxLine && line.find_first_of("\r\n") == std::string_view::npos) {
        current()(level, line);
        return;
    }
    std::string one = excerpt(line, kMaxLine);
    for (char& c : one)
        if (c == '\n' || c == '\r') c = ' ';
    current()(level, one);
}

}  // namespace

std::string excerpt(std::string_view value, std::size_t max) {
    if (value.size() <= max) return std::string(value);
    std::string out(value.substr(0, cut_point(value, max)));
    out += "... (" + std::to_string(value.size()) + " bytes)";
    return out;
}

void info(std::string_view line) { emit(Level::Info, line); }
void warning(std::string_view line) { emit(Level::Warning, line); }
void error(std::string_view line) { emit(Level::Error, line); }

Sink set_sink(Sink sink) {
    Sink old = std::move(current());
    current() = std::move(sink);
    return old;
}

void to_stdout() {
    set_sink([](Level, std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
}

void to_stderr() { set_sink(write_stderr); }

Memory::Memory() {
    previous_ = set_sink([this](Level level, std::string_view line) {
        lines.emplace_back(line);
        levels.push_back(level);
    });
}

// Captures that overlap must end in the reverse order of their start, since each puts back the
// sink it found.
Memory::~Memory() { set_sink(std::move(previous_)); }

bool Memory::contains(std::string_view part) const { return count(part) > 0; }

int Memory::count(std::string_view part) const {
    int n = 0;
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) ++n;
    return n;
}

void Memory::clear() {
    lines.clear();
    levels.clear();
}

}  // namespace ff::log
