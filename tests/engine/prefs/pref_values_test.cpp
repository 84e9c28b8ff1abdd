// Values, types, defaults and deletion in the preference store.

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace ff {
namespace {

using test::TempDir;

// Exercises what PrefStore gives back for each value type, for absent or deleted keys and for
// awkward text, then the process-wide store behind prefs() and the choice of default path. The
// value tests work on a database file in the fixture's own temporary folder. Where a value must
// last, the writing store sits in an inner block, so it is closed before a second store opens the
// same file and has to read from disk. Two further fixtures put back the state that outlives a
// test: the current store and the environment variables.
class PrefValues : public ::testing::Test {
protected:
    TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    std::filesystem::path file = dir / "prefs.db";
};

TEST_F(PrefValues, EveryTypeRoundTripsAcrossReopen) {
    // The explicit length keeps all three bytes; without it the string would stop at the NUL and
    // hold just "a".
    const std::string with_nul("a\0b", 3);
    const std::string long_text(100000, 'x');
    {
        PrefStore s(file);
        ASSERT_TRUE(s.persistent());
        EXPECT_TRUE(s.set_int("zero", 0));
        EXPECT_TRUE(s.set_int("neg", -7));
        EXPECT_TRUE(s.set_int("max", INT_MAX));
        EXPECT_TRUE(s.set_int("min", INT_MIN));
        // The 1 is widened before the shift, because 1 << 40 does not fit a 32-bit int.
        EXPECT_TRUE(s.set_int64("big", std::int64_t{1} << 40));
        EXPECT_TRUE(s.set_float("half", 1.5f));
        EXPECT_TRUE(s.set_float("tiny", 1e-30f));
        EXPECT_TRUE(s.set_float("inf", -std::numeric_limits<float>::infinity()));
        EXPECT_TRUE(s.set_float("nan", std::numeric_limits<float>::quiet_NaN()));
        EXPECT_TRUE(s.set_string("empty", ""));
        // A default string_view has a null data pointer, unlike "". It must still be stored as an
        // empty string and not as a missing value.
        EXPECT_TRUE(s.set_string("unset_view", std::string_view{}));
        EXPECT_TRUE(s.set_string("toast", "广告加载失败"));
        EXPECT_TRUE(s.set_string("nul", with_nul));
        EXPECT_TRUE(s.set_string("long", long_text));
    }
    PrefStore s(file);
    // The default differs from the stored value, so a lost key would show up as 5 instead of
    // passing as 0. The "d" defaults below do the same for empty strings.
    EXPECT_EQ(s.get_int("zero", 5), 0);
    EXPECT_EQ(s.get_int("neg"), -7);
    EXPECT_EQ(s.get_int("max"), INT_MAX);
    EXPECT_EQ(s.get_int("min"), INT_MIN);
    EXPECT_EQ(s.get_int64("big"), std::int64_t{1} << 40);
    EXPECT_EQ(s.get_int64("neg"), -7);
    EXPECT_EQ(s.get_float("half"), 1.5f);
    EXPECT_EQ(s.get_float("tiny"), 1e-30f);
    EXPECT_EQ(s.get_float("inf"), -std::numeric_limits<float>::infinity());
    // NaN is unequal even to itself, so EXPECT_EQ cannot check it. The type check that follows
    // shows the key is still held as a float.
    EXPECT_TRUE(std::isnan(s.get_float("nan")));
    EXPECT_EQ(s.type_of("nan"), PrefType::Float);
    EXPECT_EQ(s.get_string("empty", "d"), "");
    EXPECT_EQ(s.get_string("unset_view", "d"), "");
    EXPECT_EQ(s.type_of("unset_view"), PrefType::String);
    EXPECT_EQ(s.get_string("toast"), "广告加载失败");
    EXPECT_EQ(s.get_string("nul"), with_nul);
    EXPECT_EQ(s.get_string("long"), long_text);
    EXPECT_EQ(s.type_of("zero"), PrefType::Int);
    EXPECT_EQ(s.type_of("half"), PrefType::Float);
}

TEST_F(PrefValues, AbsentKeysGiveTheDefault) {
    PrefStore s(file);
    EXPECT_FALSE(s.has_key("level"));
    EXPECT_EQ(s.type_of("level"), PrefType::None);
    EXPECT_EQ(s.get_int("level"), 0);
    EXPECT_EQ(s.get_int("level", 9), 9);
    EXPECT_EQ(s.get_int64("level", -3), -3);
    EXPECT_EQ(s.get_float("level"), 0.0f);
    EXPECT_EQ(s.get_float("level", 2.5f), 2.5f);
    EXPECT_EQ(s.get_string("level"), "");
    EXPECT_EQ(s.get_string("level", "none"), "none");
    EXPECT_FALSE(s.has_key("level"));  // reading does not create the key
}

TEST_F(PrefValues, KeyHoldsOneValueAndOtherTypesReadTheDefault) {
    PrefStore s(file);
    s.set_int("k", 5);
    // The stored 5 is not converted to 5.0f; a getter of another type acts as if the key were
    // absent.
    EXPECT_EQ(s.get_float("k", -1.0f), -1.0f);
    EXPECT_EQ(s.get_string("k", "d"), "d");

    s.set_string("k", "12");  // replaces the integer
    EXPECT_EQ(s.type_of("k"), PrefType::String);
    // Text that looks like a number is not parsed, so "12" gives the default and not 12.
    EXPECT_EQ(s.get_int("k", -1), -1);
    EXPECT_EQ(s.get_string("k"), "12");

    s.set_float("k", 3.0f);  // a whole float stays a float
    EXPECT_EQ(s.type_of("k"), PrefType::Float);
    EXPECT_EQ(s.get_int("k", -1), -1);
    EXPECT_EQ(s.get_float("k"), 3.0f);

    // An integer beyond int range is kept, and get_int reports the default.
    s.set_int64("k", std::int64_t{INT_MAX} + 1);
    EXPECT_EQ(s.get_int("k", -1), -1);
    // Widening INT_MAX before adding 1 avoids int overflow; 2147483648 must come back whole
    // through the 64-bit getter.
    EXPECT_EQ(s.get_int64("k"), std::int64_t{INT_MAX} + 1);
}

TEST_F(PrefValues, KeysAreCaseSensitive) {
    PrefStore s(file);
    s.set_int("level", 4);
    s.set_int("Level", 2);
    EXPECT_EQ(s.get_int("level"), 4);
    EXPECT_EQ(s.get_int("Level"), 2);
    EXPECT_FALSE(s.has_key("LEVEL"));
}

TEST_F(PrefValues, DeleteKeyAndDeleteAllLastAcrossReopen) {
    {
        PrefStore s(file);
        for (const char* k : {"firsttime", "level", "coin"}) s.set_int(k, 1);
        EXPECT_TRUE(s.delete_key("firsttime"));
        // Deleting a key that does not exist counts as success.
        EXPECT_TRUE(s.delete_key("never-written"));
        EXPECT_FALSE(s.has_key("firsttime"));
        EXPECT_TRUE(s.has_key("level"));
    }
    {
        PrefStore s(file);
        EXPECT_FALSE(s.has_key("firsttime"));
        EXPECT_EQ(s.get_int("level"), 1);
        EXPECT_TRUE(s.delete_all());
        EXPECT_FALSE(s.has_key("level"));
        EXPECT_FALSE(s.has_key("coin"));
        s.set_int("after", 3);  // the store still works after clearing
    }
    PrefStore s(file);
    EXPECT_FALSE(s.has_key("level"));
    EXPECT_EQ(s.get_int("after"), 3);
}

TEST_F(PrefValues, SqlLookingTextStaysPlainData) {
    // Each text serves as both key and value, so quoting mistakes would show on either side. "%"
    // and "_" are LIKE wildcards, "?1" is a SQLite parameter, and the last entry makes the empty
    // string a key.
    const char* texts[] = {
        "'; DROP TABLE prefs; --", "\" OR 1=1 --", "x'); DELETE FROM prefs; SELECT ('", "%", "_", "?1", "",
    };
    {
        PrefStore s(file);
        s.set_int("keep", 42);
        for (const char* t : texts) {
            SCOPED_TRACE(t);
            EXPECT_TRUE(s.set_string(t, t));
        }
        EXPECT_FALSE(s.has_key("kee%"));  // no pattern matching on keys
        EXPECT_FALSE(s.has_key("kee_"));
    }
    PrefStore s(file);
    EXPECT_EQ(s.get_int("keep"), 42);
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        EXPECT_EQ(s.get_string(t, "absent"), t);
        // Must remove this one key: if "%" were taken as a pattern, the later texts would read
        // "absent" and "keep" would be gone.
        EXPECT_TRUE(s.delete_key(t));
    }
    EXPECT_EQ(s.get_int("keep"), 42);
}

TEST_F(PrefValues, InMemoryStoreKeepsNothing) {
    PrefStore s;
    EXPECT_FALSE(s.persistent());
    EXPECT_TRUE(s.path().empty());
    s.set_int("level", 3);
    EXPECT_EQ(s.get_int("level"), 3);
    // The first store is still alive here, so this also shows that two in-memory stores share no
    // data.
    EXPECT_EQ(PrefStore().get_int("level", -1), -1);
}

class CurrentStore : public PrefValues {
protected:
    // Runs before the fixture's members are destroyed, so the current store is closed while its
    // temporary folder still exists, and the next test does not inherit it.
    void TearDown() override { close_prefs(); }
};

TEST_F(CurrentStore, OpenPrefsSetsTheStoreGameCodeUses) {
    open_prefs(file);
    EXPECT_EQ(prefs().path(), file);
    prefs().set_int("level", 6);
    close_prefs();

    log::Memory log;
    // The store was closed above, so the 6 has to come from the file.
    EXPECT_EQ(open_prefs(file).get_int("level"), 6);
    EXPECT_EQ(&prefs(), &prefs());
    EXPECT_EQ(log.count("prefs: no preference store"), 0);
}

TEST_F(CurrentStore, WithoutOpenPrefsAnInMemoryStoreIsUsedWithOneWarning) {
    close_prefs();
    log::Memory log;
    prefs().set_int("level", 2);
    EXPECT_EQ(prefs().get_int("level"), 2);
    EXPECT_FALSE(prefs().persistent());
    // prefs() has been called three times by now, yet the warning appears once.
    EXPECT_EQ(log.count("no preference store was opened"), 1);

    open_prefs_in_memory();
    // The newly opened store replaces the fallback, so the 2 written there is no longer visible.
    EXPECT_EQ(prefs().get_int("level", -1), -1);
}

// Saves both variables before the test and restores them after it, because setenv changes the
// whole process and would affect later tests.
class DefaultPath : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& [name, value, had] : saved) {
            const char* v = std::getenv(name);
            had = v != nullptr;
            // Copied into a string, since the pointer from getenv may stop being valid once the
            // variable is changed.
            if (had) value = v;
        }
    }
    void TearDown() override {
        for (auto& [name, value, had] : saved) {
            // The flag separates a variable that was unset from one set to an empty string, which
            // value alone could not tell apart.
            if (had) setenv(name, value.c_str(), 1);
            else unsetenv(name);
        }
    }
    struct Saved {
        const char* name;
        std::string value;
        bool had;
    };
    Saved saved[2] = {{"XDG_DATA_HOME", "", false}, {"HOME", "", false}};
};

TEST_F(DefaultPath, FollowsXdgDataHomeThenHome) {
    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(default_prefs_path(), std::filesystem::path("/data/xdg/flagfront/prefs.db"));

    setenv("XDG_DATA_HOME", "relative/dir", 1);  // relative values are ignored
    EXPECT_EQ(default_prefs_path(), std::filesystem::path("/home/player/.local/share/flagfront/prefs.db"));

    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(default_prefs_path(), std::filesystem::path("/home/player/.local/share/flagfront/prefs.db"));

    unsetenv("HOME");  // falls back to the user database
    // The folder now depends on the account running the test, so only its general shape is
    // checked.
    EXPECT_TRUE(default_prefs_path().is_absolute());
    EXPECT_EQ(default_prefs_path().filename(), "prefs.db");
}

}  // namespace
}  // namespace ff
