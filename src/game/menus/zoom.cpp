// The slider sits at the bottom left, a finger tall (7.6 mm on a phone whose
// density is known, 40 pixels at least), clear of the menu's buttons above.
// It runs from distanceMin at its left end to distanceMax at its
// right end, and a larger value brings the camera closer. Its frame (the
// "ZoomBG" button) is drawn after it and does nothing when pressed.
#include "game/menus/zoom.h"

#include <algorithm>

#include "engine/device.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "game/menus/mouse_orbit_menu.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<Zoom>("Zoom", [](auto& c) {
  c.Field("guiSkin", &Zoom::guiSkin);
  c.Field("lastDistance", &Zoom::lastDistance);
});

float MenuFingerPixels(const eng::Device& device) { return std::max(40.0f, device.PixelsForMillimetres(7.6f)); }

eng::Rect ZoomSliderPlace(const eng::Device& device) {
  const float finger = MenuFingerPixels(device);
  const float H = static_cast<float>(device.screenHeight()) - device.coveredBottom();
  return {finger * 0.6f, H - finger * 1.3f, finger * 4.2f, finger};
}

namespace {
const eng::Style& StyleOr(const eng::Skin& skin, const char* name, const eng::Style& fallback) {
  const eng::Style* s = skin.FindStyle(name);
  return s ? *s : fallback;
}
}  // namespace

// ---------------------------------------------------------------------------
// Before the first frame

void Zoom::OnFirstFrame() {
  eng::SceneObject* camera = world().FindTagged("MainCamera");
  orbit_ = camera ? camera->Get<MouseOrbitMenu>() : nullptr;
  if (!orbit_) {
    world().log.Line("Zoom on " + sceneObject()->Path() + ": the main camera has no MouseOrbitMenu; no zoom slider");
    return;
  }
  lastDistance = orbit_->distance;
}

// ---------------------------------------------------------------------------
// GUI pass

void Zoom::OnGuiPass() {
  MouseOrbitMenu* orbit = orbit_.Get();
  if (!orbit) return;
  eng::Gui::skin = &guiSkin;
  eng::Gui::order = -10;
  const eng::Rect track = ZoomSliderPlace(world().device());
  orbit->distance =
      eng::Gui::SlideBar(track, orbit->distance, orbit->distanceMin, orbit->distanceMax,
                         StyleOr(guiSkin, "Zoom", guiSkin.slider), StyleOr(guiSkin, "ZoomButton", guiSkin.sliderThumb));
  const float rim = track.height * 0.12f;
  eng::Gui::Button({track.x - 3 * rim, track.y - rim, track.width + 6 * rim, track.height + 2 * rim}, "",
                   StyleOr(guiSkin, "ZoomBG", guiSkin.box));
  if (orbit->distance != lastDistance)
    if (eng::SceneObject* sample = world().FindNamed("Sample"))
      if (eng::Component* tracker = sample->GetByName("Sample")) eng::CallOperation(*tracker, "ZoomAchievment");
  lastDistance = orbit->distance;
}

}  // namespace game
