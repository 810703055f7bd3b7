// The menu showcase reaching the achievements: its zoom slider awards the
// pointer tracker's zoom achievement (announced on the pop-up queue), and its
// about button opens and closes the link window.
#include <algorithm>

#include "game/achievements/sample.h"
#include "game/achievements/window.h"
#include "game/achievements/windows_manager.h"
#include "game/menus/gui_scripts.h"
#include "game/menus/mouse_orbit_menu.h"
#include "game/menus/zoom.h"
#include "support/overlay_world.h"

namespace {

class ShowcaseTest : public test_support::OverlayWorld {
 protected:
  ShowcaseTest() { world.GetService<eng::GuiService>(); }
  // The about button: right of the zoom slider, a finger square.
  eng::Vec2 About() {
    const eng::Rect slider = game::ZoomSliderPlace(world.device());
    const float finger = game::MenuFingerPixels(world.device());
    return {slider.x + slider.width + finger * 1.1f, slider.y + finger / 2};
  }
};

TEST_F(ShowcaseTest, MovingTheZoomSliderAwardsNineOnceAndAnnouncesIt) {
  world.BeginBatch();
  eng::SceneObject* target = world.CreateObject("Target");
  eng::SceneObject* camera = world.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  camera->Attach<game::MouseOrbitMenu>()->target = target;
  world.CreateObject("Zoom")->Attach<game::Zoom>();
  eng::SceneObject* holder = world.CreateObject("WindowsManager");
  game::WindowsManager* queue = holder->Attach<game::WindowsManager>();
  game::Sample* sample = world.CreateObject("Sample")->Attach<game::Sample>();
  sample->ach9Tex = Picture(420, 100, "zoom");
  world.EndBatch();
  Frames(3);
  EXPECT_FALSE(sample->Awarded(9)) << "the slider's first pass is no change";

  // The slider's track near its left end, pressed and let go.
  const eng::Rect track = game::ZoomSliderPlace(world.device());
  world.input.SetPointer({track.x + 0.5f, track.y + track.height / 2});
  world.input.SetPointerButton(0, true);
  Frames(1);
  world.input.SetPointerButton(0, false);
  Frames(1);
  EXPECT_TRUE(sample->Awarded(9));
  std::vector<std::shared_ptr<eng::Texture>> shown;
  for (const auto& w : queue->waiting()) shown.push_back(w.texture);
  if (queue->active()) shown.insert(shown.begin(), queue->active()->texture);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), sample->ach9Tex), 1) << "announced once";
}

TEST_F(ShowcaseTest, TheAboutButtonOpensAndClosesTheLinkWindow) {
  world.BeginBatch();
  world.CreateObject("About")->Attach<game::GuiScripts>();
  game::Window* window = world.CreateObject("Window")->Attach<game::Window>();
  window->size = {600, 400};
  world.EndBatch();
  Frames(1);
  ASSERT_FALSE(window->open());
  Tap(About());
  EXPECT_TRUE(window->open());
  Tap(About());
  EXPECT_FALSE(window->open());
}

}  // namespace
