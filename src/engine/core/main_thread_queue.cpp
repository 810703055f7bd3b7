// The main-thread hand-off (see the header). One mutex guards the list; the
// list is swapped out under it and run outside it, so posting never waits for
// a piece of work to finish and work may post again without a deadlock.
#include "engine/main_thread_queue.h"

#include <utility>

namespace eng {

void MainThreadQueue::Post(std::function<void()> work) {
  if (!work) return;
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(work));
}

size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return posted_.size();
}

size_t MainThreadQueue::RunPending() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(posted_);
  }
  for (auto& work : batch) work();
  return batch.size();
}

}  // namespace eng
