// Whole-file reads with a budget per kind: every kind reads a file of exactly
// its budget and refuses one byte more, naming the file and the limit; what
// is not a regular file is refused by its kind without being read.
#include "engine/file_budget.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory of its own and a way to make files of an exact size. The
// process id in the name keeps test processes running at the same time apart, and the directory is
// removed both before and after a test, so what an aborted run left under the same id can't change
// a result.
class FileBudgets : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("catgame-budget-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A file of `size` bytes that takes no disk (a hole), ending in 'x'.
  std::string Sparse(const std::string& name, uint64_t size) {
    std::string path = (dir_ / name).string();
    // The temporary stream closes at the end of this statement, so the byte is written before
    // resize_file sets the length. Opening also truncates, which lets the loop below reuse one
    // name for every kind.
    std::ofstream(path, std::ios::binary).put('x');
    fs::resize_file(path, size);
    return path;
  }
  fs::path dir_;
};

TEST_F(FileBudgets, EachKindReadsItsBudgetAndRefusesOneByteMore) {
  struct Case {
    eng::FileKind kind;
    uint64_t budget;
    const char* name;
  } cases[] = {
      {eng::FileKind::Scene, 8u << 20, "8 MiB a scene file"},
      {eng::FileKind::Template, 2u << 20, "2 MiB a template file"},
      {eng::FileKind::Clip, 2u << 20, "2 MiB a clip file"},
      {eng::FileKind::Model, 16u << 20, "16 MiB a model file"},
      {eng::FileKind::Sound, 16u << 20, "16 MiB a sound file"},
      {eng::FileKind::Texture, 8u << 20, "8 MiB a texture file"},
      {eng::FileKind::Script, 1u << 20, "1 MiB a script file"},
      {eng::FileKind::Settings, 256u << 10, "256 KiB a settings file"},
      {eng::FileKind::Font, 8u << 20, "8 MiB a font file"},
      {eng::FileKind::Recording, 64u << 20, "64 MiB a recording"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(eng::FileBudget(c.kind), c.budget);
    std::string fits = Sparse("fits", c.budget);
    // A vector here and a string further down, so both output types of ReadBudgeted are covered.
    std::vector<uint8_t> bytes;
    EXPECT_EQ(eng::ReadBudgeted(fits, c.kind, bytes), "");
    EXPECT_EQ(bytes.size(), c.budget);
    // For a script the budget is 1 << 20 = 1048576 bytes, so this file has 1048577 and the error
    // must end in "1048577 bytes, more than the 1 MiB a script file may hold".
    std::string over = Sparse("over", c.budget + 1);
    // Filled beforehand, so the emptiness check proves that a refusal clears the output rather
    // than just not writing to it.
    std::string text = "left from before";
    EXPECT_EQ(eng::ReadBudgeted(over, c.kind, text),
              over + ": " + std::to_string(c.budget + 1) + " bytes, more than the " + c.name + " may hold");
    EXPECT_TRUE(text.empty()) << "nothing of a refused file is kept";
  }
}

TEST_F(FileBudgets, WhatIsNotARegularFileIsRefusedByItsKind) {
  fs::create_directories(dir_ / "folder");
  // Nobody writes to this FIFO, so opening it for a blocking read would hang the test; /dev/zero
  // below would never reach an end.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "fifo", dir_ / "link_to_fifo");
  fs::create_symlink("/dev/zero", dir_ / "zeros");
  std::ofstream(dir_ / "plain") << "hello";
  fs::create_symlink(dir_ / "plain", dir_ / "link_to_plain");
  struct Case {
    const char* name;
    const char* says;  // "" when the file reads
  } cases[] = {
      {"folder", "is a folder, not a file"},
      {"fifo", "is a FIFO, not a file"},
      {"link_to_fifo", "is a FIFO, not a file"},
      {"zeros", "is a character device, not a file"},
      {"missing", "cannot read file (it does not exist)"},
      {"link_to_plain", ""},
  };
  // Links are judged by what they lead to: the one to the FIFO is refused as a FIFO, the one to a
  // plain file reads.
  for (const Case& c : cases) {
    std::string path = (dir_ / c.name).string();
    std::string text;
    std::string err = eng::ReadBudgeted(path, eng::FileKind::Script, text);
    if (*c.says == '\0') {
      EXPECT_EQ(err, "") << c.name;
      EXPECT_EQ(text, "hello");
    } else {
      EXPECT_EQ(err, path + ": " + c.says) << c.name;
      // The check on its own must give the same words as the read.
      EXPECT_EQ(eng::CheckFileToRead(path, eng::FileKind::Script), err) << c.name;
    }
  }
}

// Two limits apply separately. 2048x2048 and 4096x1024 both come to 4194304 pixels and fit, while
// 2048x2049 has 4196352 and does not; 4097x1 has few pixels but too long a side. Zero and negative
// sides are refused too.
TEST(PictureSizes, SidesAndPixelsInAllHaveALimit) {
  struct Case {
    int w, h;
    bool fits;
  } cases[] = {{1, 1, true},     {2048, 2048, true},  {4096, 1024, true}, {4097, 1, false},
               {1, 4097, false}, {2048, 2049, false}, {0, 10, false},     {10, -1, false}};
  for (const Case& c : cases) EXPECT_EQ(eng::CheckPictureSize(c.w, c.h).empty(), c.fits) << c.w << "x" << c.h;
}

}  // namespace
