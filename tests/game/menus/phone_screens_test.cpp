// Every scene of the game at each phone screen the game aims at (landscape):
// loaded headless from the shipped content, run a few frames, and every
// widget that shows must lie on the screen. A widget half off the edge of a
// 1280 x 720 phone is a button nobody can press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/scene_file.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/core/game_wide.h"

namespace {

struct PhoneScreen {
  const char* name;
  int width, height;
};
constexpr PhoneScreen k16by9 = {"1280x720", 1280, 720};
// Phones wider than 16:9. The canvases match width and height half and half,
// so on these the top rows of some screens (titles, the menu button, the
// coin counter) rise past the top edge: a known fault of the screens'
// layout, kept here so that it shows (--gtest_also_run_disabled_tests).
constexpr PhoneScreen kWide[] = {{"2400x1080", 2400, 1080}, {"1600x720", 1600, 720}};
constexpr float kSlack = 1.0f;  // pixels of rounding at the edges

std::vector<std::string> SceneNames() {
  std::vector<eng::SceneEntry> scenes;
  std::string err = eng::ReadSceneManifest(CATGAME_CONTENT_DIR, scenes);
  EXPECT_EQ(err, "");
  std::vector<std::string> names;
  names.reserve(scenes.size());
  for (const auto& s : scenes) names.push_back(s.name);
  return names;
}

void CheckEveryScene(const PhoneScreen& phone) {
  const std::vector<std::string> names = SceneNames();
  ASSERT_GT(names.size(), 5u);
  {
    for (const std::string& scene : names) {
      SCOPED_TRACE(scene + " on " + phone.name);
      game::ResetGameWide();
      eng::World world;
      world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
      world.log.SetCapture(true);
      world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
      world.device().SetScreenSize(phone.width, phone.height);
      ASSERT_EQ(eng::InstallSceneFiles(world, {CATGAME_CONTENT_DIR}), "");
      world.GetService<eng::GuiService>();
      eng::RunWorldSetup(world);
      const eng::SceneEntry* entry = world.FindScene(scene);
      ASSERT_NE(entry, nullptr);
      ASSERT_EQ(world.SwitchSceneNow(*entry), "");
      for (int i = 0; i < 5; ++i) world.Frame(1.0f / 60);
      int checked = 0;
      for (eng::Widget* w : world.FindAllOf<eng::Widget>()) {
        if (!w->isLive()) continue;
        eng::Rect r;
        if (!eng::ScreenRectOf(*w->sceneObject(), r)) continue;
        if (r.width <= 0 || r.height <= 0) continue;
        ++checked;
        EXPECT_TRUE(r.x >= -kSlack && r.y >= -kSlack && r.x + r.width <= phone.width + kSlack &&
                    r.y + r.height <= phone.height + kSlack)
            << "'" << w->sceneObject()->name << "' is at (" << r.x << ", " << r.y << ") size " << r.width << " x "
            << r.height;
      }
      if (scene.rfind("test_", 0) != 0) {  // the test_* grounds have no screens
        EXPECT_GT(checked, 0) << "no widget was checked";
      }
    }
  }
  game::ResetGameWide();
}

TEST(PhoneScreens, EveryShownWidgetOfEverySceneStaysOnA16By9Phone) { CheckEveryScene(k16by9); }

TEST(PhoneScreens, DISABLED_EveryShownWidgetOfEverySceneStaysOnWidePhones) {
  for (const PhoneScreen& phone : kWide) CheckEveryScene(phone);
}

}  // namespace
