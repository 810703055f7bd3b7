// Files the store cannot trust are moved aside with their bytes intact, and
// files it cannot use are left alone; either way the game gets a working store.

#include <gtest/gtest.h>

#include <functional>

#include "engine/prefs.h"
#include "prefs_test_util.h"

namespace {

using eng::PrefStore;
using prefs_test::FileExists;
using prefs_test::MakeSqliteFile;
using prefs_test::ReadBytes;
using prefs_test::ScratchDir;
using prefs_test::WriteBytes;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Fixed-seed generator: the same size gives the same bytes on each call, so tests compare against
// a second Garbage call instead of keeping a copy. The unsigned arithmetic wraps modulo 2^32 by
// definition.
std::string Garbage(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    // The top byte is used because the low bits of such a generator repeat after very short
    // cycles. From the seed 12345 the first x is 3554416254, so the first byte is 0xd3, not the
    // 'S' a SQLite file starts with.
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// A real store with enough keys to span several pages.
void MakeBigStore(const std::string& path) {
  PrefStore store = PrefStore::Open(path);
  // The values alone take 300 * 100 = 30000 bytes, more than seven pages of 4096, so the cases
  // that damage page 2 or cut the file in half hit real data.
  for (int i = 0; i < 300; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
  // Throws because a gtest ASSERT in a helper would only leave the helper, and the caller would go
  // on with a bad file. The store is destroyed on return, before callers read the file's bytes.
  if (!store.Save()) throw std::runtime_error(store.lastError());
}

// One way to produce an unreadable file: make creates it at the given path, and the test then
// opens that same path.
struct CorruptCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  const char* reason;  // part of the report saying what is wrong
};

// Three kinds of damage: bytes that are not SQLite, valid databases with another layout, and real
// stores damaged afterwards. HeaderThenGarbage passes the length 16 because the file signature
// includes its final NUL, which a plain C string would lose; 16 + 4080 gives 4096 bytes, as in the
// Garbage row.
const CorruptCase kCorrupt[] = {
    {"Garbage", [](const std::string& p) { WriteBytes(p, Garbage(4096)); }, "not a database"},
    {"TextFile", [](const std::string& p) { WriteBytes(p, "volume=3\nname=Tom\n"); }, "not a database"},
    {"ShorterThanHeader", [](const std::string& p) { WriteBytes(p, "SQLite"); }, "not a database"},
    {"HeaderThenGarbage",
     [](const std::string& p) { WriteBytes(p, std::string("SQLite format 3\0", 16) + Garbage(4080)); }, ""},
    {"OtherSchema",
     [](const std::string& p) {
       // This is a healthy database, so SQLite opens it without complaint; only a look at the
       // schema can tell that it is not a preference store.
       MakeSqliteFile(p, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('tom', 3);");
     },
     "no prefs table"},
    {"PrefsTableWithOtherColumns",
     [](const std::string& p) { MakeSqliteFile(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, val);"); }, "columns"},
    {"PrefsTableWithoutPrimaryKey",
     [](const std::string& p) { MakeSqliteFile(p, "CREATE TABLE prefs(key TEXT, type INTEGER, value);"); }, "columns"},
    {"DamagedTablePage",
     [](const std::string& p) {
       // The damage is done to a closed, valid store. With 4096-byte pages counted from 1, page 2
       // covers offsets 4096 to 8191; page 1, with the header and schema, stays intact, so the
       // file still starts like a good one.
       MakeBigStore(p);
       std::string bytes = ReadBytes(p);
       // Page 2 onwards hold the prefs table; smash page 2.
       for (size_t i = 4096; i < 8192 && i < bytes.size(); ++i) bytes[i] = '\xab';
       WriteBytes(p, bytes);
     },
     ""},
    {"TruncatedStore",
     [](const std::string& p) {
       // Cutting the file in half keeps the header and schema at the front but loses later pages
       // that the table still refers to.
       MakeBigStore(p);
       std::string bytes = ReadBytes(p);
       WriteBytes(p, bytes.substr(0, bytes.size() / 2));
     },
     ""},
};

class PrefCorrupt : public testing::TestWithParam<CorruptCase> {};

// Runs each corrupt file through the whole recovery: open, report, copy aside, empty store, save
// and reopen.
TEST_P(PrefCorrupt, MovedAsideIntactAndFreshStoreWorks) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  GetParam().make(path);
  // Must be read before Open, which moves the file away; this is the only record of the original
  // bytes.
  std::string before = ReadBytes(path);

  std::string report;
  PrefStore store = PrefStore::Open(path, &report);
  std::string aside = path + ".corrupt-1";
  // The report is checked in fragments, so the wording between them may change without breaking
  // the test, while the paths and the outcome must be there.
  EXPECT_TRUE(Contains(report, path + " is not a readable preference store")) << report;
  EXPECT_TRUE(Contains(report, "moved it to " + aside)) << report;
  EXPECT_TRUE(Contains(report, "started a fresh store")) << report;
  EXPECT_TRUE(Contains(report, GetParam().reason)) << report;
  // Stops here if the file was not moved, since comparing the bytes of a missing file would only
  // add a confusing second failure.
  ASSERT_TRUE(FileExists(aside));
  EXPECT_EQ(ReadBytes(aside), before);

  // Nothing is salvaged from a corrupt file: even the damaged real stores, which held 300 keys,
  // start again with none.
  EXPECT_EQ(store.Keys(), std::vector<std::string>{});
  store.SetInt("rats", 4);
  ASSERT_TRUE(store.Save()) << store.lastError();
  std::string second_report;
  // Opens the path a second time while the first store still exists, so the 4 must come from the
  // file. The empty report shows that the fresh file is not itself taken for corrupt.
  EXPECT_EQ(PrefStore::Open(path, &second_report).GetInt("rats"), 4);
  EXPECT_EQ(second_report, "");
  // An exact listing also catches a second aside file from the reopen, or a journal left behind.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"prefs.db", "prefs.db.corrupt-1"}));
}

// The case name becomes the end of the test name, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Prefs, PrefCorrupt, testing::ValuesIn(kCorrupt),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows of a shape the game never writes (another tool wrote them): the other
// rows stay, the original is copied aside byte for byte, the report names the
// bad row, and the next open is clean.
struct BadRowCase {
  const char* name;
  const char* insert;  // the bad row
  const char* reason;  // part of the report
};

// Each row is accepted by the table, so only its content is wrong. The type codes in play are 0
// for string, 1 for int and 2 for float. 4294967296 is 2^32, which would turn into 0 if cut to 32
// bits, and 1e300 is far above the float maximum of about 3.4e38. In KeyWithEscape, char(27) is a
// raw escape byte that the report must spell out as the four characters \x1b.
const BadRowCase kBadRows[] = {
    {"UnknownTypeCode", "INSERT INTO prefs VALUES('volume', 9, 1);", "key 'volume' has unknown type code 9"},
    {"IntHoldingText", "INSERT INTO prefs VALUES('lives', 1, 'nine');", "key 'lives' is an int"},
    {"IntOutOfRange", "INSERT INTO prefs VALUES('lives', 1, 4294967296);", "key 'lives' is an int"},
    {"FloatOutOfRange", "INSERT INTO prefs VALUES('speed', 2, 1e300);", "out of float range"},
    {"StringHoldingNumber", "INSERT INTO prefs VALUES('name', 0, 12);", "key 'name' is a string"},
    {"KeyNotText", "INSERT INTO prefs VALUES(X'00ff', 1, 3);", "the key is not text"},
    {"NoTypeCode", "INSERT INTO prefs VALUES('odd', 'int', 3);", "key 'odd' has no type code"},
    {"KeyWithEscape", "INSERT INTO prefs VALUES('x' || char(27) || '[2J', 7, 3);", "key 'x\\x1b[2J' has unknown"},
};

class PrefBadRow : public testing::TestWithParam<BadRowCase> {};

TEST_P(PrefBadRow, OtherRowsKeptAndOriginalCopiedAside) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  // Two good rows come before the bad one, which gives the counts "1 row" and "other 2 keys"
  // expected in the report. The std::string wrapper is needed because two C strings cannot be
  // joined with +.
  MakeSqliteFile(path, std::string("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                                   "INSERT INTO prefs VALUES('Coins', 1, 16);"
                                   "INSERT INTO prefs VALUES('Mission1', 0, 'true');") +
                           GetParam().insert);
  std::string original = ReadBytes(path);
  std::string report;
  {
    // The inner scope closes this store before the copy is compared and the file reopened.
    PrefStore store = PrefStore::Open(path, &report);
    EXPECT_TRUE(Contains(report, "1 row of a shape this game does not write left out")) << report;
    EXPECT_TRUE(Contains(report, GetParam().reason)) << report;
    EXPECT_TRUE(Contains(report, "kept the other 2 keys")) << report;
    EXPECT_TRUE(Contains(report, "copied the original to " + path + ".corrupt-1")) << report;
    // Only the KeyWithEscape row puts such a byte in a key, but the check holds for each row.
    EXPECT_EQ(report.find('\x1b'), std::string::npos) << "a terminal escape reached the message";
    EXPECT_EQ(store.GetInt("Coins"), 16);
    EXPECT_EQ(store.GetString("Mission1"), "true");
    EXPECT_EQ(store.Keys().size(), 2u);
    // Changing 16 to 17 lets the reopen below tell a value saved here from the one the file began
    // with.
    store.SetInt("Coins", 17);
    EXPECT_TRUE(store.Save()) << store.lastError();
  }
  // Compared after the Save, so it also shows that later writes go to the store and not to the
  // copy.
  EXPECT_EQ(ReadBytes(path + ".corrupt-1"), original);
  // Reuses the report string, which still holds the earlier message: it is empty afterwards only
  // if Open clears it and the bad row is gone from the file.
  PrefStore again = PrefStore::Open(path, &report);
  EXPECT_EQ(report, "");
  EXPECT_EQ(again.GetInt("Coins"), 17);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"prefs.db", "prefs.db.corrupt-1"}));
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefBadRow, testing::ValuesIn(kBadRows),
                         [](const auto& info) { return std::string(info.param.name); });

// With no way to write a copy, the bad row is skipped in memory only, and the good row must still
// load.
TEST(PrefRecovery, BadRowsInReadOnlyFolderAreLeftOutAndTheFileUntouched) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  MakeSqliteFile(path,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                 "INSERT INTO prefs VALUES('Coins', 1, 4);"
                 "INSERT INTO prefs VALUES('bad', 5, 1);");
  std::string original = ReadBytes(path);
  // The callback hands back a description of the first problem, or an empty string for success,
  // and the result is checked outside. The return type is spelled out because its returns mix C
  // strings and std::string.
  std::string result = prefs_test::RunWithoutWriteAccess(dir.path(), [&]() -> std::string {
    std::string report;
    PrefStore store = PrefStore::Open(path, &report);
    if (store.GetInt("Coins") != 4) return "Coins not kept";
    if (!Contains(report, "key 'bad' has unknown type code 5")) return "report: " + report;
    return "";
  });
  EXPECT_EQ(result, "");
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"prefs.db"}));
}

// SQLite treats a file of zero bytes as a new, empty database. Contrast the ShorterThanHeader case
// above, where six bytes are enough to count as corrupt.
TEST(PrefRecovery, ZeroLengthFileIsAnEmptyStoreNotACorruptOne) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  WriteBytes(path, "");
  std::string report;
  PrefStore store = PrefStore::Open(path, &report);
  EXPECT_EQ(report, "");
  store.SetString("a", "b");
  EXPECT_TRUE(store.Save()) << store.lastError();
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.db"});
}

// Numbers 1, 2 and 4 are taken, so the gap at 3 must be filled; counting on from the highest
// number would give 5.
TEST(PrefRecovery, UsesFirstFreeNumberAndLeavesEarlierOnesAlone) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  WriteBytes(path + ".corrupt-1", "first");
  WriteBytes(path + ".corrupt-2", "second");
  WriteBytes(path + ".corrupt-4", "fourth");
  WriteBytes(path, "third");
  std::string report;
  PrefStore::Open(path, &report);
  // The space after the number keeps a name such as .corrupt-30 from matching.
  EXPECT_TRUE(Contains(report, "moved it to " + path + ".corrupt-3 ")) << report;
  EXPECT_EQ(ReadBytes(path + ".corrupt-1"), "first");
  EXPECT_EQ(ReadBytes(path + ".corrupt-2"), "second");
  EXPECT_EQ(ReadBytes(path + ".corrupt-3"), "third");
  EXPECT_EQ(ReadBytes(path + ".corrupt-4"), "fourth");
}

// A journal beside a corrupt file belongs to it: left in place it would be
// played into the fresh store, so it goes aside too, under the matching name.
class PrefStaleSidecar : public testing::TestWithParam<const char*> {};

TEST_P(PrefStaleSidecar, MovedAsideWithTheCorruptFile) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  std::string suffix = GetParam();
  WriteBytes(path, Garbage(2048));
  // The contents differ from those of the main file in size and ending, so the checks below would
  // notice the two being swapped.
  WriteBytes(path + suffix, Garbage(512) + "journal");
  std::string report;
  PrefStore store = PrefStore::Open(path, &report);
  // The suffix goes after the number: prefs.db-wal becomes prefs.db.corrupt-1-wal. SQLite finds
  // such files by adding the suffix to the database name, so the moved pair still belongs
  // together.
  EXPECT_TRUE(Contains(report, path + suffix + " to " + path + ".corrupt-1" + suffix)) << report;
  EXPECT_EQ(ReadBytes(path + ".corrupt-1"), Garbage(2048));
  EXPECT_EQ(ReadBytes(path + ".corrupt-1" + suffix), Garbage(512) + "journal");
  store.SetInt("a", 1);
  ASSERT_TRUE(store.Save()) << store.lastError();
  EXPECT_EQ(PrefStore::Open(path).GetInt("a"), 1);
  EXPECT_FALSE(FileExists(path + suffix));
}

// Adding 1 skips the leading dash, which is not allowed in a test name: "-wal" becomes "wal".
INSTANTIATE_TEST_SUITE_P(Prefs, PrefStaleSidecar, testing::Values("-journal", "-wal", "-shm"),
                         [](const auto& info) { return std::string(info.param + 1); });

// Checks a memory-only store: it works, says why it cannot save, writes nothing.
std::string CheckMemoryOnly(PrefStore& store, const std::string& report, const std::string& path) {
  // Problems are gathered as text instead of raised with EXPECT, so the function also works inside
  // RunWithoutWriteAccess callbacks, which return a string. Empty means everything held.
  std::string problems;
  if (!Contains(report, path)) problems += "report does not name the file: " + report + "\n";
  if (!Contains(report, "memory only")) problems += "report does not say memory only: " + report + "\n";
  store.SetString("probe", "value");
  if (store.GetString("probe") != "value") problems += "store does not keep values\n";
  if (store.Save()) problems += "Save claimed success\n";
  if (!Contains(store.lastError(), path)) problems += "lastError does not name the file: " + store.lastError() + "\n";
  return problems;
}

TEST(PrefUnwritable, MissingFileInReadOnlyFolderGivesMemoryStore) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  // The report is checked for the cause as well as the outcome, since "memory only" alone would
  // not tell the player what to change.
  std::string problems = prefs_test::RunWithoutWriteAccess(dir.path(), [&] {
    std::string report;
    PrefStore store = PrefStore::Open(path, &report);
    std::string p = CheckMemoryOnly(store, report, path);
    if (!Contains(report, "not writable")) p += "report does not say the folder is not writable: " + report + "\n";
    return p;
  });
  EXPECT_EQ(problems, "");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

TEST(PrefUnwritable, SavedValuesStillLoadFromReadOnlyFolder) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  {
    // Saved and closed while the folder is still writable; the callback below then opens the same
    // file without write access.
    PrefStore store = PrefStore::Open(path);
    store.SetInt("rats", 7);
    ASSERT_TRUE(store.Save());
  }
  std::string before = ReadBytes(path);
  std::string problems = prefs_test::RunWithoutWriteAccess(dir.path(), [&] {
    std::string report;
    PrefStore store = PrefStore::Open(path, &report);
    std::string p;
    if (store.GetInt("rats") != 7) p += "saved value not loaded\n";
    return p + CheckMemoryOnly(store, report, path);
  });
  EXPECT_EQ(problems, "");
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.db"});
}

TEST(PrefUnwritable, CorruptFileInReadOnlyFolderIsLeftUntouched) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  WriteBytes(path, Garbage(1000));
  std::string problems = prefs_test::RunWithoutWriteAccess(dir.path(), [&] {
    std::string report;
    PrefStore store = PrefStore::Open(path, &report);
    std::string p = CheckMemoryOnly(store, report, path);
    if (!Contains(report, "could not be moved aside")) p += "report does not say the move failed: " + report + "\n";
    return p;
  });
  EXPECT_EQ(problems, "");
  // Garbage(1000) rebuilds the same bytes that were written above, so no copy had to be kept.
  EXPECT_EQ(ReadBytes(path), Garbage(1000));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.db"});
}

// These fail for root too, so they run in the test process itself.
TEST(PrefUnusablePath, FolderThatIsAFile) {
  ScratchDir dir;
  WriteBytes(dir.File("not-a-folder"), "x");
  std::string path = dir.File("not-a-folder/prefs.db");
  std::string report;
  PrefStore store = PrefStore::Open(path, &report);
  EXPECT_EQ(CheckMemoryOnly(store, report, path), "");
  EXPECT_EQ(ReadBytes(dir.File("not-a-folder")), "x");
}

// Open does not create missing parent folders: the scratch folder must still be empty afterwards.
TEST(PrefUnusablePath, MissingFolder) {
  ScratchDir dir;
  std::string path = dir.File("no/such/folder/prefs.db");
  std::string report;
  PrefStore store = PrefStore::Open(path, &report);
  EXPECT_EQ(CheckMemoryOnly(store, report, path), "");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

TEST(PrefUnusablePath, PathIsAFolder) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  std::filesystem::create_directory(path);
  // A file inside makes it visible if the folder were emptied or replaced. The check for
  // .corrupt-1 below matters because a rename would work on a folder too.
  WriteBytes(path + "/keep", "me");
  std::string report;
  PrefStore store = PrefStore::Open(path, &report);
  EXPECT_EQ(CheckMemoryOnly(store, report, path), "");
  EXPECT_TRUE(Contains(report, "not a regular file")) << report;
  EXPECT_EQ(ReadBytes(path + "/keep"), "me");
  EXPECT_FALSE(FileExists(path + ".corrupt-1"));
}

}  // namespace
