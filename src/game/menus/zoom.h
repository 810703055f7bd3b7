// The zoom slider of the menu showcase, drawn with the immediate-mode GUI at
// the bottom left of the screen: its value is the showcase camera's zoom
// value. Every change of the zoom value, from the slider, the mouse or the
// wheel, is reported to the pointer achievements ("Sample"), which grant the
// zoom achievement once.
#pragma once

#include "engine/component.h"
#include "engine/device.h"
#include "engine/gui.h"
#include "engine/ref.h"

namespace game {

class MouseOrbitMenu;

// A control a finger presses on the menu's immediate-mode GUI: 7.6 mm on a
// phone whose density is known, 40 pixels at least.
float MenuFingerPixels(const eng::Device& device);
// Where the zoom slider's track goes: the bottom left, a finger tall.
eng::Rect ZoomSliderPlace(const eng::Device& device);

class Zoom : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Skin guiSkin;       // styles "Zoom", "ZoomButton", "ZoomBG"
  float lastDistance = 0;  // the zoom value at the previous GUI pass

  void OnFirstFrame() override;
  void OnGuiPass() override;

 private:
  eng::Ref<MouseOrbitMenu> orbit_;  // on the main camera
};

}  // namespace game
