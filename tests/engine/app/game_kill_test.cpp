// The game killed at random moments: a headless run earns a coin every frame
// and reaches a save point every other frame; the test SIGKILLs it at a
// random time, again and again on the same store. After every kill the store
// opens clean and holds at least what the run said was saved, and the next
// run takes the store (a killed game leaves no lock behind).
//
// CATGAME_KILL_RUNS sets the number of kills (default 12; docs/reliability.md
// says how to run hundreds), CATGAME_KILL_SEED the random moments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "engine/app.h"
#include "engine/prefs.h"
#include "engine/scene/content_folder.h"
#include "run_catgame.h"

extern char** environ;

namespace {

// Earns one coin a frame; every other frame reaches a save point and, once
// the store holds the coins, says so on stdout ("saved N") with one write,
// so that a kill cannot leave half a line that claims more.
struct KillTestEarner : eng::Component {
  void OnFrame() override {
    eng::PrefStore& p = world().prefs();
    int coins = p.GetInt("Coins") + 1;
    p.SetInt("Coins", coins);
    if (world().clock.frames % 2 != 0) return;
    world().SavePoint("the kill test's save point");
    if (p.dirty()) return;
    std::string line = "saved " + std::to_string(coins) + "\n";
    if (::write(1, line.data(), line.size()) < 0) return;
  }
};
const bool kEarner = eng::RegisterComponent<KillTestEarner>("KillTestEarner", [](auto&) {});

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The last "saved N" in `out`, or 0.
int LastSaved(const std::string& out) {
  size_t at = out.rfind("saved ");
  return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 6);
}

TEST(GameKill, EveryKillLeavesAStoreThatOpensWithNothingSavedLost) {
  test_support::ContentFolder content;
  content.Write("scenes.json", R"([{"index": 0, "name": "play", "file": "scenes/play.json"}])");
  content.Write("scenes/play.json", R"({"objects": [{"name": "Cat", "components": [{"type": "KillTestEarner"}]}]})");
  test_support::ContentFolder out;
  std::string prefs = out.Path("prefs.db");
  std::string log = out.Path("child.out");
  std::string plan =
      "--headless\n--frames\n100000000\n--content\n" + content.root() + "\n--prefs\n" + prefs + "\n--quiet\n";
  std::string env_plan = "CATGAME_SAVE_CHILD=" + plan;

  const int runs = EnvInt("CATGAME_KILL_RUNS", 12);
  std::mt19937 random(static_cast<unsigned>(EnvInt("CATGAME_KILL_SEED", 1)));
  std::uniform_int_distribution<int> wait_ms(150, 900);
  int saved_before = 0;
  int killed_while_saving = 0;
  for (int run = 0; run < runs; ++run) {
    std::vector<std::string> env_s;
    for (char** e = environ; *e; ++e) env_s.emplace_back(*e);
    env_s.push_back(env_plan);
    std::vector<char*> envp;
    envp.reserve(env_s.size() + 1);
    for (auto& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=SavePointChild.Run";
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "run " << run << " ended by itself (status " << status << "): the game should still be running";

    int saved = LastSaved(test_support::ReadAll(log));
    std::string report;
    eng::PrefStore store = eng::PrefStore::Open(prefs, &report);
    EXPECT_EQ(report, "") << "run " << run;
    int coins = store.GetInt("Coins");
    EXPECT_GE(coins, saved) << "run " << run << ": the run said " << saved << " coins were saved";
    EXPECT_GE(coins, saved_before) << "run " << run << ": coins of earlier runs were lost";
    if (coins > saved) ++killed_while_saving;  // the kill came after a save's commit, before its line
    saved_before = coins;
  }
  EXPECT_GT(saved_before, 0) << "no run got as far as a save: the kills came too early to prove anything";
  std::cout << "[ kills    ] " << runs << " kills survived, " << saved_before << " coins kept, " << killed_while_saving
            << " killed between a commit and its report\n";
}

}  // namespace
