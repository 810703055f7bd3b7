// What the game sees through PrefStore: reads, writes, types, and what
// survives closing and reopening the file.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/prefs.h"
#include "prefs_test_util.h"

namespace {

using eng::PrefStore;
using prefs_test::ScratchDir;
using Type = PrefStore::Type;

// One way of using key "k", and what every getter must then say about it.
struct SemanticsCase {
  const char* name;
  // Runs on an empty store, before the test calls Save, so several calls in one case reach the
  // file in a single save.
  std::function<void(PrefStore&)> act;
  bool has;
  std::optional<Type> type;
  std::string as_string;
  int as_int;
  float as_float;
  std::vector<std::string> keys;
};

// Memory asks the same object after Save; Reopened asks a new store that has only the file to go
// by. Both must give the same answers.
enum class Storage { Memory, Reopened };

// A getter of another type returns its default and does not convert: after SetInt("k", -42),
// GetFloat gives 0.0 and GetString gives an empty string. EmptyString and ZeroInt read like
// Missing through the getters, and only HasKey, TypeOf and Keys tell them apart.
const SemanticsCase kSemantics[] = {
    {"Missing", [](PrefStore&) {}, false, std::nullopt, "", 0, 0.0f, {}},
    {"String", [](PrefStore& s) { s.SetString("k", "tabby"); }, true, Type::String, "tabby", 0, 0.0f, {"k"}},
    {"EmptyString", [](PrefStore& s) { s.SetString("k", ""); }, true, Type::String, "", 0, 0.0f, {"k"}},
    {"Int", [](PrefStore& s) { s.SetInt("k", -42); }, true, Type::Int, "", -42, 0.0f, {"k"}},
    {"ZeroInt", [](PrefStore& s) { s.SetInt("k", 0); }, true, Type::Int, "", 0, 0.0f, {"k"}},
    {"Float", [](PrefStore& s) { s.SetFloat("k", 2.5f); }, true, Type::Float, "", 0, 2.5f, {"k"}},
    {"IntThenString",
     [](PrefStore& s) {
       // The last write replaces both value and type. GetInt must then give 0, neither the earlier
       // 7 nor a number parsed from the text "7".
       s.SetInt("k", 7);
       s.SetString("k", "7");
     },
     true,
     Type::String,
     "7",
     0,
     0.0f,
     {"k"}},
    {"StringThenFloat",
     [](PrefStore& s) {
       s.SetString("k", "fast");
       s.SetFloat("k", 0.75f);
     },
     true,
     Type::Float,
     "",
     0,
     0.75f,
     {"k"}},
    {"FloatThenInt",
     [](PrefStore& s) {
       // GetFloat must fall back to 0.0 here; an answer of 1.5 would mean the old float was still
       // kept beside the int.
       s.SetFloat("k", 1.5f);
       s.SetInt("k", 3);
     },
     true,
     Type::Int,
     "",
     3,
     0.0f,
     {"k"}},
    {"Deleted",
     [](PrefStore& s) {
       // The key is deleted before any save, so the file never held it and the save must cope with
       // removing nothing.
       s.SetInt("k", 1);
       s.DeleteKey("k");
     },
     false,
     std::nullopt,
     "",
     0,
     0.0f,
     {}},
    {"DeletedThenSet",
     [](PrefStore& s) {
       // The deletion still pending for "k" must not win over the later SetFloat when both go into
       // one save.
       s.SetInt("k", 1);
       s.DeleteKey("k");
       s.SetFloat("k", 0.25f);
     },
     true,
     Type::Float,
     "",
     0,
     0.25f,
     {"k"}},
    {"DeleteOtherKey",
     [](PrefStore& s) {
       s.SetString("k", "kept");
       s.SetString("j", "gone");
       s.DeleteKey("j");
     },
     true,
     Type::String,
     "kept",
     0,
     0.0f,
     {"k"}},
    {"DeleteAll",
     [](PrefStore& s) {
       s.SetInt("k", 1);
       s.SetString("other", "x");
       s.DeleteAll();
     },
     false,
     std::nullopt,
     "",
     0,
     0.0f,
     {}},
    {"DeleteAllThenSet",
     [](PrefStore& s) {
       // Order matters within one save: the clearing must drop "other" but not "k", which is set
       // after it.
       s.SetInt("other", 1);
       s.DeleteAll();
       s.SetInt("k", 9);
     },
     true,
     Type::Int,
     "",
     9,
     0.0f,
     {"k"}},
    {"SortedKeys",
     [](PrefStore& s) {
       // Added out of order on purpose. Keys sort by byte value, so "Alpha" (A is 65) comes before
       // "alpha" (a is 97), and the two are separate keys.
       s.SetInt("zeta", 1);
       s.SetInt("k", 2);
       s.SetInt("Alpha", 3);
       s.SetInt("alpha", 4);
     },
     true,
     Type::Int,
     "",
     2,
     0.0f,
     {"Alpha", "alpha", "k", "zeta"}},
};

// Combine pairs each of the 15 cases with both storage kinds, which makes 30 tests.
class PrefSemantics : public testing::TestWithParam<std::tuple<SemanticsCase, Storage>> {};

TEST_P(PrefSemantics, GettersAgree) {
  const auto& [c, storage] = GetParam();
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  PrefStore store = storage == Storage::Memory ? PrefStore::InMemory() : PrefStore::Open(path);
  c.act(store);
  ASSERT_TRUE(store.Save()) << store.lastError();
  // The new store is opened before the assignment replaces the old one, so for a moment both have
  // the file open.
  if (storage == Storage::Reopened) store = PrefStore::Open(path);
  EXPECT_EQ(store.HasKey("k"), c.has);
  EXPECT_EQ(store.TypeOf("k"), c.type);
  EXPECT_EQ(store.GetString("k"), c.as_string);
  EXPECT_EQ(store.GetInt("k"), c.as_int);
  // Compares bits because 0.0f == -0.0f is true, although their patterns are 0x00000000 and
  // 0x80000000.
  EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat("k")), std::bit_cast<uint32_t>(c.as_float));
  EXPECT_EQ(store.Keys(), c.keys);
  EXPECT_FALSE(store.dirty());
  EXPECT_EQ(store.lastError(), "");
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefSemantics,
                         testing::Combine(testing::ValuesIn(kSemantics),
                                          testing::Values(Storage::Memory, Storage::Reopened)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Storage::Memory ? "_Memory" : "_Reopened");
                         });

// The table above only sees dirty() after Save; this follows it through changes.
TEST(PrefDirty, TracksUnsavedChangesOnly) {
  ScratchDir dir;
  PrefStore store = PrefStore::Open(dir.File("prefs.db"));
  // Opening a file that does not exist yet does not count as a change.
  EXPECT_FALSE(store.dirty());
  store.SetInt("lives", 9);
  EXPECT_TRUE(store.dirty());
  ASSERT_TRUE(store.Save());
  EXPECT_FALSE(store.dirty());

  // Setting a key to what it already holds, or deleting one that is not there, leaves nothing to
  // save. The type is part of the comparison, so 9.0f in place of the int 9 does count.
  store.SetInt("lives", 9);  // same value again
  store.DeleteKey("never-set");
  EXPECT_FALSE(store.dirty());
  store.SetFloat("lives", 9.0f);  // same number, other type
  EXPECT_TRUE(store.dirty());
  ASSERT_TRUE(store.Save());
  store.DeleteAll();
  EXPECT_TRUE(store.dirty());
  ASSERT_TRUE(store.Save());
  store.DeleteAll();  // already empty
  EXPECT_FALSE(store.dirty());
}

// Leaves one change of each kind unsaved: an overwrite, a new key and a deletion. Closing the
// store must drop them, so destruction does not save.
TEST(PrefPersistence, OnlySavedValuesSurviveReopen) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  {
    PrefStore store = PrefStore::Open(path);
    store.SetInt("rats_caught", 12);
    store.SetString("cat_name", "Mittens");
    ASSERT_TRUE(store.Save()) << store.lastError();
    store.SetInt("rats_caught", 13);
    store.SetFloat("volume", 0.5f);
    store.DeleteKey("cat_name");
    EXPECT_EQ(store.GetInt("rats_caught"), 13);  // visible at once, before any save
  }
  PrefStore store = PrefStore::Open(path);
  EXPECT_EQ(store.GetInt("rats_caught"), 12);
  EXPECT_EQ(store.GetString("cat_name"), "Mittens");
  EXPECT_FALSE(store.HasKey("volume"));
}

TEST(PrefPersistence, SavedDeletionsSurviveReopen) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  {
    PrefStore store = PrefStore::Open(path);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetInt("c", 3);
    ASSERT_TRUE(store.Save());
    // The row for "b" is already in the file from the first save, so the second save has to remove
    // it there and not merely stop writing it.
    store.DeleteKey("b");
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(PrefStore::Open(path).Keys(), (std::vector<std::string>{"a", "c"}));
  {
    PrefStore store = PrefStore::Open(path);
    // Clearing and setting in one save: "a" and "c" were loaded from the file and must go, while
    // "fresh" must stay.
    store.DeleteAll();
    store.SetString("fresh", "start");
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(PrefStore::Open(path).Keys(), (std::vector<std::string>{"fresh"}));
}

// The command line tool may edit the file while the game has it open: a save
// writes only the keys that store changed, so the other's edits are kept.
TEST(PrefPersistence, TwoStoresOnOneFileKeepEachOthersKeys) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  // Both stores are opened before either saves, so neither has seen the other's key. The game
  // saves last; if it wrote out its whole contents, "language" would be lost.
  PrefStore game = PrefStore::Open(path);
  PrefStore tool = PrefStore::Open(path);
  game.SetInt("high_score", 400);
  tool.SetString("language", "fr");
  ASSERT_TRUE(tool.Save()) << tool.lastError();
  ASSERT_TRUE(game.Save()) << game.lastError();
  PrefStore reopened = PrefStore::Open(path);
  EXPECT_EQ(reopened.GetInt("high_score"), 400);
  EXPECT_EQ(reopened.GetString("language"), "fr");
}

// While another program holds the file locked, Save fails (after the busy
// timeout), keeps everything in memory, and succeeds once the lock is gone.
TEST(PrefPersistence, FailedSaveKeepsChangesForRetry) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  PrefStore store = PrefStore::Open(path);
  store.SetInt("kept", 1);
  ASSERT_TRUE(store.Save());
  // One addition and one deletion are pending when the save fails, because both kinds must survive
  // for the retry.
  store.SetInt("pending", 2);
  store.DeleteKey("kept");

  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &locker), SQLITE_OK);
  // A second connection holding an exclusive transaction blocks other writers, even within the
  // same process. The ROLLBACK below gives up the lock without changing the file.
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(store.Save());
  EXPECT_NE(store.lastError().find(path), std::string::npos) << store.lastError();
  EXPECT_NE(store.lastError().find("locked"), std::string::npos) << store.lastError();
  EXPECT_TRUE(store.dirty());
  EXPECT_EQ(store.GetInt("pending"), 2);
  sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(locker);

  // The retry needs no new Set or Delete calls: the pending changes are written as they stand, and
  // success clears the old error text.
  ASSERT_TRUE(store.Save()) << store.lastError();
  EXPECT_EQ(store.lastError(), "");
  PrefStore reopened = PrefStore::Open(path);
  EXPECT_EQ(reopened.GetInt("pending"), 2);
  EXPECT_FALSE(reopened.HasKey("kept"));
}

class PrefFloatBits : public testing::TestWithParam<float> {};

// Compares bit patterns, so a lost sign on -0.0f or a last digit rounded away by a text form would
// show.
TEST_P(PrefFloatBits, ReadsBackBitExactAfterReopen) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  {
    PrefStore store = PrefStore::Open(path);
    store.SetFloat("f", GetParam());
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(std::bit_cast<uint32_t>(PrefStore::Open(path).GetFloat("f")), std::bit_cast<uint32_t>(GetParam()));
}

// Covers the edges of the float range as well as values with no short decimal form. 16777217 is
// 2^24 + 1, which a float cannot hold, so the literal is already 16777216 before it is stored.
INSTANTIATE_TEST_SUITE_P(Prefs, PrefFloatBits,
                         testing::Values(0.1f, 1.0f / 3.0f, -0.0f, 16777217.0f, 3.14159265f,
                                         std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                                         std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity()));

// Kept apart from the bit-exact cases because only being NaN is required, not a certain pattern.
// SQLite turns a NaN bound as a real into NULL, so the type check makes sure that the key still
// comes back as a float.
TEST(PrefFloat, NaNReadsBackAsNaN) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  {
    PrefStore store = PrefStore::Open(path);
    store.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(store.Save());
  }
  PrefStore store = PrefStore::Open(path);
  EXPECT_EQ(store.TypeOf("f"), Type::Float);
  EXPECT_TRUE(std::isnan(store.GetFloat("f")));
}

// Keys and strings come from outside (the command line, old saves): none of
// them may be taken as SQL, truncated, or collide with another.
TEST(PrefKeys, UnusualKeysAndValuesRoundTrip) {
  // The two strings with a NUL are given their length of 10, since a plain C string would end at
  // the NUL. They differ only in the last byte, so cutting them there would make them one key. The
  // empty string is a valid key as well.
  const std::vector<std::string> odd = {
      "",
      "'; DROP TABLE prefs; --",
      "?1",
      "key with spaces",
      "tab\tand\nnewline",
      std::string("nul\0inside", 10),
      std::string("nul\0insidf", 10),
      "\xd0\xba\xd0\xbe\xd1\x82",  // "cat" in Russian
      std::string(10000, 'x'),
  };
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  {
    PrefStore store = PrefStore::Open(path);
    // Building the value from the key sends the same odd bytes through the value column and shows
    // if two keys swap values.
    for (const std::string& key : odd) store.SetString(key, "value of " + key);
    ASSERT_TRUE(store.Save()) << store.lastError();
  }
  PrefStore store = PrefStore::Open(path);
  // std::string compares bytes as unsigned, so the Russian key, which starts with 0xd0, sorts
  // last; Keys must use the same order.
  std::vector<std::string> sorted = odd;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(store.Keys(), sorted);
  for (const std::string& key : odd) EXPECT_EQ(store.GetString(key), "value of " + key);
}

// A store made with InMemory has no file by design, so Save reports success and clears dirty,
// unlike the store that Open gives for an empty path.
TEST(PrefInMemory, SaveSucceedsAndWritesNothing) {
  PrefStore store = PrefStore::InMemory();
  store.SetInt("a", 1);
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(store.dirty());
  EXPECT_EQ(store.GetInt("a"), 1);
  EXPECT_EQ(store.path(), "");
  EXPECT_EQ(store.lastError(), "");
}

TEST(PrefOpen, EmptyPathGivesWorkingMemoryStoreThatCannotSave) {
  std::string report;
  PrefStore store = PrefStore::Open("", &report);
  EXPECT_NE(report.find("memory only"), std::string::npos) << report;
  store.SetInt("a", 1);
  EXPECT_EQ(store.GetInt("a"), 1);
  EXPECT_FALSE(store.Save());
  // The reason given at open is repeated word for word by the failed save.
  EXPECT_EQ(store.lastError(), report);
}

TEST(PrefOpen, ReportIsClearedWhenAllIsWell) {
  ScratchDir dir;
  // Starts with text in it, so the check fails if Open leaves the string alone on success.
  std::string report = "left over from before";
  PrefStore store = PrefStore::Open(dir.File("prefs.db"), &report);
  EXPECT_EQ(report, "");
  EXPECT_EQ(store.path(), dir.File("prefs.db"));
}

TEST(PrefDefaultPath, IsInThePerUserDataFolder) {
  ScratchDir dir;
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer from getenv; afterwards old serves only to
  // tell whether the variable was set.
  std::string saved = old != nullptr ? old : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  std::string path = eng::DefaultPrefsPath();
  // Restored before the checks so that later tests see the original environment. A variable that
  // was unset is removed again, not left as an empty string.
  if (old != nullptr) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(path, dir.path() + "/catgame/catgame/prefs.db");
  // The call must also create the folder, because Open does not make missing parents.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/catgame/catgame"));
}

}  // namespace
