// A throw-away content folder (scenes.json, scenes/, templates/) for tests
// that need files on disk; removed when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

class ContentFolder {
 public:
  ContentFolder() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "content";
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    static int count = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("catgame_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++count));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~ContentFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  ContentFolder(const ContentFolder&) = delete;
  ContentFolder& operator=(const ContentFolder&) = delete;

  // Writes `text` to `relative` (folders are made as needed); returns the full path.
  std::string Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  std::string Path(const std::string& relative = "") const { return (root_ / relative).string(); }
  std::string root() const { return root_.string(); }

 private:
  std::filesystem::path root_;
};

}  // namespace test_support
