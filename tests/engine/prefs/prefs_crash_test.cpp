// A kill at any moment must leave the last saved values: a child process
// saves an increasing counter over and over and is SIGKILLed mid-stream.
//
// The child writes each counter to a pipe after Save() returns, so the parent
// knows the last value certainly saved (L). The kill can also land after the
// commit but before the report, so the file may hold L + 1, and nothing else.
// Each save also writes two companion keys derived from the counter; finding
// them out of step would mean a save was not one transaction.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/prefs.h"
#include "prefs_test_util.h"

namespace {

using eng::PrefStore;
using prefs_test::ScratchDir;

// When to kill: after the child has reported `reports` saves, wait `delay_us`.
struct KillPoint {
  int reports;
  int delay_us;
};

[[noreturn]] void SaveCounterForever(const std::string& path, int report_fd) {
  PrefStore store = PrefStore::Open(path);
  for (int i = 1;; ++i) {
    store.SetInt("counter", i);
    store.SetString("counter_text", "save " + std::to_string(i));
    store.SetFloat("counter_half", static_cast<float>(i) * 0.5f);
    if (!store.Save()) _exit(3);
    if (write(report_fd, &i, sizeof i) != sizeof i) _exit(4);
  }
}

class PrefKill : public testing::TestWithParam<KillPoint> {};

TEST_P(PrefKill, ReopenFindsLastSavedCounter) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    SaveCounterForever(path, fds[1]);
  }
  close(fds[1]);

  int last_reported = 0;
  int value = 0;
  bool child_alive = true;
  for (int seen = 0; seen < GetParam().reports; ++seen) {
    if (read(fds[0], &value, sizeof value) != sizeof value) {
      child_alive = false;
      break;
    }
    last_reported = value;
  }
  std::this_thread::sleep_for(std::chrono::microseconds(GetParam().delay_us));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Drain what the child managed to report before it died.
  while (read(fds[0], &value, sizeof value) == sizeof value) last_reported = value;
  close(fds[0]);
  ASSERT_TRUE(child_alive && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child stopped on its own, exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

  std::string report;
  PrefStore store = PrefStore::Open(path, &report);
  EXPECT_EQ(report, "");
  int counter = store.GetInt("counter");
  EXPECT_TRUE(counter == last_reported || counter == last_reported + 1)
      << "file holds " << counter << ", child last reported " << last_reported;
  if (counter > 0) {
    EXPECT_EQ(store.GetString("counter_text"), "save " + std::to_string(counter));
    EXPECT_EQ(store.GetFloat("counter_half"), static_cast<float>(counter) * 0.5f);
  } else {
    EXPECT_EQ(store.Keys(), std::vector<std::string>{});
  }
  // The store left behind is usable and nothing was taken for corrupt.
  store.SetInt("counter", counter + 1);
  EXPECT_TRUE(store.Save()) << store.lastError();
  EXPECT_FALSE(prefs_test::FileExists(path + ".corrupt-1"));
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefKill,
                         testing::Values(KillPoint{0, 0}, KillPoint{0, 300}, KillPoint{1, 0}, KillPoint{3, 137},
                                         KillPoint{10, 1000}, KillPoint{20, 2503}, KillPoint{40, 7919}),
                         [](const auto& info) {
                           return "After" + std::to_string(info.param.reports) + "Saves" +
                                  std::to_string(info.param.delay_us) + "us";
                         });

}  // namespace
