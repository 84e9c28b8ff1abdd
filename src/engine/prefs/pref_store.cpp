#include "engine/prefs/pref_store.h"

#include "engine/core/log.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ff {
namespace fs = std::filesystem;

namespace {

// Marks a file as ours in the SQLite header ("FFPS").
constexpr int kApplicationId = 0x46465053;
constexpr int kBusyTimeoutMs = 2000;

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// Whether an error reading a store that opened fine says something about the
// file's content (damaged, not a database, a format this SQLite cannot read)
// rather than about the machine (busy, locked, I/O, permissions, memory).
bool is_about_content(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_IOERR:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_AUTH:
        case SQLITE_INTERRUPT:
        case SQLITE_ABORT:
        case SQLITE_NOLFS:
        case SQLITE_PROTOCOL:
            return false;
        default:
            return rc != SQLITE_OK;
    }
}

// One line for the log: SQLite's integrity report can span several lines.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// A string_view may carry a null data pointer when empty; SQLite would bind that
// as NULL, so empty text is bound from a literal.
int bind_text(sqlite3_stmt* st, int index, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return SQLITE_TOOBIG;
    const char* data = text.data() ? text.data() : "";
    return sqlite3_bind_text(st, index, data, static_cast<int>(text.size()), SQLITE_STATIC);
}

// Runs SQL that returns no rows we need.
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Runs a statement whose first row's first column is an integer.
int query_int(sqlite3* db, const char* sql, std::int64_t& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            out = sqlite3_column_int64(st, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out = 0;
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

enum class Verdict { Good, Fresh, Bad, Failed };

struct Inspection {
    Verdict verdict = Verdict::Failed;
    std::string reason;  // for Bad and Failed
    int rc = SQLITE_OK;
    sqlite3* carry = nullptr;  // Bad: values worth keeping in the fresh store (in memory)
};

// Reads the file without writing to it and says whether it is a healthy store,
// an empty database, a damaged or foreign file, or cannot be read at all.
Inspection inspect(sqlite3* db) {
    Inspection out;
    auto fail = [&](int rc) {
        out.rc = rc;
        out.verdict = is_about_content(rc) ? Verdict::Bad : Verdict::Failed;
        // The connection's message is the more precise ("unsupported file format").
        out.reason = sqlite3_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return out;
    };

    sqlite3_stmt* st = nullptr;
    // The full check: the quick one does not see keys out of order, in which
    // state a write can go where no read finds it again. A store holds a few
    // dozen keys, so the check costs little.
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        return fail(rc);
    }
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        std::string first = text ? reinterpret_cast<const char*>(text) : "";
        sqlite3_finalize(st);
        if (first != "ok") {
            out.verdict = Verdict::Bad;
            out.reason = "damaged: " + one_line(first);
            return out;
        }
    } else {
        sqlite3_finalize(st);
        return fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
    }

    std::int64_t objects = 0;
    if ((rc = query_int(db, "SELECT count(*) FROM sqlite_schema", objects)) != SQLITE_OK) return fail(rc);
    if (objects == 0) {
        out.verdict = Verdict::Fresh;
        return out;
    }

    std::int64_t app = 0;
    if ((rc = query_int(db, "PRAGMA application_id", app)) != SQLITE_OK) return fail(rc);
    if (app != 0 && app != kApplicationId) {
        out.verdict = Verdict::Bad;
        out.reason = "a database of another program";
        return out;
    }

    // The prefs table must be exactly (key primary key, value).
    rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &st,
                            nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        return fail(rc);
    }
    std::vector<std::pair<std::string, int>> columns;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(st, 0);
        columns.emplace_back(name ? reinterpret_cast<const char*>(name) : "", sqlite3_column_int(st, 1));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(rc);
    const std::vector<std::pair<std::string, int>> expected{{"key", 1}, {"value", 0}};
    if (columns.empty()) {
        out.verdict = Verdict::Bad;
        out.reason = "a database without a prefs table";
        return out;
    }
    if (columns != expected) {
        out.verdict = Verdict::Bad;
        out.reason = "a database whose prefs table has another layout";
        return out;
    }
    out.verdict = Verdict::Good;
    return out;
}

// Sets the journal and durability of a store's connection; makes the table in a
// fresh file.
int configure(sqlite3* db, bool fresh) {
    int rc = exec(db, "PRAGMA journal_mode=WAL");
    if (rc == SQLITE_OK) rc = exec(db, "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK && fresh) {
        rc = exec(db, ("BEGIN IMMEDIATE; PRAGMA application_id=" + std::to_string(kApplicationId) + "; " +
                       kCreateTable + "; COMMIT")
                          .c_str());
        if (rc != SQLITE_OK) exec(db, "ROLLBACK");
    }
    return rc;
}

std::string utc_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

fs::path with_suffix(const fs::path& p, const char* suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

// Renames a bad store (and its journal files) to a name that no earlier moved
// file holds. Returns the new name, or an empty path with `error` set.
fs::path move_aside(const fs::path& file, std::string& error) {
    const std::string stamp = utc_stamp();
    for (int n = 1; n < 10000; ++n) {
        fs::path target = file;
        target += ".corrupt-" + stamp;
        if (n > 1) target += "-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(target, ec) || fs::exists(with_suffix(target, "-wal"), ec) ||
            fs::exists(with_suffix(target, "-journal"), ec))
            continue;
        // A hard link never replaces an existing file; fall back to a checked
        // rename where the file system has no hard links.
        if (::link(file.c_str(), target.c_str()) == 0) {
            if (::unlink(file.c_str()) != 0) {
                error = std::error_code(errno, std::generic_category()).message();
                ::unlink(target.c_str());
                return {};
            }
        } else if (errno == EEXIST) {
            continue;
        } else {
            fs::rename(file, target, ec);
            if (ec) {
                error = ec.message();
                return {};
            }
        }
        // The journal files belong to the moved file; left here they could be
        // replayed into the fresh store. The shared-memory index is rebuilt.
        for (const char* side : {"-wal", "-journal"}) {
            fs::path from = with_suffix(file, side);
            if (fs::exists(from, ec)) {
                fs::rename(from, with_suffix(target, side), ec);
                if (ec) fs::remove(from, ec);
            }
        }
        fs::remove(with_suffix(file, "-shm"), ec);
        return target;
    }
    error = "no free name to move it to";
    return {};
}

sqlite3* open_connection(const fs::path& path, int& rc) {
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
}

sqlite3* open_memory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        exec(db, kCreateTable) != SQLITE_OK) {
        // Only out of memory gets here; there is nothing sensible left to do.
        std::abort();
    }
    return db;
}

// An in-memory copy of a store that can be read but not written.
sqlite3* copy_to_memory(sqlite3* source) {
    sqlite3* db = open_memory();
    sqlite3_backup* b = sqlite3_backup_init(db, "main", source, "main");
    int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE || exec(db, kCreateTable) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return open_memory();
    }
    return db;
}

// Copies every row of the prefs table of `from` into `to`, in one transaction.
int copy_rows(sqlite3* from, sqlite3* to) {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    int rc = sqlite3_prepare_v2(from, "SELECT key, value FROM prefs", -1, &get, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(to, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, &put,
                                nullptr);
    if (rc == SQLITE_OK) rc = exec(to, "BEGIN IMMEDIATE");
    while (rc == SQLITE_OK && (rc = sqlite3_step(get)) == SQLITE_ROW) {
        sqlite3_bind_value(put, 1, sqlite3_column_value(get, 0));
        sqlite3_bind_value(put, 2, sqlite3_column_value(get, 1));
        rc = sqlite3_step(put) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(to);
        sqlite3_reset(put);
    }
    if (rc == SQLITE_DONE) rc = exec(to, "COMMIT");
    if (rc != SQLITE_OK) exec(to, "ROLLBACK");
    sqlite3_finalize(get);
    sqlite3_finalize(put);
    return rc;
}

// An in-memory copy of the healthy store at `file`, read through a read-only
// connection (which also reads a WAL-mode file whose folder is not writable);
// nullptr when it cannot be read.
sqlite3* read_only_copy(const fs::path& file) {
    auto attempt = [](const std::string& name, int flags) -> sqlite3* {
        sqlite3* src = nullptr;
        sqlite3* copy = nullptr;
        if (sqlite3_open_v2(name.c_str(), &src, flags, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(src, kBusyTimeoutMs);
            Verdict v = inspect(src).verdict;
            if (v == Verdict::Good) copy = copy_to_memory(src);
            else if (v == Verdict::Fresh) copy = open_memory();
        }
        sqlite3_close_v2(src);
        return copy;
    };
    if (sqlite3* copy = attempt(file.string(), SQLITE_OPEN_READONLY)) return copy;
    // A WAL-mode file in a folder we cannot write needs its -shm index, which
    // cannot be made; with no -wal beside it, the main file holds everything and
    // can be read as unchanging.
    std::error_code ec;
    if (fs::exists(with_suffix(file, "-wal"), ec)) return nullptr;
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(file, ec).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    uri += "?immutable=1";
    return attempt(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

}  // namespace

// ---------------------------------------------------------------------------

struct PrefStore::Impl {
    sqlite3* db = nullptr;
    fs::path path;      // empty for an in-memory store
    std::string where;  // for log lines
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* clear = nullptr;

    ~Impl() {
        for (sqlite3_stmt* st : {get, put, del, clear}) sqlite3_finalize(st);
        sqlite3_close_v2(db);
    }

    void use_memory(sqlite3* mem) {
        if (db) sqlite3_close_v2(db);
        db = mem;
        path.clear();
    }

    void open(const fs::path& file);
    void prepare();

    // Steps a put/delete statement; logs and returns false on failure.
    bool finish_write(sqlite3_stmt* st, int rc, std::string_view what, std::string_view key) {
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc == SQLITE_DONE) return true;
        write_failed(what, key);
        return false;
    }

    // A store that cannot be written says so once in a run, not at every write.
    bool write_failure_said = false;
    void write_failed(std::string_view what, std::string_view key) {
        if (write_failure_said) return;
        write_failure_said = true;
        log::error("prefs: could not " + std::string(what) + " \"" + log::excerpt(key) + "\" in " + where +
                   ": " + one_line(sqlite3_errmsg(db)) + "; later failed writes of this run are not logged");
    }

    // What the file holds under a key, as last read or written through this
    // store: SQLite's type code (0 when absent) and the value.
    struct Value {
        int type = 0;
        std::int64_t integer = 0;
        double real = 0;
        std::string text;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    // Reads come from here after the first (the game asks for some keys every
    // frame); every write goes to the file first and lands here only once it
    // is saved. The store is the file's only writer while it is open.
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> cache;
    static constexpr std::size_t kCacheLimit = 4096;  // keys; a store holds a few dozen

    const Value& read(std::string_view key) {
        if (auto it = cache.find(key); it != cache.end()) return it->second;
        Value v;
        int rc = bind_text(get, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_step(get);
        if (rc == SQLITE_ROW) {
            v.type = sqlite3_column_type(get, 0);
            if (v.type == SQLITE_INTEGER) v.integer = sqlite3_column_int64(get, 0);
            else if (v.type == SQLITE_FLOAT) v.real = sqlite3_column_double(get, 0);
            else if (v.type == SQLITE_TEXT)
                v.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(get, 0)),
                              static_cast<std::size_t>(sqlite3_column_bytes(get, 0)));
        }
        const bool answered = rc == SQLITE_ROW || rc == SQLITE_DONE;
        if (!answered)
            log::error("prefs: could not read \"" + log::excerpt(key) + "\" from " + where + ": " +
                       one_line(sqlite3_errmsg(db)));
        sqlite3_reset(get);
        sqlite3_clear_bindings(get);
        if (!answered) {  // not kept: the next read asks the file again
            failed_read = Value{};
            return failed_read;
        }
        if (cache.size() >= kCacheLimit) cache.clear();
        return cache.insert_or_assign(std::string(key), std::move(v)).first->second;
    }
    Value failed_read;

    // After a write: the saved value, or (when it may not have been saved) nothing known.
    void remember(std::string_view key, bool saved, Value v) {
        if (!saved) {
            if (auto it = cache.find(key); it != cache.end()) cache.erase(it);
            return;
        }
        if (cache.size() >= kCacheLimit) cache.clear();
        cache.insert_or_assign(std::string(key), std::move(v));
    }

    bool write(std::string_view key, auto bind_value) {
        int rc = bind_text(put, 1, key);
        if (rc == SQLITE_OK) rc = bind_value(put);
        return finish_write(put, rc, "save", key);
    }
};

void PrefStore::Impl::prepare() {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&get, "SELECT value FROM prefs WHERE key = ?1"},
        {&put, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)"},
        {&del, "DELETE FROM prefs WHERE key = ?1"},
        {&clear, "DELETE FROM prefs"},
    };
    for (auto [slot, sql] : statements)
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
            // The table was checked or made just before, so only memory
            // exhaustion gets here.
            std::abort();
        }
}

void PrefStore::Impl::open(const fs::path& file) {
    const std::string name = quoted(file);
    const std::string in_memory = "; preferences of this run are kept in memory only";
    auto give_up = [&](const std::string& why, sqlite3* mem = nullptr) {
        log::error("prefs: " + why + in_memory);
        use_memory(mem ? mem : open_memory());
        where = name + " (in memory)";
    };

    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec)
            return give_up("cannot create the folder " + quoted(file.parent_path()) + " (" + ec.message() +
                           ")");
    }
    if (fs::is_directory(file, ec)) return give_up("cannot open " + name + " (it is a folder)");

    int rc = SQLITE_OK;
    db = open_connection(file, rc);
    if (!db) return give_up("cannot open " + name + " (" + sqlite3_errstr(rc) + ")");

    // Readable but not writable: keep this run's values in memory, starting
    // from the file's values when they can be read.
    auto read_only = [&](std::string why) {
        sqlite3_close_v2(db);
        db = nullptr;
        if (::access(file.c_str(), W_OK) != 0) why = "no permission to write the file";
        else if (::access(file.has_parent_path() ? file.parent_path().c_str() : ".", W_OK) != 0)
            why = "no permission to write its folder";
        if (sqlite3* copy = read_only_copy(file))
            return give_up("cannot write " + name + " (" + why + ")", copy);
        give_up("cannot read " + name + " (" + why + ")");
    };

    Inspection seen = inspect(db);
    if (seen.verdict == Verdict::Good && sqlite3_db_readonly(db, "main") == 1 &&
        ::access(file.c_str(), W_OK) == 0 &&
        ::access(file.has_parent_path() ? file.parent_path().c_str() : ".", W_OK) == 0) {
        // Nothing stops writing but the file's own header (a format this SQLite
        // may only read): keep its values in a fresh store the game can write.
        seen.verdict = Verdict::Bad;
        seen.reason = "a file format that can be read but not written";
        seen.carry = copy_to_memory(db);
    }
    if (seen.verdict == Verdict::Failed) return read_only(seen.reason);
    if (seen.verdict == Verdict::Bad) {
        sqlite3_close_v2(db);
        db = nullptr;
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> carry(seen.carry, sqlite3_close_v2);
        std::string error;
        fs::path moved = move_aside(file, error);
        if (moved.empty())
            return give_up(name + " is not a readable preference store (" + seen.reason +
                               ") and cannot be moved aside (" + error + ")",
                           carry.release());
        db = open_connection(file, rc);
        if (!db)
            return give_up("cannot open a fresh " + name + " (" + sqlite3_errstr(rc) + ")", carry.release());
        if ((rc = configure(db, true)) != SQLITE_OK ||
            (carry && (rc = copy_rows(carry.get(), db)) != SQLITE_OK))
            return give_up("cannot set up a fresh " + name + " (" + sqlite3_errmsg(db) + ")",
                           carry.release());
        log::warning("prefs: " + name + " is not a readable preference store (" + seen.reason +
                     "); moved it to " + quoted(moved) + " and started a fresh store" +
                     (carry ? " with its values" : ""));
    } else {
        if (sqlite3_db_readonly(db, "main") == 1) return read_only("read-only");
        if (configure(db, seen.verdict == Verdict::Fresh) != SQLITE_OK) return read_only(sqlite3_errmsg(db));
    }
    path = file;
    where = name;
}

// ---------------------------------------------------------------------------

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {
    impl_->db = open_memory();
    impl_->where = "the in-memory store";
    impl_->prepare();
}

PrefStore::PrefStore(const fs::path& path) : impl_(std::make_unique<Impl>()) {
    impl_->open(path);
    impl_->prepare();
}

PrefStore::~PrefStore() = default;
PrefStore::PrefStore(PrefStore&&) noexcept = default;
PrefStore& PrefStore::operator=(PrefStore&&) noexcept = default;

std::int64_t PrefStore::get_int64(std::string_view key, std::int64_t fallback) const {
    const Impl::Value& v = impl_->read(key);
    return v.type == SQLITE_INTEGER ? v.integer : fallback;
}

int PrefStore::get_int(std::string_view key, int fallback) const {
    const Impl::Value& v = impl_->read(key);
    if (v.type != SQLITE_INTEGER || v.integer < INT_MIN || v.integer > INT_MAX) return fallback;
    return static_cast<int>(v.integer);
}

float PrefStore::get_float(std::string_view key, float fallback) const {
    const Impl::Value& v = impl_->read(key);
    switch (v.type) {
        case SQLITE_FLOAT:
            return static_cast<float>(v.real);
        case SQLITE_NULL:
            return std::numeric_limits<float>::quiet_NaN();  // how a NaN is kept
        default:
            return fallback;
    }
}

std::string PrefStore::get_string(std::string_view key, std::string_view fallback) const {
    const Impl::Value& v = impl_->read(key);
    return v.type == SQLITE_TEXT ? v.text : std::string(fallback);
}

bool PrefStore::set_int(std::string_view key, int value) { return set_int64(key, value); }

bool PrefStore::set_int64(std::string_view key, std::int64_t value) {
    const bool saved = impl_->write(key, [&](sqlite3_stmt* st) { return sqlite3_bind_int64(st, 2, value); });
    impl_->remember(key, saved, {.type = SQLITE_INTEGER, .integer = value});
    return saved;
}

bool PrefStore::set_ints(std::span<const std::pair<std::string_view, int>> values) {
    Impl& s = *impl_;
    int rc = exec(s.db, "BEGIN IMMEDIATE");
    std::string_view failed_key = values.empty() ? std::string_view("every key") : values.front().first;
    for (const auto& [key, value] : values) {
        if (rc != SQLITE_OK) break;
        failed_key = key;
        rc = bind_text(s.put, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(s.put, 2, value);
        if (rc == SQLITE_OK) rc = sqlite3_step(s.put) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(s.db);
        sqlite3_reset(s.put);
        sqlite3_clear_bindings(s.put);
    }
    const bool saved = rc == SQLITE_OK && (rc = exec(s.db, "COMMIT")) == SQLITE_OK;
    if (!saved) {
        s.write_failed("save", failed_key);
        exec(s.db, "ROLLBACK");
    }
    for (const auto& [key, value] : values)
        s.remember(key, saved, {.type = SQLITE_INTEGER, .integer = value});
    return saved;
}

bool PrefStore::set_float(std::string_view key, float value) {
    // SQLite turns a NaN into NULL; a NULL value therefore reads back as NaN.
    const bool saved = impl_->write(key, [&](sqlite3_stmt* st) {
        return std::isnan(value) ? sqlite3_bind_null(st, 2)
                                 : sqlite3_bind_double(st, 2, static_cast<double>(value));
    });
    impl_->remember(key, saved,
                    std::isnan(value)
                        ? Impl::Value{.type = SQLITE_NULL}
                        : Impl::Value{.type = SQLITE_FLOAT, .real = static_cast<double>(value)});
    return saved;
}

bool PrefStore::set_string(std::string_view key, std::string_view value) {
    const bool saved = impl_->write(key, [&](sqlite3_stmt* st) { return bind_text(st, 2, value); });
    impl_->remember(key, saved, {.type = SQLITE_TEXT, .text = std::string(value)});
    return saved;
}

bool PrefStore::has_key(std::string_view key) const { return impl_->read(key).type != 0; }

PrefType PrefStore::type_of(std::string_view key) const {
    switch (impl_->read(key).type) {
        case SQLITE_INTEGER:
            return PrefType::Int;
        case SQLITE_FLOAT:
        case SQLITE_NULL:
            return PrefType::Float;
        case SQLITE_TEXT:
            return PrefType::String;
        default:
            return PrefType::None;  // absent, or a blob written by something else
    }
}

bool PrefStore::delete_key(std::string_view key) {
    const bool done = impl_->finish_write(impl_->del, bind_text(impl_->del, 1, key), "delete", key);
    impl_->remember(key, done, {});
    return done;
}

bool PrefStore::delete_all() {
    const bool done = impl_->finish_write(impl_->clear, SQLITE_OK, "delete", "every key");
    impl_->cache.clear();  // either way the file is asked again
    return done;
}

bool PrefStore::persistent() const { return !impl_->path.empty(); }

const fs::path& PrefStore::path() const { return impl_->path; }

// ---------------------------------------------------------------------------

fs::path default_prefs_path() {
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string from_db;
        if (!home || !*home) {
            struct passwd pw {};
            struct passwd* found = nullptr;
            std::vector<char> buf(16384);
            if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
                from_db = found->pw_dir;
            home = from_db.empty() ? nullptr : from_db.c_str();
        }
        if (home) base = fs::path(home) / ".local" / "share";
    }
    return base / "flagfront" / "prefs.db";
}

namespace {
std::unique_ptr<PrefStore>& current_store() {
    static std::unique_ptr<PrefStore> store;
    return store;
}
}  // namespace

PrefStore& prefs() {
    auto& store = current_store();
    if (!store) {
        log::warning(
            "prefs: no preference store was opened; preferences of this run are kept in memory only");
        store = std::make_unique<PrefStore>();
    }
    return *store;
}

PrefStore& open_prefs(const fs::path& path) {
    auto& store = current_store();
    store.reset();  // close the previous file first
    store = std::make_unique<PrefStore>(path);
    if (store->persistent()) log::info("prefs: using " + quoted(store->path()));
    return *store;
}

PrefStore& open_prefs_in_memory() {
    auto& store = current_store();
    store = std::make_unique<PrefStore>();
    return *store;
}

void close_prefs() { current_store().reset(); }

}  // namespace ff
