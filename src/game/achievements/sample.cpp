// The pointer achievements. Every frame, in order: the aim ray (7, and 8
// with a primary press), the primary press (1 and 2), the secondary press
// (3), both in one frame (4), the press count (5 at exactly 10, 6 at exactly
// 20), and all of 1 to 9 (10). A press while a dialog shows is the
// dialog's and counts toward nothing. Other presses count whether or not they award
// anything, and the counter never goes back, so a frame that jumps past 10
// or 20 skips 5 or 6 for the rest of the scene. Pop-ups of one frame queue
// in award order. Nothing happens before the first frame.
#include "game/achievements/sample.h"

#include <algorithm>

#include "engine/gui.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/achievements/windows_manager.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<Sample>("Sample", [](auto& c) {
  c.Field("ach1Tex", &Sample::ach1Tex);
  c.Field("ach2Tex", &Sample::ach2Tex);
  c.Field("ach3Tex", &Sample::ach3Tex);
  c.Field("ach4Tex", &Sample::ach4Tex);
  c.Field("ach5Tex", &Sample::ach5Tex);
  c.Field("ach6Tex", &Sample::ach6Tex);
  c.Field("ach7Tex", &Sample::ach7Tex);
  c.Field("ach8Tex", &Sample::ach8Tex);
  c.Field("ach9Tex", &Sample::ach9Tex);
  c.Field("ach10Tex", &Sample::ach10Tex);
  c.Field("ach1", &Sample::ach1);
  c.Field("ach2", &Sample::ach2);
  c.Field("ach3", &Sample::ach3);
  c.Field("ach4", &Sample::ach4);
  c.Field("ach5", &Sample::ach5);
  c.Field("ach6", &Sample::ach6);
  c.Field("ach7", &Sample::ach7);
  c.Field("ach8", &Sample::ach8);
  c.Field("ach9", &Sample::ach9);
  c.Field("ach10", &Sample::ach10);
  c.Field("count", &Sample::count);
  c.Op("ZoomAchievment", &Sample::ZoomAchievment);
});

namespace {

constexpr float kShowPasses = 150;      // achievements 1 to 9
constexpr float kLastShowPasses = 200;  // achievement 10
constexpr float kSpeed = 7;
constexpr float kAimDistance = 50;
constexpr int kAimLayers = 1;  // the first layer only

// Achievement n's flag and image, by n - 1.
constexpr std::array<bool Sample::*, Sample::kAchievements> kFlags = {
    &Sample::ach1, &Sample::ach2, &Sample::ach3, &Sample::ach4, &Sample::ach5,
    &Sample::ach6, &Sample::ach7, &Sample::ach8, &Sample::ach9, &Sample::ach10};
constexpr std::array<std::shared_ptr<eng::Texture> Sample::*, Sample::kAchievements> kImages = {
    &Sample::ach1Tex, &Sample::ach2Tex, &Sample::ach3Tex, &Sample::ach4Tex, &Sample::ach5Tex,
    &Sample::ach6Tex, &Sample::ach7Tex, &Sample::ach8Tex, &Sample::ach9Tex, &Sample::ach10Tex};
static_assert(kFlags.size() == kImages.size());

}  // namespace

// ---------------------------------------------------------------------------
// Every frame

void Sample::OnFrame() {
  const eng::Input& input = world().input;
  // A press on a dialog (the low-memory one, the no-connection screen) is
  // the dialog's: it counts toward nothing here.
  const eng::GuiService* gui = world().FindService<eng::GuiService>();
  const bool on_dialog = gui && gui->router().DialogShown();
  const bool primary = input.PointerWentDown(0) && !on_dialog;
  const bool secondary = input.PointerWentDown(1) && !on_dialog;

  AimAndClick(primary);
  if (primary) {
    ++counter;
    Award(1);
    Award(2);
  }
  if (secondary) {
    ++counter;
    Award(3);
  }
  if (primary && secondary) {
    ++counter;
    Award(4);
  }
  if (counter == 10)
    Award(5);
  else if (counter == 20)
    Award(6);

  bool first_nine = true;
  for (int n = 1; n <= 9; ++n) first_nine = first_nine && Awarded(n);
  if (first_nine) Award(10);
}

void Sample::AimAndClick(bool primary) {
  eng::Camera* camera = eng::FindMainCamera(world());
  if (!camera) return;
  const eng::ScreenRay ray = camera->RayThroughPixel(world().input.pointerPosition());
  if (!eng::Physics::CastRay(world(), ray.origin, ray.direction, kAimDistance, kAimLayers)) return;
  Award(7);
  if (primary) Award(8);
}

// ---------------------------------------------------------------------------
// GUI pass

void Sample::OnGuiPass() {
  if (count.empty() || achievmentCount >= static_cast<int>(count.size())) return;
  const std::shared_ptr<eng::Texture>& image = count[static_cast<size_t>(achievmentCount)];
  if (!image) return;
  const float w = static_cast<float>(image->width()), h = static_cast<float>(image->height());
  // The top left corner, under the banner's strip and beside the menu's title.
  const float margin = std::max(8.0f, world().device().PixelsForMillimetres(1.5f));
  eng::Gui::DrawTexture({margin, world().device().coveredTop() + margin, w, h}, image);
}

// ---------------------------------------------------------------------------
// Operations

void Sample::ZoomAchievment() { Award(9); }

bool Sample::Awarded(int n) const { return n >= 1 && n <= kAchievements && this->*kFlags[static_cast<size_t>(n - 1)]; }

void Sample::Award(int n) {
  bool& flag = this->*kFlags[static_cast<size_t>(n - 1)];
  if (flag) return;
  flag = true;
  ++achievmentCount;
  WindowsManager::AddWindow(world(), this->*kImages[static_cast<size_t>(n - 1)],
                            n == kAchievements ? kLastShowPasses : kShowPasses, kSpeed);
}

}  // namespace game
