// The about button of the menu showcase (immediate-mode GUI, bottom of the
// screen): it opens and closes the link window ("Window").
#pragma once

#include "engine/component.h"
#include "engine/gui.h"

namespace game {

class GuiScripts : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Skin guiSkin;  // style "about"

  void OnGuiPass() override;
};

}  // namespace game
