#pragma once
// The debug log: one line per message, sent to the current sink.
//
// By default warnings and errors go to standard error and plain lines are
// dropped; `--log` sends every line to standard output; tests capture lines in
// memory with `log::Memory`. Main thread only.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ff::log {

enum class Level { Info, Warning, Error };

using Sink = std::function<void(Level, std::string_view)>;

// Lines are one line each: a line break inside a message becomes a space, and
// a message longer than kMaxLine bytes is cut, saying its full length.
constexpr std::size_t kMaxLine = 4096;

void info(std::string_view line);
void warning(std::string_view line);
void error(std::string_view line);

// An outside value (SDK text, a button name, a stored key) as it goes into a
// line: unchanged up to `max` bytes, else its first bytes (never half a UTF-8
// character) followed by "... (N bytes)".
std::string excerpt(std::string_view value, std::size_t max = 200);

// Replaces the sink; returns the previous one. An empty sink drops everything.
Sink set_sink(Sink sink);
// Standard output for every level (the `--log` switch).
void to_stdout();
// The default: warnings and errors on standard error, plain lines dropped.
void to_stderr();

// Captures every line while it lives, restoring the previous sink afterwards.
class Memory {
public:
    Memory();
    ~Memory();
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    std::vector<std::string> lines;              // in the order logged
    std::vector<Level> levels;                   // level of each line
    bool contains(std::string_view part) const;  // any line holding `part`
    int count(std::string_view part) const;      // lines holding `part`
    void clear();

private:
    Sink previous_;
};

}  // namespace ff::log
