// Work handed to the main thread from any thread.
//
// Some platform services (an ad network's start-up and app-state notices)
// answer on threads of their own. Game code never runs there: the answer is
// posted here and the World runs it on the main thread at one fixed point of
// the frame, right after the scheduled calls that are due and before any
// component's OnFrame (step 4 of the frame, engine/world.h).
//
//   auto queue = world.mainThreadShared();           // safe to keep on any thread
//   std::thread([queue] { queue->Post([] { ... }); }).detach();
//
// Post() may be called from any thread, at any time, also while the queue is
// being run; work posted during a run waits for the next frame, so a piece of
// work that posts again cannot keep the frame from ending. Work runs in the
// order it was posted. A queue kept past its World's end takes posts and
// never runs them.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
 public:
  // Any thread.
  void Post(std::function<void()> work);
  // Posted and not yet run (any thread; the answer may be stale at once).
  size_t pending() const;

  // Main thread (the World's frame, tests): runs what was posted before this
  // call, in order, and returns how many ran.
  size_t RunPending();

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace eng
