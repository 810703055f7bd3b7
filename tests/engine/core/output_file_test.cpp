// Outputs replace only regular files: a link, a FIFO or a folder at the
// target is refused and left as it was (and so is whatever a link points
// to); a regular file is replaced whole, through a new file beside it.
#include "engine/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/world.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Outputs : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("catgame-outputs-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "folder");
    std::ofstream(dir_ / "theirs.txt") << "not ours";
    std::ofstream(dir_ / "old.json") << "old dump";
    fs::create_symlink(dir_ / "theirs.txt", dir_ / "link.json");
    fs::create_symlink(dir_ / "nowhere", dir_ / "dangling.json");
    EXPECT_EQ(mkfifo((dir_ / "fifo.json").c_str(), 0600), 0);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string At(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(Outputs, OnlyARegularFileOrANewOneIsWritten) {
  struct Case {
    const char* name;
    const char* refused;  // "" when written
  } cases[] = {
      {"new.json", ""},
      {"old.json", ""},
      {"link.json", "is a symbolic link (only a regular file is replaced)"},
      {"dangling.json", "is a symbolic link"},
      {"fifo.json", "is a FIFO"},
      {"folder", "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = At(c.name);
    const auto kind_before = fs::symlink_status(path).type();
    std::string err = eng::ReplaceFile(path, "new dump");
    EXPECT_EQ(eng::CheckOutputTarget(path).empty(), *c.refused == '\0');
    if (*c.refused == '\0') {
      EXPECT_EQ(err, "");
      EXPECT_EQ(Read(path), "new dump");
    } else {
      EXPECT_EQ(err.rfind("'" + path + "' " + c.refused, 0), 0u) << err;
      EXPECT_EQ(fs::symlink_status(path).type(), kind_before) << "the target is left as it was";
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".writing"))) << "no temporary file is left behind";
  }
  EXPECT_EQ(Read(dir_ / "theirs.txt"), "not ours") << "a link's target is never written";
  EXPECT_FALSE(fs::exists(dir_ / "nowhere")) << "a dangling link's target is never created";
}

// Something left at the temporary file's name (a link a crash or another
// program left) is never written through: the link goes, its target stays.
TEST_F(Outputs, ALinkAtTheTemporaryNameIsNotFollowed) {
  fs::create_symlink(dir_ / "theirs.txt", dir_ / "old.json.writing");
  EXPECT_EQ(eng::ReplaceFile(At("old.json"), "new dump"), "");
  EXPECT_EQ(Read(dir_ / "old.json"), "new dump");
  EXPECT_EQ(Read(dir_ / "theirs.txt"), "not ours");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "old.json.writing")));
}

TEST_F(Outputs, TheLogOpensOnlyARegularFileOrANewOne) {
  for (const char* refused : {"link.json", "dangling.json", "fifo.json", "folder"}) {
    eng::Log log;
    EXPECT_FALSE(log.OpenFile(At(refused))) << refused;
  }
  EXPECT_EQ(Read(dir_ / "theirs.txt"), "not ours");
  eng::Log log;
  ASSERT_TRUE(log.OpenFile(At("old.json")));
  log.Line("a line");
  ASSERT_TRUE(log.FlushFile());
  EXPECT_EQ(Read(dir_ / "old.json"), "a line\n");
}

// A line holding text from outside stays one line in the log file and on
// the terminal: its control bytes are written escaped.
TEST_F(Outputs, ALogLineWithControlBytesStaysOneLine) {
  eng::Log log;
  log.SetCapture(true);
  ASSERT_TRUE(log.OpenFile(At("run.log")));
  log.Line("link: https://example.org/\nforged: yes\x1b[31m");
  log.Line("plain line with a \\ backslash");
  ASSERT_TRUE(log.FlushFile());
  EXPECT_EQ(Read(dir_ / "run.log"),
            "link: https://example.org/\\nforged: yes\\x1b[31m\n"
            "plain line with a \\ backslash\n");
  EXPECT_EQ(log.captured().size(), 2u);
}

}  // namespace
