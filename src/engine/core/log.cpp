#include "engine/core/log.h"

#include <cstdio>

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

void emit(Level level, std::string_view line) {
    if (current()) current()(level, line);
}

}  // namespace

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
