// Progress is never lost: the store is saved at every moment the game may be
// stopped without a word (focus lost, paused, a scene unloaded), on every
// signal that asks it to stop, before a dump that fails, and a store held by
// another program keeps the run's values until it can be written.
//
// The kill cases run the game in a child process (this test program again,
// running only SavePointChild.Run) and SIGKILL it right after the moment,
// then open the store it left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>

#include "engine/app.h"
#include "engine/prefs.h"
#include "engine/scene/content_folder.h"
#include "engine/store_lock.h"
#include "run_catgame.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Earns coins at `earnFrame`; at `actFrame` does `act`: "kill" (SIGKILL),
// "load:NAME" (loads scene NAME), or a stop signal's name ("SIGTERM", ...).
struct Earner : eng::Component {
  int earnFrame = 1;
  int coins = 5;
  int actFrame = -1;
  std::string act;
  void OnFrame() override {
    int f = static_cast<int>(world().clock.frames);
    eng::PrefStore& p = world().prefs();
    if (f == earnFrame) p.SetInt("Coins", p.GetInt("Coins") + coins);
    if (f != actFrame) return;
    if (act == "kill") raise(SIGKILL);
    if (act.rfind("load:", 0) == 0) world().SwitchScene(act.substr(5));
    for (auto [name, sig] :
         {std::pair{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}})
      if (act == name) raise(sig);
  }
};
const bool kEarner = eng::RegisterComponent<Earner>("SaveTestEarner", [](auto& c) {
  c.Field("earnFrame", &Earner::earnFrame);
  c.Field("coins", &Earner::coins);
  c.Field("actFrame", &Earner::actFrame);
  c.Field("act", &Earner::act);
});

// Dies in its first frame.
struct Killer : eng::Component {
  void OnFrame() override { raise(SIGKILL); }
};
const bool kKiller = eng::RegisterComponent<Killer>("SaveTestKiller", [](auto&) {});

// The child: runs catgame with the arguments in CATGAME_SAVE_CHILD (one per line).
TEST(SavePointChild, Run) {
  const char* plan = std::getenv("CATGAME_SAVE_CHILD");
  if (plan == nullptr) GTEST_SKIP() << "runs only as the child of the save-point tests";
  std::vector<std::string> args = {"catgame"};
  std::istringstream in(plan);
  for (std::string a; std::getline(in, a);) args.push_back(a);
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  int code = eng::RunCatgame(static_cast<int>(argv.size()), argv.data(), std::cout, std::cerr);
  std::cout.flush();
  std::cerr.flush();
  _exit(code);
}

test_support::ProcessResult RunChild(const std::vector<std::string>& args) {
  std::string plan;
  for (auto& a : args) plan += a + "\n";
  return test_support::RunProgram("/proc/self/exe", {"--gtest_filter=SavePointChild.Run"}, "", {},
                                  {"CATGAME_SAVE_CHILD=" + plan});
}

struct Moment {
  const char* name;
  const char* script;  // the moment, if the script makes it
  const char* act;     // what the earner does at frame 4
  int exit_code;       // of the child
  int coins;           // in the store afterwards
  const char* says;    // part of stderr ("" for nothing to check)
};

const Moment kMoments[] = {
    {"FocusLostThenKilled", "3 focus lost\n", "kill", 128 + SIGKILL, 5, ""},
    {"PausedThenKilled", "3 pause on\n", "kill", 128 + SIGKILL, 5, ""},
    {"PausedResumedThenKilled", "2 pause on\n3 pause off\n", "kill", 128 + SIGKILL, 5, ""},
    {"SceneUnloadedThenKilled", "", "load:next", 128 + SIGKILL, 5, ""},
    {"FocusGainedSavesNothing", "3 focus gained\n", "kill", 128 + SIGKILL, 0, ""},
    {"KilledWithNoSavePoint", "", "kill", 128 + SIGKILL, 0, ""},
    {"StoppedBySIGTERM", "", "SIGTERM", 128 + SIGTERM, 5, "catgame: stopped by SIGTERM; progress saved"},
    {"StoppedBySIGINT", "", "SIGINT", 128 + SIGINT, 5, "catgame: stopped by SIGINT; progress saved"},
    {"StoppedBySIGHUP", "", "SIGHUP", 128 + SIGHUP, 5, "catgame: stopped by SIGHUP; progress saved"},
    {"StoppedBySIGQUIT", "", "SIGQUIT", 128 + SIGQUIT, 5, "catgame: stopped by SIGQUIT; progress saved"},
};

class SavePointKill : public testing::TestWithParam<Moment> {};

TEST_P(SavePointKill, StoreHoldsWhatWasEarnedBeforeTheMoment) {
  const Moment& m = GetParam();
  test_support::ContentFolder content;
  content.Write("scenes.json", R"([{"index": 0, "name": "play", "file": "scenes/play.json"},
                                   {"name": "next", "file": "scenes/next.json"}])");
  content.Write("scenes/play.json",
                std::string(R"({"objects": [{"name": "Cat", "components": [{"type": "SaveTestEarner",
      "fields": {"earnFrame": 1, "actFrame": 4, "act": ")") +
                    m.act + R"("}}]}]})");
  content.Write("scenes/next.json", R"({"objects": [{"name": "Dog", "components": [{"type": "SaveTestKiller"}]}]})");
  test_support::ContentFolder out;
  std::string prefs = out.Path("prefs.db");
  std::vector<std::string> args = {"--headless",   "--frames", "100", "--content",
                                   content.root(), "--prefs",  prefs, "--quiet"};
  if (*m.script) {
    args.push_back("--script");
    args.push_back(out.Write("run.txt", m.script));
  }
  test_support::ProcessResult r = RunChild(args);
  EXPECT_EQ(r.exit_code, m.exit_code) << r.err;
  if (*m.says) {
    EXPECT_TRUE(Contains(r.err, m.says)) << r.err;
  }
  std::string report;
  eng::PrefStore store = eng::PrefStore::Open(prefs, &report);
  EXPECT_EQ(report, "");
  EXPECT_EQ(store.GetInt("Coins"), m.coins);
}

INSTANTIATE_TEST_SUITE_P(App, SavePointKill, testing::ValuesIn(kMoments),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// In-process runs

class SaveRun : public testing::Test {
 protected:
  void SetUp() override {
    content.Write("scenes.json", R"([{"index": 0, "name": "play", "file": "scenes/play.json"}])");
    content.Write("scenes/play.json", R"({"objects": [{"name": "Cat", "components": [{"type": "SaveTestEarner"}]}]})");
    s.headless = true;
    s.frames = 10;
    s.content = content.root();
    s.prefs = out.Path("prefs.db");
    s.quiet = true;
  }
  int Run() { return eng::RunApp(s, stdout_, stderr_); }
  int Coins() { return eng::PrefStore::Open(s.prefs).GetInt("Coins"); }

  test_support::ContentFolder content;
  test_support::ContentFolder out;
  eng::AppSettings s = eng::DefaultAppSettings();
  std::ostringstream stdout_, stderr_;
};

// A dump that cannot be written (here: the disk is full) must not cost the
// run's progress, and leaves no half-written file behind. The full disk is a
// limit on file sizes: the store (a few pages) fits, a dump holding a 64 KB
// text does not.
const std::string kLongText(64 * 1024, 'x');

TEST_F(SaveRun, FailedDumpSavesTheStoreFirstAndLeavesNoHalfWrittenFile) {
  content.Write("scenes/play.json", R"({"objects": [{"name": "Cat", "components": [{"type": "SaveTestEarner",
      "fields": {"act": ")" + kLongText +
                                        R"("}}]}]})");
  s.dump = out.Path("end.json");
  {
    test_support::FileSizeLimit full_disk(48 * 1024);
    EXPECT_EQ(Run(), 1);
  }
  EXPECT_TRUE(Contains(stderr_.str(), "--dump " + s.dump + ": writing failed")) << stderr_.str();
  EXPECT_EQ(Coins(), 5);
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(s.dump + ".writing", ec)));
  EXPECT_FALSE(std::filesystem::exists(s.dump));
}

// The same for a dump the script asks for in the middle of the run.
TEST_F(SaveRun, FailedScriptDumpSavesTheStoreFirstAndLeavesNoHalfWrittenFile) {
  content.Write("scenes/play.json", R"({"objects": [{"name": "Cat", "components": [{"type": "SaveTestEarner",
      "fields": {"act": ")" + kLongText +
                                        R"("}}]}]})");
  std::string mid = out.Path("mid.json");
  s.script = out.Write("run.txt", "# a look half way\n4 dump " + mid + "\n");
  {
    test_support::FileSizeLimit full_disk(48 * 1024);
    EXPECT_EQ(Run(), 1);
  }
  EXPECT_TRUE(Contains(stderr_.str(), "run.txt:2: dump " + mid + ": writing failed")) << stderr_.str();
  EXPECT_EQ(Coins(), 5) << "the coins of frame 1 were lost";
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(mid + ".writing", ec)));
  EXPECT_FALSE(std::filesystem::exists(mid));
}

TEST_F(SaveRun, LogOnAFullDiskIsReported) {
  content.Write("scenes/play.json", R"({"objects": [{"name": "Cat", "components": [{"type": "RunTestOpener",
      "fields": {"url": "https://example.com/)" +
                                        kLongText + R"(", "frame": 2}}, {"type": "SaveTestEarner"}]}]})");
  s.log = out.Path("run.log");
  {
    test_support::FileSizeLimit full_disk(48 * 1024);
    EXPECT_EQ(Run(), 1);
  }
  EXPECT_TRUE(Contains(stderr_.str(), "--log " + s.log + ": writing failed")) << stderr_.str();
  EXPECT_EQ(Coins(), 5) << "the store is saved before the log is checked";
}

// A second copy of the game on the same store is refused, naming the store;
// the first copy's values are untouched.
TEST_F(SaveRun, SecondCopyOnTheSameStoreIsRefused) {
  ASSERT_EQ(Run(), 0) << stderr_.str();
  eng::StoreLock first_copy;
  ASSERT_EQ(first_copy.Take(s.prefs), "");
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(Contains(stderr_.str(), "catgame: --prefs: " + s.prefs + " is in use by another copy of the game"))
      << stderr_.str();
  EXPECT_EQ(Coins(), 5);
  first_copy.Release();
  EXPECT_EQ(Run(), 0) << stderr_.str();
  EXPECT_EQ(Coins(), 10);
}

// Another program holds the file's write lock for longer than the busy
// timeout: the values stay in memory, the failure is said once, and the exit
// save gets them in when the file is free again.
TEST_F(SaveRun, LockedStoreKeepsTheValuesAndSaysSoOnce) {
  ASSERT_EQ(Run(), 0) << stderr_.str();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(s.prefs.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  s.script = out.Write("run.txt", "2 pause on\n3 pause off\n4 focus lost\n");
  int code = -1;
  std::thread game([&] { code = Run(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5000));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  game.join();
  EXPECT_EQ(code, 0) << stderr_.str();
  EXPECT_EQ(CountOf(stderr_.str(), "not saved yet"), 1u) << stderr_.str();
  EXPECT_TRUE(Contains(stderr_.str(), "database is locked")) << stderr_.str();
  EXPECT_TRUE(Contains(stderr_.str(), "saved now (at exit)")) << stderr_.str();
  EXPECT_EQ(Coins(), 10);
}

}  // namespace
