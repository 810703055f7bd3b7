// A world with a cat whose tail is animated, and clips made in code or
// written as files into a temp content folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/animation.h"
#include "engine/world.h"

namespace animtest {

// A clip moving `path` along x from `from` to `to` over `length` seconds.
inline std::shared_ptr<eng::Clip> SlideX(const std::string& name, float from, float to, float length = 1,
                                         eng::ClipWrap wrap = eng::ClipWrap::Default,
                                         const std::string& path = "Tail") {
  auto c = std::make_shared<eng::Clip>();
  c->name = name;
  c->wrapMode = wrap;
  c->curves.push_back({path, {{0, {from, 0, 0}}, {length, {to, 0, 0}}}, {}, {}});
  c->ComputeLength();
  return c;
}

class AnimWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "catgame-anim-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    content_ = pattern;
    std::filesystem::create_directories(content_ / "clips");
    world_.log.SetCapture(true);
    world_.GetService<eng::ClipService>().library().SetContentRoot(content_.string());
    cat_ = world_.CreateObject("Cat");
    tail_ = world_.CreateObject("Tail", cat_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(content_, ec);
  }

  void WriteClip(const std::string& name, const std::string& text) {
    std::ofstream(content_ / "clips" / (name + ".json")) << text;
  }
  std::string ClipPath(const std::string& name) const { return (content_ / "clips" / (name + ".json")).string(); }
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) world_.Frame(dt);
  }
  // Log lines that contain `part`.
  size_t LogLinesWith(const std::string& part) const {
    size_t n = 0;
    for (auto& l : world_.log.captured()) n += l.find(part) != std::string::npos;
    return n;
  }
  float TailX() const { return tail_->transform().localPosition.x; }

  eng::World world_;
  std::filesystem::path content_;
  eng::SceneObject* cat_ = nullptr;
  eng::SceneObject* tail_ = nullptr;
};

}  // namespace animtest
