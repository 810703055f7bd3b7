// The fade between scenes, on the shipped scenes: every scene comes in from
// dark and clears in 0.35 s of real time, the splash still moves on after
// its 3 s, a reloaded scene fades again, and one fade serves the whole run.
#include "game/shell/scene_fade.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/gui.h"
#include "engine/prefs.h"
#include "engine/scene_file.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/core/game_wide.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class ShippedFade : public testing::Test {
 protected:
  ShippedFade() {
    game::ResetGameWide();
    world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
    world.log.SetCapture(true);
    world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
    world.device().SetScreenSize(1280, 720);
    world.device().SetReachable(true);
    EXPECT_EQ(eng::InstallSceneFiles(world, {CATGAME_CONTENT_DIR}), "");
    world.GetService<eng::GuiService>();
    eng::RunWorldSetup(world);
  }
  ~ShippedFade() override { game::ResetGameWide(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  game::SceneFade* Fade() { return world.FindFirstOf<game::SceneFade>(); }
  int Fades() {
    int n = 0;
    for (auto* o : world.AllObjects()) n += o->name == "SceneFade" && !o->IsDestroyed();
    return n;
  }
  // The opacity of the dark over the whole screen in the last frame's
  // drawing, -1 when there is none.
  float DarkDrawn() {
    for (const eng::GuiDrawOp& op : world.GetService<eng::GuiService>().drawList())
      if (op.kind == eng::GuiDrawOp::Kind::Fill && op.rect == eng::Rect{0, 0, 1280, 720} && op.color.r < 0.1f)
        return op.color.a;
    return -1;
  }
  // Frames until the scene is `name`; how many ran (capped at `limit`).
  int FramesUntil(const std::string& name, int limit) {
    int n = 0;
    while (world.activeSceneName() != name && n < limit) {
      world.Frame(kDt);
      ++n;
    }
    return n;
  }

  eng::World world;
};

TEST_F(ShippedFade, EverySceneComesInFromDarkAndNothingWaitsForIt) {
  ASSERT_EQ(world.SwitchSceneNow(*world.FindScene("Splash")), "");
  Frames(1);
  ASSERT_NE(Fade(), nullptr);
  EXPECT_GT(Fade()->darkness(), 0.9f) << "the game opens from dark";
  EXPECT_GT(DarkDrawn(), 0.8f);
  Frames(21);  // 0.35 s
  EXPECT_EQ(Fade()->darkness(), 0);
  EXPECT_EQ(DarkDrawn(), -1) << "clear: nothing drawn";

  // The splash's 3 s hold: the main menu comes when it would without a fade.
  const int waited = 22 + FramesUntil("MainMenu", 400);
  EXPECT_NEAR(waited * kDt, 3.0f, 3 * kDt);
  Frames(1);
  EXPECT_GT(Fade()->darkness(), 0.9f) << "the menu comes in from dark";
  EXPECT_GT(DarkDrawn(), 0.8f);
  Frames(21);
  EXPECT_EQ(DarkDrawn(), -1);

  // A scene loaded again (a restart) fades in again; the pause of a scene does not hold the fade.
  world.SwitchScene("Mission1");
  Frames(30);
  world.SwitchScene("Mission1");
  Frames(2);
  EXPECT_GT(Fade()->darkness(), 0.8f);
  world.clock.rate = 0;  // paused at once
  Frames(21);
  EXPECT_EQ(Fade()->darkness(), 0) << "real time lifts it";
  world.clock.rate = 1;

  // The splash again (the HUD's menu button): still one fade.
  world.SwitchScene("Splash");
  Frames(2);
  EXPECT_EQ(Fades(), 1);
  EXPECT_GT(Fade()->darkness(), 0.8f);
}

}  // namespace
