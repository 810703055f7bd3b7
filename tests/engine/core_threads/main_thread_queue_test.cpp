// The main-thread hand-off: work posted from other threads runs on the main
// thread, in order, at the frame's fixed point (after the scheduled calls,
// before OnFrame), never twice and never lost. Built and run under
// ThreadSanitizer too (the `tsan` preset, ./test), which checks that posting
// and logging from worker threads while the frame runs is free of races.
#include "engine/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/reflect.h"
#include "engine/world.h"

namespace {

// Notes in the log which step of the frame it is at.
class StepJournal : public eng::Component {
 public:
  void OnFrame() override { world().log.Line("OnFrame"); }
  void Tick() { world().log.Line("scheduled"); }
};
const bool kRegistered =
    eng::RegisterComponent<StepJournal>("StepJournal", [](auto& c) { c.Op("Tick", &StepJournal::Tick); });

TEST(MainThreadQueue, RunsInPostedOrderOnceAndLeavesLaterPostsForTheNextRun) {
  eng::MainThreadQueue q;
  std::vector<int> ran;
  q.Post([&] { ran.push_back(1); });
  q.Post([&] {
    ran.push_back(2);
    q.Post([&] { ran.push_back(3); });  // posted during the run: next run
  });
  q.Post({});  // nothing to run: not kept
  EXPECT_EQ(q.pending(), 2u);
  EXPECT_EQ(q.RunPending(), 2u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(q.RunPending(), 1u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(q.RunPending(), 0u);
}

TEST(MainThreadQueue, RunsAfterScheduledCallsAndBeforeUpdate) {
  eng::World world;
  world.log.SetCapture(true);
  auto* o = world.CreateObject("Journal");
  auto* j = o->Attach<StepJournal>();
  world.Frame(0.1f);  // OnFirstFrame
  world.log.ClearCaptured();
  j->CallLater("Tick", 0);
  std::thread worker([q = world.mainThreadShared(), &world] { q->Post([&world] { world.log.Line("handed over"); }); });
  worker.join();
  world.Frame(0.1f);
  EXPECT_EQ(world.log.captured(), (std::vector<std::string>{"scheduled", "handed over", "OnFrame"}));
}

TEST(MainThreadQueue, ManyThreadsPostingWhileFramesRunLoseNothing) {
  eng::World world;
  world.log.SetCapture(true);
  std::atomic<int> ran = 0;
  std::atomic<bool> off_main = false;
  const auto main_id = std::this_thread::get_id();
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, q = world.mainThreadShared()] {
      for (int i = 0; i < kEach; ++i) {
        world.log.Line("worker says hello");  // the log takes lines from any thread
        q->Post([&] {
          if (std::this_thread::get_id() != main_id) off_main = true;
          ++ran;
        });
      }
    });
  for (int f = 0; f < 50; ++f) world.Frame(1.0f / 60);
  for (auto& w : workers) w.join();
  world.Frame(1.0f / 60);
  EXPECT_EQ(ran.load(), kThreads * kEach);
  EXPECT_FALSE(off_main.load()) << "posted work ran off the main thread";
  EXPECT_EQ(world.log.Count("worker says hello"), static_cast<size_t>(kThreads * kEach));
}

TEST(MainThreadQueue, AQueueKeptPastItsWorldTakesPostsAndRunsNothing) {
  std::shared_ptr<eng::MainThreadQueue> kept;
  {
    eng::World world;
    kept = world.mainThreadShared();
  }
  bool ran = false;
  kept->Post([&] { ran = true; });
  EXPECT_EQ(kept->pending(), 1u);
  EXPECT_FALSE(ran);
}

}  // namespace
