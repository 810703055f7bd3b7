// The World's scheduled calls (CallLater, CallEvery, by operation name) and
// routines (C++20 coroutines owned by a component), both on scaled time but
// WaitRealSeconds.
#include <algorithm>

#include "engine/world.h"

namespace eng {

void World::CallLater(Component* owner, const std::string& operation, float delay) {
  if (!owner) return;
  scheduled_.push_back({owner, operation, clock.time + std::max(0.0f, delay), -1.0f, schedule_seq_++});
}

void World::CallEvery(Component* owner, const std::string& operation, float first, float every) {
  if (!owner) return;
  scheduled_.push_back({owner, operation, clock.time + std::max(0.0f, first), std::max(0.0f, every), schedule_seq_++});
}

void World::CancelCalls(Component* owner, const std::string* operation) {
  for (auto& s : scheduled_)
    if (s.owner == owner && (!operation || s.operation == *operation)) s.owner.Reset();
}

bool World::IsCallPending(const Component* owner, const std::string& operation) const {
  for (auto& s : scheduled_)
    if (s.owner.Get() == owner && owner && s.operation == operation) return true;
  return false;
}

void World::RunScheduled() {
  // Calls due now, earliest first; each entry fires at most once per frame.
  std::vector<size_t> due;
  for (size_t i = 0; i < scheduled_.size(); ++i)
    if (scheduled_[i].owner && scheduled_[i].due <= clock.time) due.push_back(i);
  std::sort(due.begin(), due.end(), [this](size_t a, size_t b) {
    if (scheduled_[a].due != scheduled_[b].due) return scheduled_[a].due < scheduled_[b].due;
    return scheduled_[a].seq < scheduled_[b].seq;
  });
  std::vector<uint64_t> seqs;
  seqs.reserve(due.size());
  for (size_t i : due) seqs.push_back(scheduled_[i].seq);
  for (uint64_t seq : seqs) {
    // Look the entry up again: a call may schedule or cancel others.
    auto it = std::find_if(scheduled_.begin(), scheduled_.end(), [seq](const Scheduled& s) { return s.seq == seq; });
    if (it == scheduled_.end() || !it->owner) continue;
    Component* c = it->owner.Get();
    std::string op = it->operation;
    if (it->every >= 0)
      it->due += std::max(it->every, 1e-6f);
    else
      it->owner.Reset();
    if (c->destroyed_) continue;
    if (!CallOperation(*c, op)) log.Line("CallLater: " + c->ClassName() + " has no operation " + op);
  }
  std::erase_if(scheduled_, [](const Scheduled& s) { return !s.owner; });
}

// ---------------------------------------------------------------------------
// Routines

void World::StartRoutine(Component* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!owner || !h) {
    if (h) h.destroy();
    return;
  }
  RunningRoutine r;
  r.owner = owner;
  r.owner_raw = owner;
  owner->ran_routines_ = true;
  r.handle = h;
  r.start_frame = clock.frames;
  routines_.push_back(r);
  size_t index = routines_.size() - 1;
  if (!ResumeRoutine(routines_[index])) {
    routines_[index].dead = true;
  }
}

// Resumes one routine; returns false when it has finished or was stopped.
bool World::IsRunning(Routine::Handle h) const {
  return std::find(running_.begin(), running_.end(), h) != running_.end();
}

bool World::ResumeRoutine(RunningRoutine& entry) {
  Routine::Handle h = entry.handle;
  running_.push_back(h);
  h.resume();
  running_.pop_back();
  // `entry` may have moved if the routine started others; find it again.
  auto it = std::find_if(routines_.begin(), routines_.end(), [h](const RunningRoutine& r) { return r.handle == h; });
  if (it == routines_.end()) return false;
  if (it->dead || h.done()) {
    it->dead = true;
    return false;
  }
  ScheduleRoutineWait(*it);
  return true;
}

void World::ScheduleRoutineWait(RunningRoutine& r) {
  const WaitRequest& w = r.handle.promise().wait;
  r.start_frame = clock.frames;
  switch (w.kind) {
    case WaitKind::Seconds:
      r.resume_at = clock.time + w.amount;
      break;
    case WaitKind::RealSeconds:
      r.resume_at = clock.realTime + w.amount;
      break;
    case WaitKind::Frames:
      r.resume_frame = clock.frames + static_cast<uint64_t>(std::max(1.0f, w.amount));
      break;
    case WaitKind::Until:
    case WaitKind::None:
      break;
  }
}

void World::StopRoutines(const Component* owner) {
  if (!owner->ran_routines_) return;
  for (auto& r : routines_)
    if (r.owner_raw == owner) r.dead = true;
  objects_dirty_ = true;  // dead routines are dropped at the end of the frame
}

void World::RunRoutines() {
  size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RunningRoutine& r = routines_[i];
    if (r.dead) continue;
    if (!r.owner) {
      r.dead = true;
      continue;
    }
    if (clock.frames <= r.start_frame) continue;  // every wait lasts at least one frame
    const WaitRequest& w = r.handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case WaitKind::Seconds:
        ready = clock.time >= r.resume_at;
        break;
      case WaitKind::RealSeconds:
        ready = clock.realTime >= r.resume_at;
        break;
      case WaitKind::Frames:
        ready = clock.frames >= r.resume_frame;
        break;
      case WaitKind::Until:
        ready = !w.until || w.until();
        break;
      case WaitKind::None:
        ready = true;
        break;
    }
    if (ready && !ResumeRoutine(routines_[i])) {
      // finished: marked dead inside
    }
  }
  objects_dirty_ = true;
}

}  // namespace eng
