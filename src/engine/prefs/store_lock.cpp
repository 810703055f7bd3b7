// The advisory lock beside a preference store (see engine/store_lock.h).
#include "engine/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

std::string StoreLockPath(const std::string& store_path) { return store_path + ".lock"; }

StoreLock::~StoreLock() { Release(); }

void StoreLock::Release() {
  if (fd_ < 0) return;
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}

std::string StoreLock::Take(const std::string& store_path) {
  Release();
  std::string path = StoreLockPath(store_path);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return "";  // a read-only folder: the store cannot be written by anyone
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int e = errno;
    std::string holder;
    char buf[32] = {};
    ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    if (n > 0) {
      for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) holder += buf[i];
    }
    close(fd);
    if (e != EWOULDBLOCK) return "";  // a file system without locks: nothing to guard with
    return store_path + " is in use by another copy of the game" +
           (holder.empty() ? std::string() : " (process " + holder + ")") + "; its lock " + path +
           " is held until it stops";
  }
  std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0) {
    ssize_t ignored = pwrite(fd, pid.data(), pid.size(), 0);
    (void)ignored;
  }
  fd_ = fd;
  return "";
}

}  // namespace eng
