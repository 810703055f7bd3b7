// One writer per preference store: the game and `catgame prefs set|delete`
// take an advisory lock on PATH.lock beside the store before they change it.
//
// The store saves only the keys a run changed, so two copies of the game on
// one store would each write back their own view and lose the other's coins;
// a `prefs set` during a run would be overwritten at the run's save. The lock
// refuses the second writer instead. It is an flock() on a file that is left
// in place (removing it would let two holders lock two different files); the
// kernel drops it when its holder dies, even by SIGKILL, so a killed game
// never leaves the store locked. The holder's process id is written into the
// file so the refusal can say who holds it.
#pragma once

#include <string>

namespace eng {

class StoreLock {
 public:
  StoreLock() = default;
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  // Takes the lock of the store at `store_path`. "" when it is ours (or when
  // no lock file can be made beside it: a folder we cannot write to holds a
  // store nobody can change), else why not, naming the store and the holder.
  [[nodiscard]] std::string Take(const std::string& store_path);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The lock file of the store at `store_path`.
std::string StoreLockPath(const std::string& store_path);

}  // namespace eng
