#pragma once
// The preference store: integer, float and text values under text keys, kept in
// one SQLite file between runs of the game.
//
// - A key holds one value; writing a value of another type replaces it.
// - Reading a key that is absent, or that holds a value of another type, returns
//   the given default (0, 0.0f or ""). get_int also returns the default when the
//   stored integer does not fit in an int (use get_int64 for the full range).
//   Values are never clamped: negative and very large numbers come back as written.
// - Every write is committed to the file before the call returns (WAL journal,
//   synchronous=FULL): it survives the game being killed, and a power cut.
//   Writes return false when they could not be saved; the first such failure of
//   a store logs one error line, later ones are quiet. Readers never throw.
// - A file that is not a readable preference store (corrupt, not a database, a
//   database with another table layout) is renamed to "<file>.corrupt-<UTC time>"
//   (with "-2", "-3", ... if that name is taken) with one warning line naming both
//   paths, and the store starts empty in a fresh file. A healthy store is never moved.
// - When the file cannot be opened or written at all (the folder cannot be made,
//   no permission, the path is a folder), one error line is logged and the store
//   keeps its values in memory for this run only (starting from the file's values
//   when it could still be read). persistent() tells which.
//
// Keys and values reach SQLite only as bound parameters: any text is plain data.
// Main thread only. Details and reasons: docs/prefs.md.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace ff {

// $XDG_DATA_HOME/flagfront/prefs.db when XDG_DATA_HOME is set to an absolute path,
// else $HOME/.local/share/flagfront/prefs.db (the home folder from the user
// database when HOME is unset), else "flagfront/prefs.db" under the current folder.
// Only computes the path; opening a store creates the folders.
std::filesystem::path default_prefs_path();

// What a key currently holds.
enum class PrefType { None, Int, Float, String };

class PrefStore {
public:
    // A store that lives in memory only (nothing is kept after it closes).
    PrefStore();
    // Opens (creating folders and file as needed) the store at `path`, falling
    // back as described above; never throws for a bad or missing file.
    explicit PrefStore(const std::filesystem::path& path);
    ~PrefStore();
    // A moved-from store may only be destroyed or assigned to.
    PrefStore(PrefStore&&) noexcept;
    PrefStore& operator=(PrefStore&&) noexcept;
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    int get_int(std::string_view key, int fallback = 0) const;
    std::int64_t get_int64(std::string_view key, std::int64_t fallback = 0) const;
    float get_float(std::string_view key, float fallback = 0.0f) const;
    std::string get_string(std::string_view key, std::string_view fallback = "") const;

    bool set_int(std::string_view key, int value);
    bool set_int64(std::string_view key, std::int64_t value);
    // A NaN is kept as NaN; infinities are kept too.
    bool set_float(std::string_view key, float value);
    bool set_string(std::string_view key, std::string_view value);
    // Writes every pair, in order, in one transaction: either all are kept or,
    // when the call returns false, none is (a kill part way leaves no half).
    bool set_ints(std::span<const std::pair<std::string_view, int>> values);

    bool has_key(std::string_view key) const;
    PrefType type_of(std::string_view key) const;  // PrefType::None when absent
    bool delete_key(std::string_view key);         // true also when it was absent
    bool delete_all();

    // True when values are kept in a file (false for the in-memory fallback).
    bool persistent() const;
    // The file in use; empty for an in-memory store.
    const std::filesystem::path& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The process-wide store that game code uses. When none is open, prefs() starts
// an in-memory one (with one warning line), so nothing is kept: the app calls
// open_prefs at start-up, tests call open_prefs or open_prefs_in_memory.
PrefStore& prefs();
// Replaces the process-wide store with the one at `path` (the app passes
// `--prefs PATH` or default_prefs_path()); returns it.
PrefStore& open_prefs(const std::filesystem::path& path);
// Replaces the process-wide store with an empty in-memory one (for tests).
PrefStore& open_prefs_in_memory();
// Closes the process-wide store; the next prefs() call starts an in-memory one.
void close_prefs();

}  // namespace ff
