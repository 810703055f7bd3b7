// The slider runs from distanceMin at its left end to distanceMax at its
// right end, and a larger value brings the camera closer. Its frame (the
// "ZoomBG" button) is drawn after it and does nothing when pressed.
#include "game/menus/zoom.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/menus/mouse_orbit_menu.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<Zoom>("Zoom", [](auto& c) {
  c.Field("guiSkin", &Zoom::guiSkin);
  c.Field("lastDistance", &Zoom::lastDistance);
});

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
  const float H = static_cast<float>(world().device().screenHeight());
  orbit->distance =
      eng::Gui::SlideBar({100, H - 55, 253, 34}, orbit->distance, orbit->distanceMin, orbit->distanceMax,
                         StyleOr(guiSkin, "Zoom", guiSkin.slider), StyleOr(guiSkin, "ZoomButton", guiSkin.sliderThumb));
  eng::Gui::Button({55, H - 50, 330, 36}, "", StyleOr(guiSkin, "ZoomBG", guiSkin.box));
  if (orbit->distance != lastDistance)
    if (eng::SceneObject* sample = world().FindNamed("Sample"))
      if (eng::Component* tracker = sample->GetByName("Sample")) eng::CallOperation(*tracker, "ZoomAchievment");
  lastDistance = orbit->distance;
}

}  // namespace game
