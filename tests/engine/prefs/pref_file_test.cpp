// The store's file: durability when the game is killed, bad files moved aside,
// and the in-memory fallback when the file cannot be used.

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ff {
namespace {

using test::commits_in_log;
using test::read_bytes;
using test::TempDir;
using test::write_bytes;

int warnings(const log::Memory& log) {
    int n = 0;
    for (auto l : log.levels) n += l == log::Level::Warning;
    return n;
}

int errors(const log::Memory& log) {
    int n = 0;
    for (auto l : log.levels) n += l == log::Level::Error;
    return n;
}

class PrefFile : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir / "prefs.db";
};

// ---------------------------------------------------------------------------
// Killed writer

TEST_F(PrefFile, ValueWrittenJustBeforeSigkillIsThere) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        PrefStore s(file);
        bool ok = s.set_int("level", 5) && s.set_float("volume", 0.25f) &&
                  s.set_string("name", "commander") && s.delete_key("level") && s.set_int("level", 6);
        if (!ok) _exit(3);
        raise(SIGKILL);  // right after the last call returns: no close, no checkpoint
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    // The writes were still only in the write-ahead log when the process died.
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.db-wal"));

    log::Memory log;
    PrefStore s(file);
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.get_int("level"), 6);
    EXPECT_EQ(s.get_float("volume"), 0.25f);
    EXPECT_EQ(s.get_string("name"), "commander");
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PrefFile, KillDuringAStreamOfWritesKeepsEveryAcknowledgedValue) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        PrefStore s(file);
        for (int i = 1;; ++i) {
            if (!s.set_int("flaglvl", i)) _exit(3);
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
        }
    }
    close(fds[1]);
    int acked = 0, v = 0;
    while (acked < 40 && read(fds[0], &v, sizeof v) == sizeof v) acked = v;
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    while (read(fds[0], &v, sizeof v) == sizeof v) acked = v;  // acknowledged before the kill
    close(fds[0]);
    ASSERT_GE(acked, 40);

    log::Memory log;
    PrefStore s(file);
    int stored = s.get_int("flaglvl");
    EXPECT_GE(stored, acked);
    EXPECT_LE(stored, acked + 1);  // at most the write that was in flight
    EXPECT_EQ(warnings(log), 0);
    EXPECT_TRUE(dir.files_with(".corrupt").empty());
}

// ---------------------------------------------------------------------------
// Bad files

// A real SQLite database holding `sql`.
void make_database(const std::filesystem::path& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A store holding "level" = 3 whose file header byte `offset` is then set to `value`.
void store_with_header_byte(const std::filesystem::path& p, std::size_t offset, char value) {
    {
        PrefStore s(p);
        s.set_int("level", 3);
    }  // closing folds the log into the file
    std::string bytes = read_bytes(p);
    ASSERT_GT(bytes.size(), offset);
    bytes[offset] = value;
    write_bytes(p, bytes);
}

std::string random_bytes(std::size_t n) {
    std::mt19937 rng(1234);
    std::string out(n, '\0');
    for (auto& c : out) c = static_cast<char>(rng());
    return out;
}

struct BadFile {
    const char* name;
    void (*make)(const std::filesystem::path&);
};
// The case's name where GoogleTest prints the parameter (ctest -N, failures).
void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

const BadFile bad_files[] = {
    {"RandomBytes", [](const std::filesystem::path& p) { write_bytes(p, random_bytes(10000)); }},
    {"TextFile", [](const std::filesystem::path& p) { write_bytes(p, "level=3\nflaglvl=7\n"); }},
    {"PrefsTableWithOtherColumns",
     [](const std::filesystem::path& p) {
         make_database(p, "CREATE TABLE prefs(name TEXT, number INTEGER, extra BLOB);"
                          "INSERT INTO prefs VALUES('level', 3, NULL);");
     }},
    {"PrefsTableWithoutKeyColumn",
     [](const std::filesystem::path& p) { make_database(p, "CREATE TABLE prefs(value);"); }},
    {"OtherProgramsDatabase",
     [](const std::filesystem::path& p) {
         make_database(
             p, "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
     }},
    // A header that SQLite cannot open as a database of any version it knows.
    {"UnsupportedSchemaFormat", [](const std::filesystem::path& p) { store_with_header_byte(p, 47, 5); }},
    {"UnknownReadVersion", [](const std::filesystem::path& p) { store_with_header_byte(p, 19, 3); }},
    // Found by fuzzing: a store whose keys are out of order (one key's bytes
    // changed in place) passes a quick check, and a value written to it is lost.
    {"KeysOutOfOrder",
     [](const std::filesystem::path& p) {
         {
             PrefStore s(p);
             s.set_int("flaglvl", 7);
             s.set_int("level", 3);
             s.set_int("volume", 1);
         }
         std::string bytes = read_bytes(p);
         const std::size_t at = bytes.find("volume");
         ASSERT_NE(at, std::string::npos);
         bytes[at] = 'a';  // "aolume" now sorts before "flaglvl", where it does not stand
         write_bytes(p, bytes);
     }},
    {"TruncatedStore",
     [](const std::filesystem::path& p) {
         {
             PrefStore s(p);
             for (int i = 0; i < 400; ++i)
                 s.set_string("skin" + std::to_string(i), std::string(200, 'a' + i % 26));
         }  // closing folds the log into the file
         std::filesystem::resize_file(p, 3 * 4096);
     }},
};

class BadPrefFile : public PrefFile, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadPrefFile, IsMovedAsideWithOneWarningAndAFreshStoreWorks) {
    GetParam().make(file);
    ASSERT_FALSE(HasFailure());
    const std::string bytes = read_bytes(file);

    log::Memory log;
    {
        PrefStore s(file);
        EXPECT_TRUE(s.persistent());
        EXPECT_EQ(s.path(), file);
        EXPECT_FALSE(s.has_key("level"));  // starts empty
        EXPECT_TRUE(s.set_int("level", 1));
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(warnings(log), 1);

    auto moved = dir.files_with(".corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(read_bytes(moved[0]), bytes);
    EXPECT_NE(log.lines[0].find(file.string()), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(moved[0].string()), std::string::npos) << log.lines[0];

    // The fresh store is healthy: reopening keeps it and moves nothing.
    log.clear();
    PrefStore again(file);
    EXPECT_EQ(again.get_int("level"), 1);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(dir.files_with(".corrupt-").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadPrefFile, ::testing::ValuesIn(bad_files),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefFile, ASecondBadFileNeverReplacesTheFirstMovedOne) {
    const std::string first = random_bytes(5000);
    const std::string second = "not a database either";
    log::Memory log;
    write_bytes(file, first);
    { PrefStore s(file); }
    write_bytes(file, second);  // within the same second: the moved name must differ
    { PrefStore s(file); }
    EXPECT_EQ(warnings(log), 2);

    auto moved = dir.files_with(".corrupt-");
    ASSERT_EQ(moved.size(), 2u);
    std::sort(moved.begin(), moved.end());
    const std::string a = read_bytes(moved[0]), b = read_bytes(moved[1]);
    EXPECT_TRUE((a == first && b == second) || (a == second && b == first));
}

TEST_F(PrefFile, HealthyAndEmptyFilesAreNeverMoved) {
    log::Memory log;
    write_bytes(file, "");  // an empty file is an empty database
    {
        PrefStore s(file);
        s.set_int("level", 2);
    }
    for (int i = 0; i < 3; ++i) {
        PrefStore s(file);
        EXPECT_EQ(s.get_int("level"), 2);
    }
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(dir.files_with(".corrupt").empty());
}

TEST_F(PrefFile, MakesMissingFolders) {
    auto nested = dir / "a/b/c/prefs.db";
    {
        PrefStore s(nested);
        EXPECT_TRUE(s.persistent());
        s.set_int("level", 1);
    }
    EXPECT_EQ(PrefStore(nested).get_int("level"), 1);
}

TEST_F(PrefFile, AStoreOnlyReadableByItsHeaderIsReplacedKeepingItsValues) {
    // Write version 3 in the header: SQLite reads the file but will not write it.
    store_with_header_byte(file, 18, 3);
    ASSERT_FALSE(HasFailure());
    log::Memory log;
    {
        PrefStore s(file);
        EXPECT_TRUE(s.persistent());
        EXPECT_EQ(s.get_int("level"), 3);
        EXPECT_TRUE(s.set_int("level", 4));
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(warnings(log), 1);
    EXPECT_NE(log.lines[0].find("with its values"), std::string::npos) << log.lines[0];
    EXPECT_EQ(dir.files_with(".corrupt-").size(), 1u);
    log.clear();
    EXPECT_EQ(PrefStore(file).get_int("level"), 4);  // kept in the next run
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PrefFile, AnIntegrityReportStaysOnOneLine) {
    {
        PrefStore s(file);
        for (int i = 0; i < 300; ++i) s.set_string("k" + std::to_string(i), std::string(50, 'x'));
    }
    // Cell offsets of the third page pointing outside it: SQLite's report on
    // that page runs over several lines.
    std::string bytes = read_bytes(file);
    ASSERT_GT(bytes.size(), 3u * 4096);
    for (int i = 0; i < 8; ++i) bytes[2 * 4096 + 8 + i] = '\xff';
    write_bytes(file, bytes);

    log::Memory log;
    PrefStore s(file);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("damaged: *** in database main *** On tree page"), std::string::npos)
        << log.lines[0];
    EXPECT_EQ(log.lines[0].find('\n'), std::string::npos) << log.lines[0];
}

TEST_F(PrefFile, AStoreThatStopsTakingWritesSaysSoOnce) {
    PrefStore s(file);
    ASSERT_TRUE(s.set_int("level", 1));
    make_database(file, "DROP TABLE prefs");  // another program breaks the store under the game
    ASSERT_FALSE(HasFailure());
    log::Memory log;
    EXPECT_FALSE(s.set_int("level", 2));
    EXPECT_FALSE(s.set_string("name", "x"));
    EXPECT_FALSE(s.delete_key("level"));
    ASSERT_EQ(log.lines.size(), 1u) << log.lines.back();
    EXPECT_EQ(errors(log), 1);
    EXPECT_NE(log.lines[0].find("level"), std::string::npos) << log.lines[0];
}

// Reads are answered from memory after the first; a value whose write failed
// must not be answered from there.
TEST_F(PrefFile, AValueThatCouldNotBeSavedIsNeverReadBack) {
    PrefStore s(file);
    ASSERT_TRUE(s.set_int("level", 1));
    ASSERT_TRUE(s.set_string("name", "a"));
    ASSERT_EQ(s.get_int("level"), 1);
    make_database(file, "DROP TABLE prefs");
    ASSERT_FALSE(HasFailure());
    log::Memory log;
    EXPECT_FALSE(s.set_int("level", 2));
    EXPECT_NE(s.get_int("level"), 2);
    const std::pair<std::string_view, int> values[] = {{"count", 5}};
    EXPECT_FALSE(s.set_ints(values));
    EXPECT_EQ(s.get_int("count", -1), -1);
    EXPECT_FALSE(s.set_string("name", "b"));
    EXPECT_NE(s.get_string("name"), "b");
}

TEST_F(PrefFile, SeveralValuesGoInOneTransactionInOrder) {
    PrefStore s(file);
    const int before = commits_in_log(file);
    const std::pair<std::string_view, int> values[] = {{"count", 1}, {"level", 0}, {"count", 7}};
    EXPECT_TRUE(s.set_ints(values));
    EXPECT_EQ(commits_in_log(file) - before, 1);
    EXPECT_EQ(s.get_int("count"), 7);  // later pairs are written after earlier ones
    EXPECT_EQ(s.get_int("level"), 0);
}

// ---------------------------------------------------------------------------
// Unusable locations

TEST_F(PrefFile, UnusableLocationGivesOneErrorAndAnInMemoryStore) {
    write_bytes(dir / "plain-file", "x");
    std::filesystem::create_directory(dir / "folder.db");
    const std::filesystem::path cases[] = {
        dir / "plain-file" / "sub" / "prefs.db",  // the folder cannot be made
        dir / "folder.db",                        // the path is a folder
    };
    for (const auto& p : cases) {
        SCOPED_TRACE(p.string());
        log::Memory log;
        PrefStore s(p);
        EXPECT_FALSE(s.persistent());
        EXPECT_TRUE(s.path().empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(errors(log), 1);
        EXPECT_NE(log.lines[0].find("in memory"), std::string::npos) << log.lines[0];
        EXPECT_TRUE(s.set_int("level", 4));
        EXPECT_EQ(s.get_int("level"), 4);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.db"));  // not moved aside
    EXPECT_EQ(read_bytes(dir / "plain-file"), "x");
}

TEST_F(PrefFile, ReadOnlyFileIsReadIntoMemoryAndLeftUnchanged) {
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not stop root";
    {
        PrefStore s(file);
        s.set_int("level", 3);
    }
    const std::string bytes = read_bytes(file);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.path.c_str(), 0555), 0);

    log::Memory log;
    {
        PrefStore s(file);
        EXPECT_FALSE(s.persistent());
        EXPECT_EQ(s.get_int("level"), 3);
        EXPECT_TRUE(s.set_int("level", 4));
        EXPECT_EQ(s.get_int("level"), 4);
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(errors(log), 1);
    EXPECT_NE(log.lines[0].find(file.string()), std::string::npos) << log.lines[0];
    EXPECT_EQ(read_bytes(file), bytes);
}

}  // namespace
}  // namespace ff
