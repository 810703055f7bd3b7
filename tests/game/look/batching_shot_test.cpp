// The test level drawn in a real window twice, at the same moment of play,
// with the renderer's batching on (identical pieces instanced, never-moving
// pieces merged) and off (one draw a piece), on desktop GL 3.3 and on
// OpenGL ES 3.0: the pictures agree within a small tolerance, and batching
// takes far fewer draws. Runs under xvfb-run (ctest batching_window); without
// a display it is skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/scene_file.h"
#include "engine/window.h"
#include "engine/world.h"

namespace {

class BatchingShot : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!eng::Window::DisplayAvailable()) GTEST_SKIP() << "no display can be opened (run under xvfb-run)";
    folder_ = std::filesystem::temp_directory_path() / ("catgame-batching-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::filesystem::path folder_;
};

std::vector<eng::Color> Read(const std::string& path) {
  std::string error;
  auto picture = eng::Texture::Load(path, &error);
  EXPECT_NE(picture, nullptr) << error;
  return picture ? picture->Texels() : std::vector<eng::Color>{};
}

}  // namespace

TEST_P(BatchingShot, TheTestLevelLooksTheSameWithAndWithoutBatching) {
  eng::Window window;
  eng::WindowSettings s = eng::DefaultWindowSettings();
  s.vsync = false;
  s.gles = GetParam();
  s.title = "batching test";
  ASSERT_EQ(window.Open(s), "");
  eng::World world;
  world.log.SetCapture(true);
  world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
  world.SetDevice(std::make_unique<eng::DesktopDevice>(world, &window));
  world.device().SetScreenSize(window.drawableWidth(), window.drawableHeight());
  ASSERT_EQ(eng::InstallSceneFiles(world, eng::DefaultSceneFileSettings()), "");
  const eng::SceneEntry* scene = world.FindScene("test_level");
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(world.SwitchSceneNow(*scene), "");
  auto& renderer = world.GetService<eng::RenderService>();
  auto frame = [&] {
    window.PumpEvents(world);
    world.Frame(1.0f / 60);
  };
  for (int i = 0; i < 10; ++i) {
    frame();
    window.Present();
  }
  world.clock.rate = 0;  // the same moment of play for both pictures
  frame();
  window.Present();

  struct Seen {
    std::vector<eng::Color> picture;
    eng::RenderService::FrameStats stats;
  };
  auto look = [&](bool batching) {
    renderer.settings.batching = batching;
    frame();
    window.Present();
    frame();
    Seen seen;
    std::string path = (folder_ / (batching ? "on.png" : "off.png")).string();
    EXPECT_EQ(window.Screenshot(path), "");
    window.Present();
    seen.picture = Read(path);
    seen.stats = renderer.lastFrame();
    return seen;
  };
  Seen off = look(false);
  Seen on = look(true);
  ASSERT_EQ(on.picture.size(), off.picture.size());
  ASSERT_FALSE(on.picture.empty());

  double total = 0;
  size_t far_off = 0;
  for (size_t i = 0; i < on.picture.size(); ++i)
    for (float d :
         {on.picture[i].r - off.picture[i].r, on.picture[i].g - off.picture[i].g, on.picture[i].b - off.picture[i].b}) {
      total += std::abs(d);
      if (std::abs(d) > 24.0f / 255) ++far_off;
    }
  const double channels = 3.0 * static_cast<double>(on.picture.size());
  EXPECT_LT(total / channels, 0.004) << "mean difference per channel";
  EXPECT_LT(static_cast<double>(far_off) / channels, 0.003) << "share of channels more than 24/255 apart";

  // A merged mesh in view counts all its pieces, some of which may be out of view.
  EXPECT_GE(on.stats.objectsDrawn, off.stats.objectsDrawn) << "every piece is still drawn";
  std::printf(
      "batching on: %d draws (%d merged, %d instanced, %d shadow, %d skinned); off: %d draws (%d shadow); "
      "mean difference %.5f\n",
      on.stats.drawCalls, on.stats.mergedDraws, on.stats.instancedDraws, on.stats.shadowDrawCalls,
      on.stats.skinnedDrawn, off.stats.drawCalls, off.stats.shadowDrawCalls, total / channels);
  EXPECT_GT(on.stats.mergedDraws, 0) << "the street's never-moving pieces are merged";
  EXPECT_EQ(off.stats.mergedDraws + off.stats.instancedDraws, 0);
  // Skinned pieces (the cat, the creatures) are drawn one by one either way;
  // of the rest of the main pass, batching must save at least half.
  auto still_draws = [](const eng::RenderService::FrameStats& f) {
    return f.drawCalls - f.shadowDrawCalls - f.skinnedDrawn;
  };
  EXPECT_EQ(on.stats.skinnedDrawn, off.stats.skinnedDrawn);
  EXPECT_LT(still_draws(on.stats) * 2, still_draws(off.stats))
      << "batched: " << still_draws(on.stats) << " draws of still pieces, one by one: " << still_draws(off.stats);
  for (const std::string& line : world.log.captured()) EXPECT_EQ(line.find("renderer:"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Paths, BatchingShot, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Gles30" : "Gl33"; });
