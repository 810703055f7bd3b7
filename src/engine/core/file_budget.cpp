// Whole-file reads with a size budget per kind of file.
//
// The file is looked at (stat, following links) before it is opened, so a
// device or a FIFO is refused by its kind without a read; it is then opened
// without blocking and looked at again through the open descriptor, in case
// the name was swapped in between. The read stops one byte past the budget,
// so a file that grows while it is read is refused as well.
#include "engine/file_budget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

namespace {

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * kKiB;

struct Budget {
  FileKind kind;
  const char* name;
  uint64_t bytes;
};

// Our largest shipped file of each kind: scene 115 KB, template 7 KB, clip
// 4 KB, model 176 KB, sound 120 KB, texture 37 KB, script 3 KB, settings
// 1 KB, font 97 KB.
constexpr Budget kBudgets[] = {
    {FileKind::Scene, "scene file", 8 * kMiB},   {FileKind::Template, "template file", 2 * kMiB},
    {FileKind::Clip, "clip file", 2 * kMiB},     {FileKind::Model, "model file", 16 * kMiB},
    {FileKind::Sound, "sound file", 16 * kMiB},  {FileKind::Texture, "texture file", 8 * kMiB},
    {FileKind::Script, "script file", 1 * kMiB}, {FileKind::Settings, "settings file", 256 * kKiB},
    {FileKind::Font, "font file", 8 * kMiB},     {FileKind::Recording, "recording", 64 * kMiB},
};

const Budget& BudgetOf(FileKind kind) {
  for (const Budget& b : kBudgets)
    if (b.kind == kind) return b;
  return kBudgets[0];
}

template <class Buffer>
std::string ReadInto(const std::string& path, FileKind kind, Buffer& out) {
  out.clear();
  if (auto e = CheckFileToRead(path, kind); !e.empty()) return e;
  const uint64_t budget = FileBudget(kind);
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return path + ": cannot read file (" + std::strerror(errno) + ")";
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return path + ": is " + NotAFileKind(st.st_mode) + ", not a file";
  }
  out.resize(static_cast<size_t>(st.st_size < 0 ? 0 : st.st_size));
  size_t got = 0;
  std::string error;
  for (;;) {
    if (got == out.size()) {
      if (out.size() > budget) break;
      out.resize(std::min<uint64_t>(out.size() + 64 * kKiB, budget + 1));
    }
    ssize_t n = read(fd, reinterpret_cast<char*>(out.data()) + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = path + ": read error (" + std::strerror(errno) + ")";
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (error.empty() && got > budget)
    error = path + ": more than the " + BudgetText(budget) + " a " + BudgetOf(kind).name + " may hold (it grew)";
  if (!error.empty()) {
    out.clear();
    out.shrink_to_fit();
    return error;
  }
  out.resize(got);
  return "";
}

}  // namespace

const char* FileKindName(FileKind kind) { return BudgetOf(kind).name; }
uint64_t FileBudget(FileKind kind) { return BudgetOf(kind).bytes; }

std::string BudgetText(uint64_t bytes) {
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string CheckPictureSize(int width, int height) {
  if (width > 0 && height > 0 && width <= kPictureSide && height <= kPictureSide &&
      static_cast<int64_t>(width) * height <= kPicturePixels)
    return "";
  return "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels, more than the " +
         std::to_string(kPictureSide) + " a side and " + std::to_string(kPicturePixels) + " in all a texture may have";
}

std::string NotAFileKind(unsigned mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

std::string CheckFileToRead(const std::string& path, FileKind kind) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return path + ": cannot read file (it does not exist)";
    return path + ": cannot read file (" + std::strerror(errno) + ")";
  }
  if (!S_ISREG(st.st_mode)) return path + ": is " + NotAFileKind(st.st_mode) + ", not a file";
  const uint64_t budget = FileBudget(kind);
  if (static_cast<uint64_t>(st.st_size) > budget)
    return path + ": " + std::to_string(st.st_size) + " bytes, more than the " + BudgetText(budget) + " a " +
           BudgetOf(kind).name + " may hold";
  return "";
}

std::string ReadBudgeted(const std::string& path, FileKind kind, std::string& out) { return ReadInto(path, kind, out); }

std::string ReadBudgeted(const std::string& path, FileKind kind, std::vector<uint8_t>& out) {
  return ReadInto(path, kind, out);
}

}  // namespace eng
