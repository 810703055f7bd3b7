// The shell's dialogs as the shipped scenes place them: the low-memory dialog
// and the no-connection screen come up over whatever scene is on, a press on
// them is theirs alone (the tap achievements of the menu count none of
// them), and each covers what is behind it.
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
#include "game/achievements/sample.h"
#include "game/core/game_wide.h"
#include "game/core/saved_keys.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class ShellDialogs : public testing::Test {
 protected:
  ShellDialogs() {
    game::ResetGameWide();
    world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
    world.log.SetCapture(true);
    prefs->SetString(game::keys::kPrivacy, "true");  // consent given: the menu shows at once
    world.SetPrefs(prefs);
    EXPECT_EQ(eng::InstallSceneFiles(world, {CATGAME_CONTENT_DIR}), "");
    world.GetService<eng::GuiService>();
    eng::RunWorldSetup(world);
  }
  ~ShellDialogs() override { game::ResetGameWide(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  // The app starts on the splash and goes on to the main menu.
  void ToTheMenu() {
    const eng::SceneEntry* splash = world.FindScene(0);
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(world.SwitchSceneNow(*splash), "");
    Frames(static_cast<int>(3.3f / kDt));
    ASSERT_NE(world.FindNamed("Sample"), nullptr) << "not on the main menu";
  }
  // The object at `path`, shown or hidden.
  eng::SceneObject* At(const std::string& path) {
    for (eng::SceneObject* o : world.AllObjects())
      if (!o->isTemplate() && !o->IsDestroyed() && o->Path() == path) return o;
    return nullptr;
  }
  eng::Vec2 Middle(const std::string& path) {
    eng::Rect r;
    const eng::SceneObject* o = world.FindByPath(path);
    EXPECT_NE(o, nullptr) << path;
    if (o) {
      EXPECT_TRUE(eng::ScreenRectOf(*o, r)) << path;
    }
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  void Tap(eng::Vec2 p) {
    world.input.SetPointer(p);
    world.input.SetPointerButton(0, true);
    Frames(1);
    world.input.SetPointerButton(0, false);
    Frames(1);
  }

  std::shared_ptr<eng::PrefStore> prefs = std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory());
  eng::World world;
};

TEST_F(ShellDialogs, ATapOnTheLowMemoryDialogCountsTowardNoAchievement) {
  ToTheMenu();
  game::Sample* sample = world.FindNamed("Sample")->Get<game::Sample>();
  ASSERT_NE(sample, nullptr);
  const int presses = sample->pressCount();
  const eng::SceneObject* dialog = At("MemoryCheck/LowMemoryDialogue");
  ASSERT_NE(dialog, nullptr);

  world.SendLowMemory();
  Frames(1);
  ASSERT_TRUE(dialog->activeInTree());
  Tap(Middle("MemoryCheck/LowMemoryDialogue/Panel"));  // on the dialog, on no button
  EXPECT_TRUE(dialog->activeInTree());
  Tap(Middle("MemoryCheck/LowMemoryDialogue/Panel/Cancel"));  // "Not now" closes it
  EXPECT_FALSE(dialog->activeInTree()) << "the dialog's own button works";
  EXPECT_EQ(sample->pressCount(), presses) << "taps on the dialog counted toward the tap achievements";
  EXPECT_FALSE(sample->Awarded(1));

  Tap({5, 5});  // the dialog is gone: a tap on the menu counts
  EXPECT_EQ(sample->pressCount(), presses + 1);
  EXPECT_TRUE(sample->Awarded(1));
}

// Every dialog, shown over the screen it comes up on, lies on a backdrop that
// fills the screen and lets nothing through (the splash's title showed
// through the no-connection screen).
TEST_F(ShellDialogs, EveryDialogCoversTheWholeScreenOpaquely) {
  struct Case {
    const char* dialog;
    int scene;  // build index it comes up over
  };
  for (const Case& c : {Case{"InternetGate/InternetCheckCanvas", 0}, Case{"MemoryCheck/LowMemoryDialogue", 0},
                        Case{"MemoryCheck/LowMemoryDialogue", 1}, Case{"UiRoot/PrivacyPanel", 1}}) {
    SCOPED_TRACE(std::string(c.dialog) + " over build index " + std::to_string(c.scene));
    if (c.scene == 1) {
      prefs->DeleteKey(game::keys::kPrivacy);  // the consent dialog shows
      ToTheMenu();
    } else {
      ASSERT_EQ(world.SwitchSceneNow(*world.FindScene(0)), "");
      Frames(2);
    }
    eng::SceneObject* dialog = At(c.dialog);
    ASSERT_NE(dialog, nullptr);
    dialog->SetActiveOwn(true);
    Frames(1);
    const float w = static_cast<float>(world.device().screenWidth());
    const float h = static_cast<float>(world.device().screenHeight());
    bool covered = false;
    for (eng::Image* image : dialog->GetAllBelow<eng::Image>()) {
      eng::Rect r;
      if (!image->isLive() || !eng::ScreenRectOf(*image->sceneObject(), r)) continue;
      const bool fills = r.x <= 0.5f && r.y <= 0.5f && r.x + r.width >= w - 0.5f && r.y + r.height >= h - 0.5f;
      if (fills && image->color.a >= 1) covered = true;
    }
    EXPECT_TRUE(covered) << "no opaque backdrop over the whole screen";
    dialog->SetActiveOwn(false);
  }
}

}  // namespace
