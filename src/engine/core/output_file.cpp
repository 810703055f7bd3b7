// Outputs that replace only regular files, through a new file beside them.
//
// The target is looked at with lstat (a link counts as a link, not as what
// it points to) before anything is written and again just before the
// rename. The temporary file is created with O_EXCL and O_NOFOLLOW: a link
// or anything else left at its name is removed (it is our name, and only
// the entry goes, never what a link points to) rather than written through.
#include "engine/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/file_budget.h"

namespace eng {

std::string CheckOutputTarget(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "";  // nothing there yet (or the folder is checked when writing)
  if (S_ISREG(st.st_mode)) return "";
  return "'" + path + "' is " + NotAFileKind(st.st_mode) + " (only a regular file is replaced)";
}

std::string ReplaceFile(const std::string& path, std::string_view bytes) {
  if (auto e = CheckOutputTarget(path); !e.empty()) return e;
  const std::string tmp = path + ".writing";
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(tmp.c_str(), flags, 0644);
  if (fd < 0 && errno == EEXIST) {
    struct stat st {};
    if (lstat(tmp.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && unlink(tmp.c_str()) == 0)
      fd = open(tmp.c_str(), flags, 0644);
  }
  if (fd < 0) return "cannot write " + tmp + " (" + std::strerror(errno) + ")";
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(tmp.c_str());
    return "writing failed (disk full?)";
  }
  if (auto e = CheckOutputTarget(path); !e.empty()) {
    unlink(tmp.c_str());
    return e;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    unlink(tmp.c_str());
    return "cannot replace the file (" + why + ")";
  }
  return "";
}

}  // namespace eng
