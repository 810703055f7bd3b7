// The game killed at random moments in the middle of a mission. The catgame
// program plays Mission1 headless with its winning script (tests/data/
// missions/Mission1_win.txt: it catches the twenty rats, the achievements
// come at 2, 10 and 15) with save points added after every catch (the focus
// is lost and comes back) and the press on the completion screen's next
// button (Mission2 loads: the scene is unloaded). The test SIGKILLs the run
// at a random moment, again and again on the same store, and each time:
//
// - reads the store while the game runs, just before the kill (what it holds
//   then has been committed: it was saved before the kill);
// - after the kill, opens the store: it opens clean (no report), holds every
//   key of that reading with the same value, and what the test itself wrote
//   before the run;
// - the next run takes the store (a killed game leaves no lock behind): the
//   run is still playing when the kill comes.
//
// Before each run the test takes the mission's keys out again, so every run
// earns and saves them anew and the kills land among real commits.
//
// CATGAME_KILL_RUNS sets the number of kills (default 12; docs/reliability.md
// says how to run hundreds), CATGAME_KILL_SEED the random moments; a failure
// prints both.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/run_catgame.h"
#include "engine/prefs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test_support::ReadAll;

const std::vector<std::string> kMissionKeys = {"Achivement1", "Achivement2", "Achivement3", "Mission1"};
// The script's last line is at frame 100 (the next button); a few more frames
// let Mission2 load and start.
constexpr int kScriptFrames = 130;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The winning script with a save point two frames after every move onto a
// rat (the catch and its achievement are counted by then).
std::string ScriptWithSavePoints() {
  std::istringstream in(ReadAll(CATGAME_TEST_DATA "/missions/Mission1_win.txt"));
  std::ostringstream out;
  for (std::string line; std::getline(in, line);) {
    out << line << "\n";
    std::istringstream words(line);
    int frame = 0;
    std::string command;
    if (words >> frame >> command && command == "move")
      out << frame + 2 << " focus lost\n" << frame + 2 << " focus gained\n";
  }
  return out.str();
}

using Contents = std::map<std::string, eng::PrefStore::Value>;

// The store's keys and values; false (with `report` set) if it did not open clean.
bool ReadStore(const std::string& path, Contents& out, std::string& report) {
  eng::PrefStore store = eng::PrefStore::Open(path, &report);
  if (!report.empty() || !store.opened()) return false;
  out.clear();
  for (const std::string& key : store.Keys()) out[key] = *store.Get(key);
  return true;
}

std::string Text(const eng::PrefStore::Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return "'" + *s + "'";
  if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
  return std::to_string(std::get<float>(v));
}

class GameKill : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("catgame_mission_kill_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(Path("run.txt")) << ScriptWithSavePoints();
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& leaf) const { return (dir_ / leaf).string(); }

  std::vector<std::string> Args(const std::string& prefs, int frames) const {
    return {"--headless",           "--content", CATGAME_CONTENT_DIR, "--scene", "Mission1", "--frames",
            std::to_string(frames), "--script",  Path("run.txt"),     "--prefs", prefs,      "--quiet"};
  }

  // Starts the game on `prefs`; its output goes to files beside the store.
  pid_t Start(const std::string& prefs) const {
    std::vector<std::string> args = Args(prefs, 100000000);
    args.insert(args.begin(), CATGAME_BINARY);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, Path("run.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, Path("run.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
  }

  fs::path dir_;
};

TEST_F(GameKill, EveryKillLeavesAStoreThatOpensWithNothingSavedLost) {
  const int runs = EnvInt("CATGAME_KILL_RUNS", 12);
  const int seed = EnvInt("CATGAME_KILL_SEED", 1);
  SCOPED_TRACE("CATGAME_KILL_RUNS=" + std::to_string(runs) + " CATGAME_KILL_SEED=" + std::to_string(seed));

  // The whole script once, unkilled: it wins the mission and saves its keys,
  // and its length on this machine spreads the kills over the run.
  const std::string whole = Path("whole.db");
  auto start = Clock::now();
  auto r = test_support::RunCatgameBinary(Args(whole, kScriptFrames));
  const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Contents won;
  std::string report;
  ASSERT_TRUE(ReadStore(whole, won, report)) << report;
  for (const std::string& key : kMissionKeys)
    ASSERT_EQ(won.count(key), 1u) << "the script did not earn " << key << ": the kills would prove little";

  const std::string prefs = Path("prefs.db");
  std::mt19937 random(static_cast<unsigned>(seed));
  // From early in the start-up to a while after the script's end.
  std::uniform_int_distribution<long> wait_ms(length.count() / 10, length.count() * 6 / 5);
  int kills_with_progress = 0, kills_with_everything = 0, readings_refused = 0;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    {
      eng::PrefStore store = eng::PrefStore::Open(prefs, &report);
      ASSERT_EQ(report, "");
      for (const std::string& key : kMissionKeys) store.DeleteKey(key);
      store.SetInt("KillTestRun", run);
      ASSERT_TRUE(store.Save()) << store.lastError();
    }
    pid_t pid = Start(prefs);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms(random)));

    // What the store holds now was saved before the kill. A reading that
    // meets the game in the middle of a save may be turned away; then this
    // kill proves only the rest.
    Contents before;
    bool have_before = ReadStore(prefs, before, report);
    if (!have_before) ++readings_refused;
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the game ended by itself (status " << status << ") instead of playing on: " << ReadAll(Path("run.err"));

    Contents after;
    ASSERT_TRUE(ReadStore(prefs, after, report)) << "the store did not open clean after the kill: " << report;
    EXPECT_EQ(after.count("KillTestRun") ? Text(after["KillTestRun"]) : "missing", std::to_string(run))
        << "a value saved before the run was lost";
    for (auto& [key, value] : before) {
      auto it = after.find(key);
      EXPECT_TRUE(it != after.end() && it->second == value)
          << key << " was " << Text(value) << " before the kill, " << (it == after.end() ? "missing" : Text(it->second))
          << " after it";
    }
    int earned = 0;
    for (const std::string& key : kMissionKeys) earned += before.count(key) ? 1 : 0;
    if (earned > 0) ++kills_with_progress;
    if (earned == static_cast<int>(kMissionKeys.size())) ++kills_with_everything;
  }
  if (runs >= 12) {
    EXPECT_GT(kills_with_progress, 0) << "no kill came after a save of the mission: the moments prove nothing";
    EXPECT_LT(kills_with_everything, runs) << "every kill came after the whole mission was saved";
  }
  std::cout << "[ kills    ] " << runs << " kills survived (script " << length.count() << " ms), "
            << kills_with_progress << " after some of the mission was saved, " << kills_with_everything
            << " after all of it, " << readings_refused << " readings turned away during a save\n";
}

}  // namespace
