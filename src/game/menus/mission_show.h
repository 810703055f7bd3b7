// The mission descriptions ("AboutMission"): four description panels, one
// shown at a time by its button, and the ways on to the instructions
// ("HowPlay") and back to the main menu.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class MissionShow : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::SceneObject> mission1;
  eng::Ref<eng::SceneObject> mission2;
  eng::Ref<eng::SceneObject> mission3;
  eng::Ref<eng::SceneObject> mission4;

  // ---- operations (buttons) ----
  void btnMission1();
  void btnMission2();
  void btnMission3();
  void btnMission4();
  void HowPlay();  // "HowPlay"
  void menu();     // build index 1

 private:
  void ShowOnly(int n);
};

}  // namespace game
