// A scene helper for buttons: shows or hides a list of screen objects, so a
// start button can put its briefing away as it starts the level. It holds no
// rule of any mission.
#pragma once

#include "engine/component.h"
#include "game/missions/screens.h"

namespace game {

class PanelSwitch : public eng::Component {
 public:
  // ---- designer fields ----
  missions::ObjectList panels;

  // ---- operations ----
  void Show();
  void Hide();
};

}  // namespace game
