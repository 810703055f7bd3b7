// `catgame prefs ...` as a tester types it.

#include "engine/prefs_cli.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "engine/prefs.h"
#include "engine/store_lock.h"
#include "prefs_test_util.h"

namespace {

using eng::PrefStore;
using prefs_test::FileExists;
using prefs_test::ReadBytes;
using prefs_test::ScratchDir;

// Runs the `prefs` command inside the test process with string streams for its two outputs, then
// checks the exit code, both texts and the file itself. The fixture gives each test its own
// folder, and commands in a test share state through the store on disk, so a later command or a
// fresh PrefStore sees just what an earlier one saved. Where a command must not write, the tests
// compare raw bytes or check that the file is absent. Exit code 1 stands for a missing key or a
// store that can't be used, and 2 for a bad value or wrong usage.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The two outputs are kept apart so that a test can require one of them to be empty.
struct RunResult {
  int code;
  std::string out;
  std::string err;
};

// googletest builds a new fixture for every test, so each starts in an empty folder where `path_`
// does not exist yet.
class PrefCli : public testing::Test {
 protected:
  // `args` starts after the word `prefs`, so the subcommand or an option comes first. The result
  // is built once the command has returned, when both streams are complete.
  RunResult Run(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = eng::RunPrefsCommand(args, out, err);
    return {code, out.str(), err.str()};
  }
  // Runs with `--prefs path` appended.
  RunResult RunOnFile(std::vector<std::string> args) {
    // The option goes at the end, where a `--` in `args` would turn it into plain words. Tests
    // that use `--` call Run and put the option before it.
    args.push_back("--prefs");
    args.push_back(path_);
    return Run(std::move(args));
  }

  // Must stay above `path_`: members are initialised in the order they are declared, and the
  // initialiser of `path_` calls `dir_.File`.
  ScratchDir dir_;
  std::string path_ = dir_.File("prefs.db");
};

// The keys are set out of order, so sorted output can't come from the order of insertion. The tab,
// backslash and newline inside the string must come out escaped, or one entry would spread over
// several columns or lines.
TEST_F(PrefCli, DumpPrintsSortedTabSeparatedLines) {
  {
    // The inner block ends this store's life before the command opens the same file.
    PrefStore store = PrefStore::Open(path_);
    store.SetFloat("volume", 0.1f);
    store.SetString("name", "Tom\tthe\\cat\n");
    store.SetInt("lives", -3);
    store.SetFloat("big", 1e20f);
    ASSERT_TRUE(store.Save());
  }
  RunResult r = RunOnFile({"dump"});
  EXPECT_EQ(r.code, 0) << r.err;
  // In these literals `\t` is a real tab between columns, while `\\t` is the backslash and letter
  // that stand for a tab inside a value.
  EXPECT_EQ(r.out,
            "big\tfloat\t1e+20\n"
            "lives\tint\t-3\n"
            "name\tstring\tTom\\tthe\\\\cat\\n\n"
            "volume\tfloat\t0.1\n");
  EXPECT_EQ(r.err, "");
}

// No store was ever made at `path_`, so a missing file counts as an empty one and is not an error.
TEST_F(PrefCli, DumpOfEmptyStorePrintsNothing) {
  RunResult r = RunOnFile({"dump"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
}

// One value to set and the text and typed value expected back. `printed` can differ from `value`:
// "+7" comes back as "7", and "0.30000001" as "0.3" because both name the same float.
struct RoundTrip {
  const char* type;
  std::string value;
  std::string printed;  // what get prints
  PrefStore::Value stored;
};

class PrefCliRoundTrip : public PrefCli, public testing::WithParamInterface<RoundTrip> {};

// The set and the get each open the store for themselves, so the get shows what reached the disk.
TEST_P(PrefCliRoundTrip, SetThenGetAndReopen) {
  const RoundTrip& c = GetParam();
  RunResult set = RunOnFile({"set", "k", c.type, c.value});
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(set.out, "");
  RunResult get = RunOnFile({"get", "k"});
  EXPECT_EQ(get.code, 0) << get.err;
  EXPECT_EQ(get.out, c.printed + "\n");

  std::optional<PrefStore::Value> stored = PrefStore::Open(path_).Get("k");
  ASSERT_TRUE(stored.has_value());
  // The type is checked first and ends the test on a mismatch, because `std::get<float>` below
  // throws when the variant holds something else.
  ASSERT_EQ(stored->index(), c.stored.index());
  if (const float* f = std::get_if<float>(&c.stored)) {
    // Bits are compared because -0.0f == 0.0f is true, so a lost minus sign would pass an ordinary
    // comparison.
    EXPECT_EQ(std::bit_cast<uint32_t>(std::get<float>(*stored)), std::bit_cast<uint32_t>(*f));
  } else {
    EXPECT_EQ(*stored, c.stored);
  }
  EXPECT_EQ(RunOnFile({"dump"}).out, "k\t" + std::string(c.type) + "\t" + c.printed + "\n");
}

// The cases sit at the edges of each type: both ends of int, the smallest float above zero
// (1e-45), the largest one, and negative zero. The lowest int is written as -2147483647 - 1
// because 2147483648 alone does not fit in an int. Types repeat, so the index keeps the test names
// unique: "0.1" runs as float6.
INSTANTIATE_TEST_SUITE_P(
    Prefs, PrefCliRoundTrip,
    testing::Values(RoundTrip{"string", "hello world", "hello world", std::string("hello world")},
                    RoundTrip{"string", "", "", std::string("")}, RoundTrip{"string", "12x", "12x", std::string("12x")},
                    RoundTrip{"int", "42", "42", 42}, RoundTrip{"int", "-2147483648", "-2147483648", -2147483647 - 1},
                    RoundTrip{"int", "2147483647", "2147483647", 2147483647}, RoundTrip{"float", "0.1", "0.1", 0.1f},
                    RoundTrip{"float", "0.30000001", "0.3", 0.3f}, RoundTrip{"float", "-0", "-0", -0.0f},
                    RoundTrip{"float", "1e-45", "1e-45", 1e-45f},
                    RoundTrip{"float", "3.4028235e38", "3.4028235e+38", 3.4028235e38f},
                    RoundTrip{"float", "16777216", "16777216", 16777216.0f}, RoundTrip{"int", "+7", "7", 7}),
    [](const auto& info) { return std::string(info.param.type) + std::to_string(info.index); });

// A key has one value of one type, so the dump shows a single line and no trace of the int.
TEST_F(PrefCli, SetReplacesValueOfAnotherType) {
  ASSERT_EQ(RunOnFile({"set", "k", "int", "5"}).code, 0);
  ASSERT_EQ(RunOnFile({"set", "k", "string", "five"}).code, 0);
  EXPECT_EQ(RunOnFile({"dump"}).out, "k\tstring\tfive\n");
}

// `says` is a part of the expected error text, not the whole message.
struct BadValue {
  const char* type;
  const char* value;
  const char* says;
};

class PrefCliBadValue : public PrefCli, public testing::WithParamInterface<BadValue> {};

// A bad value is refused before the file is touched: an existing store keeps
// its bytes, and a missing one is not created.
TEST_P(PrefCliBadValue, ExitsTwoAndWritesNothing) {
  const BadValue& c = GetParam();
  // The missing file has to be tried first, since the valid set below creates it.
  RunResult missing = RunOnFile({"set", "k", c.type, c.value});
  EXPECT_EQ(missing.code, 2);
  EXPECT_FALSE(FileExists(path_));

  ASSERT_EQ(RunOnFile({"set", "k", "int", "1"}).code, 0);
  std::string before = ReadBytes(path_);
  RunResult r = RunOnFile({"set", "k", c.type, c.value});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  // The message quotes the value as typed, so an empty one shows as ''. The `double` case needs
  // both '1.5' and the unknown type in its message.
  EXPECT_TRUE(Contains(r.err, std::string("'") + c.value + "'")) << r.err;
  EXPECT_TRUE(Contains(r.err, c.says)) << r.err;
  // Comparing bytes also catches a rewrite that leaves `k` at 1.
  EXPECT_EQ(ReadBytes(path_), before);
  EXPECT_EQ(PrefStore::Open(path_).GetInt("k"), 1);
}

// Text that is no number of the type is told apart from a number that does not fit: "12x" is not
// valid, while 2147483648, one past the largest int, is out of range. 1e39 fits a double but not a
// float, so the check has to be made against float. Spellings that `strtof` would take, such as
// nan, inf and 0x1p3, are refused.
INSTANTIATE_TEST_SUITE_P(Prefs, PrefCliBadValue,
                         testing::Values(BadValue{"int", "12x", "not a valid value for type int"},
                                         BadValue{"int", "", "not a valid value for type int"},
                                         BadValue{"int", "1.5", "not a valid value for type int"},
                                         BadValue{"int", " 7", "not a valid value for type int"},
                                         BadValue{"int", "0x10", "not a valid value for type int"},
                                         BadValue{"int", "2147483648", "out of range for type int"},
                                         BadValue{"float", "fast", "not a valid value for type float"},
                                         BadValue{"float", "", "not a valid value for type float"},
                                         BadValue{"float", "1.5f", "not a valid value for type float"},
                                         BadValue{"float", "1e999", "out of range for type float"},
                                         BadValue{"float", "1e39", "out of range for type float"},
                                         BadValue{"float", "nan", "not a valid value for type float"},
                                         BadValue{"float", "NaN", "not a valid value for type float"},
                                         BadValue{"float", "inf", "not a valid value for type float"},
                                         BadValue{"float", "-inf", "not a valid value for type float"},
                                         BadValue{"float", "infinity", "not a valid value for type float"},
                                         BadValue{"float", "0x1p3", "not a valid value for type float"},
                                         BadValue{"int", "-2147483649", "out of range for type int"},
                                         BadValue{"int", "-+3", "not a valid value for type int"},
                                         BadValue{"double", "1.5", "unknown type 'double'"}),
                         [](const auto& info) { return std::string(info.param.type) + std::to_string(info.index); });

// The parameter is a whole argument list, because what is wrong may be the number of words or the
// options themselves.
class PrefCliUsage : public PrefCli, public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(PrefCliUsage, ExitsTwoWithUsageAndWritesNothing) {
  std::vector<std::string> args = GetParam();
  // The parameters are made before any fixture has a folder, so the word PATH stands in for the
  // real path until here.
  for (std::string& a : args) {
    if (a == "PATH") a = path_;
  }
  // Uses Run because some cases are about `--prefs` itself, and an appended option would change
  // them.
  RunResult r = Run(args);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(Contains(r.err, "usage: catgame prefs")) << r.err;
  EXPECT_FALSE(FileExists(path_));
}

// `--loud` in the place of a value is taken as an unknown option; it needs a `--` before it to
// count as a plain word. Giving `--prefs` twice is refused even when both name the same file.
INSTANTIATE_TEST_SUITE_P(Prefs, PrefCliUsage,
                         testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--prefs", "PATH"},
                                         std::vector<std::string>{"frobnicate", "--prefs", "PATH"},
                                         std::vector<std::string>{"get", "--prefs", "PATH"},
                                         std::vector<std::string>{"get", "a", "b", "--prefs", "PATH"},
                                         std::vector<std::string>{"set", "k", "int", "--prefs", "PATH"},
                                         std::vector<std::string>{"set", "k", "int", "1", "2", "--prefs", "PATH"},
                                         std::vector<std::string>{"delete", "--prefs", "PATH"},
                                         std::vector<std::string>{"dump", "extra", "--prefs", "PATH"},
                                         std::vector<std::string>{"dump", "--prefs"},
                                         std::vector<std::string>{"dump", "--prefs="},
                                         std::vector<std::string>{"dump", "--bogus", "--prefs", "PATH"},
                                         std::vector<std::string>{"set", "k", "string", "--loud", "--prefs", "PATH"},
                                         std::vector<std::string>{"dump", "--prefs", "PATH", "--prefs", "PATH"}));

// The command was well formed, so a missing key gives 1 and not the 2 of a usage error.
TEST_F(PrefCli, GetMissingKeyExitsOneNamingIt) {
  RunResult r = RunOnFile({"get", "rats"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(Contains(r.err, "'rats'")) << r.err;
  EXPECT_TRUE(Contains(r.err, path_)) << r.err;
}

// The second delete of `a` fails because the first one was saved to the file, and `b` shows that
// only the named key went.
TEST_F(PrefCli, DeleteSavesAndMissingKeyExitsOne) {
  ASSERT_EQ(RunOnFile({"set", "a", "int", "1"}).code, 0);
  ASSERT_EQ(RunOnFile({"set", "b", "int", "2"}).code, 0);
  RunResult r = RunOnFile({"delete", "a"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(PrefStore::Open(path_).Keys(), std::vector<std::string>{"b"});
  RunResult again = RunOnFile({"delete", "a"});
  EXPECT_EQ(again.code, 1);
  EXPECT_TRUE(Contains(again.err, "'a'")) << again.err;
}

// The option may stand before, between or after the other words, and as `--prefs=path`. "-5" is
// accepted as a value without a `--`, while a key like `--weird` needs one.
TEST_F(PrefCli, PrefsOptionAnywhereAndDashedWords) {
  EXPECT_EQ(Run({"--prefs", path_, "set", "volume", "int", "-5"}).code, 0);
  EXPECT_EQ(Run({"set", "--prefs=" + path_, "--", "--weird", "string", "--loud"}).code, 0);
  RunResult r = Run({"get", "volume", "--prefs", path_});
  EXPECT_EQ(r.out, "-5\n");
  EXPECT_EQ(Run({"--prefs", path_, "get", "--", "--weird"}).out, "--loud\n");
}

// Help that was asked for is a success on stdout, unlike the usage text after a mistake, which
// goes to stderr with exit code 2.
TEST_F(PrefCli, HelpGoesToStdout) {
  RunResult r = Run({"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(Contains(r.out, "usage: catgame prefs"));
  EXPECT_EQ(r.err, "");
}

// Looking never writes: `dump` and `get` of a file that is not a store
// report it and leave it as it was (no .corrupt-1 beside it, no new store in
// its place), and of a missing store create nothing. `set` still moves a
// broken file aside before it starts a store there.
TEST_F(PrefCli, LookingAtAFileThatIsNotAStoreLeavesItAsItWas) {
  const std::string text = "not a database, just text";
  for (const auto& args : std::vector<std::vector<std::string>>{{"dump"}, {"get", "Coins"}}) {
    // Written anew in each round, so both commands start from the same bytes.
    prefs_test::WriteBytes(path_, text);
    RunResult r = RunOnFile(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_TRUE(Contains(r.err, path_ + " is not a readable preference store")) << r.err;
    EXPECT_TRUE(Contains(r.err, "left it untouched")) << r.err;
    EXPECT_EQ(ReadBytes(path_), text) << args[0];
    EXPECT_FALSE(FileExists(path_ + ".corrupt-1")) << args[0];
  }
  // With no file at all, `dump` succeeds with no output, but `get` still exits 1 because the key
  // isn't there.
  std::filesystem::remove(path_);
  RunResult empty = RunOnFile({"dump"});
  EXPECT_EQ(empty.code, 0) << empty.err;
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(RunOnFile({"get", "Coins"}).code, 1);
  EXPECT_FALSE(FileExists(path_)) << "looking at a missing store created one";

  prefs_test::WriteBytes(path_, text);
  RunResult set = RunOnFile({"set", "Coins", "int", "3"});
  EXPECT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(ReadBytes(path_ + ".corrupt-1"), text);
  EXPECT_EQ(PrefStore::Open(path_).GetInt("Coins"), 3);
}

// A store with a row of a shape the game does not write is shown without
// that row, and the file keeps it: mending is for the game and `set`.
TEST_F(PrefCli, LookingAtAStoreWithABadRowMendsNothing) {
  // Creates the store and its `prefs` table, which the raw INSERT below needs.
  ASSERT_EQ(RunOnFile({"set", "Coins", "int", "3"}).code, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('odd', 9, 'x')", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::string before = ReadBytes(path_);
  RunResult r = RunOnFile({"dump"});
  // A bad row does not fail the command: the good rows go to stdout and the notice about the file
  // goes to stderr.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Coins\tint\t3\n");
  EXPECT_TRUE(Contains(r.err, "left the file untouched")) << r.err;
  EXPECT_EQ(ReadBytes(path_), before);
  EXPECT_FALSE(FileExists(path_ + ".corrupt-1"));
}

// `file` is a regular file, so no folder of that name can be made for the store. This fails for
// root too, which a read-only folder would not.
TEST_F(PrefCli, SetIntoUnusableFolderExitsOne) {
  prefs_test::WriteBytes(dir_.File("file"), "x");
  std::string path = dir_.File("file/prefs.db");
  RunResult r = Run({"set", "k", "int", "1", "--prefs", path});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Contains(r.err, path)) << r.err;
  EXPECT_TRUE(Contains(r.err, "nothing was written")) << r.err;
}

// A store that cannot be opened has nothing to show: exit 1 with the reason.
TEST_F(PrefCli, DumpAndGetOfUnopenableStoreExitOneWithTheReason) {
  // A folder at the store's path exists but can't be opened as a store, so unlike a missing file
  // it is an error even for `dump`.
  std::filesystem::create_directory(path_);
  for (const auto& args : std::vector<std::vector<std::string>>{{"dump"}, {"get", "Coins"}}) {
    RunResult r = RunOnFile(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_TRUE(Contains(r.err, "could not open " + path_ + " (it is not a regular file)")) << r.err;
  }
}

// While a game holds the store, a change from the command line would be
// overwritten by the game's next save: it is refused, and looking still works.
TEST_F(PrefCli, SetAndDeleteRefusedWhileAGameHoldsTheStore) {
  ASSERT_EQ(RunOnFile({"set", "Coins", "int", "5"}).code, 0);
  // The lock is taken by the test process itself, which is why the refusal must name `getpid()`.
  // Take returns an empty string when it succeeds.
  eng::StoreLock game;
  ASSERT_EQ(game.Take(path_), "");
  for (const auto& args : std::vector<std::vector<std::string>>{{"set", "Coins", "int", "99"}, {"delete", "Coins"}}) {
    RunResult r = RunOnFile(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_TRUE(
        Contains(r.err, path_ + " is in use by another copy of the game (process " + std::to_string(getpid()) + ")"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "nothing was written")) << r.err;
  }
  RunResult get = RunOnFile({"get", "Coins"});
  EXPECT_EQ(get.code, 0) << get.err;
  EXPECT_EQ(get.out, "5\n");
  // The set that follows succeeds with nothing else changed, which shows that the lock alone
  // caused the refusals.
  game.Release();
  EXPECT_EQ(RunOnFile({"set", "Coins", "int", "6"}).code, 0);
  EXPECT_EQ(PrefStore::Open(path_).GetInt("Coins"), 6);
}

// Without `--prefs` the command finds its file through XDG_DATA_HOME, which points at the scratch
// folder here so that the tester's own store isn't touched.
TEST_F(PrefCli, DefaultFileIsInThePerUserDataFolder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because `setenv` may invalidate the pointer that `getenv` returned.
  std::string saved = old != nullptr ? old : "";
  setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
  RunResult set = Run({"set", "k", "string", "v"});
  RunResult get = Run({"get", "k"});
  // Restored before any check, and a variable that was not set is removed again instead of being
  // left empty.
  if (old != nullptr) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(get.out, "v\n");
  // The scratch folder began empty, so `set` also had to create the folders above the file.
  EXPECT_EQ(PrefStore::Open(dir_.File("catgame/catgame/prefs.db")).GetString("k"), "v");
}

}  // namespace
