// A headless world for the overlays and achievements: the GUI service on a
// fixed screen, an in-memory store, the log captured, silent bookkeeping
// audio, and helpers to press the pointer and read what a frame drew.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/gui.h"
#include "engine/render.h"
#include "engine/world.h"
#include "game/core/game_wide.h"

namespace test_support {

// A texture made in code, of the given size.
inline std::shared_ptr<eng::Texture> Picture(int width, int height, const std::string& name = "picture") {
  return std::make_shared<eng::Texture>(width, height, eng::PixelFormat::Rgba8, name);
}

class OverlayWorld : public testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  OverlayWorld() {
    game::ResetGameWide();
    world.log.SetCapture(true);
    world.SetPrefs(prefs);
    world.device().SetScreenSize(1280, 720);
    world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
  }
  ~OverlayWorld() override { game::ResetGameWide(); }

  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  // A tap at `p`: down in one frame, up in the next.
  void Tap(eng::Vec2 p) {
    world.input.SetPointer(p);
    world.input.SetPointerButton(0, true);
    Frames(1);
    world.input.SetPointerButton(0, false);
    Frames(1);
  }
  void Key(const std::string& key) {
    world.input.SetKey(key, true);
    Frames(1);
    world.input.SetKey(key, false);
  }

  // Image draws of the last frame showing `texture`.
  std::vector<eng::Rect> DrawsOf(const std::shared_ptr<eng::Texture>& texture) const {
    std::vector<eng::Rect> out;
    for (const eng::GuiDrawOp& op : gui.drawList())
      if (op.kind == eng::GuiDrawOp::Kind::Image && op.texture == texture) out.push_back(op.rect);
    return out;
  }
  std::vector<std::string> TextsDrawn() const {
    std::vector<std::string> out;
    for (const eng::GuiDrawOp& op : gui.drawList())
      if (op.kind == eng::GuiDrawOp::Kind::Text) out.push_back(op.text);
    return out;
  }
  static std::shared_ptr<eng::Texture> Picture(int width, int height, const std::string& name = "picture");
  size_t LogCount(const std::string& line) const { return world.log.Count(line); }
  // Lines that start with `prefix`.
  std::vector<std::string> LogLinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : world.log.captured())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  eng::World world;
  std::shared_ptr<eng::PrefStore> prefs = std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory());
  eng::GuiService& gui = world.GetService<eng::GuiService>();
};

inline std::shared_ptr<eng::Texture> OverlayWorld::Picture(int width, int height, const std::string& name) {
  return test_support::Picture(width, height, name);
}

// A build list of stand-in scenes whose loads are recorded, not performed.
struct RecordedLoads {
  explicit RecordedLoads(eng::World& world) {
    (void)world.SetBuildList({{0, "first", "first.json"},
                              {1, "menu", "menu.json"},
                              {2, "level", "level.json"},
                              {-1, "Mission1", "mission1.json"}});
    world.SetSceneFileLoader([this](eng::World&, const eng::SceneEntry& e) {
      loads.push_back(e.name);
      return std::string();
    });
  }
  std::vector<std::string> loads;
};

}  // namespace test_support
