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
const eng::GUIStyle& StyleOr(const eng::GUISkin& skin, const char* name, const eng::GUIStyle& fallback) {
  const eng::GUIStyle* s = skin.FindStyle(name);
  return s ? *s : fallback;
}
}  // namespace

// ---------------------------------------------------------------------------
// Before the first frame

void Zoom::Start() {
  eng::GameObject* camera = world().FindWithTag("MainCamera");
  orbit_ = camera ? camera->GetComponent<MouseOrbitMenu>() : nullptr;
  if (!orbit_) {
    world().log.Line("Zoom on " + gameObject()->Path() + ": the main camera has no MouseOrbitMenu; no zoom slider");
    return;
  }
  lastDistance = orbit_->distance;
}

// ---------------------------------------------------------------------------
// GUI pass

void Zoom::OnGUI() {
  MouseOrbitMenu* orbit = orbit_.Get();
  if (!orbit) return;
  eng::GUI::skin = &guiSkin;
  eng::GUI::depth = -10;
  const float H = static_cast<float>(world().device().screenHeight());
  orbit->distance = eng::GUI::HorizontalSlider({100, H - 55, 253, 34}, orbit->distance, orbit->distanceMin,
                                               orbit->distanceMax, StyleOr(guiSkin, "Zoom", guiSkin.horizontalSlider),
                                               StyleOr(guiSkin, "ZoomButton", guiSkin.horizontalSliderThumb));
  eng::GUI::Button({55, H - 50, 330, 36}, "", StyleOr(guiSkin, "ZoomBG", guiSkin.box));
  if (orbit->distance != lastDistance)
    if (eng::GameObject* sample = world().Find("Sample"))
      if (eng::Component* tracker = sample->GetComponentByName("Sample"))
        eng::CallOperation(*tracker, "ZoomAchievment");
  lastDistance = orbit->distance;
}

}  // namespace game
