// The splash driver of build index 0: with a connection before its first
// frame, the main menu 3 seconds later; without one nothing (the gate waits
// on its canvas). Its schedule ends with the splash scene.
#pragma once

#include "engine/component.h"

namespace game {

class SplashScreenScene : public eng::Component {
 public:
  void OnFirstFrame() override;

  // ---- operations ----
  void LoadNextScene();  // build index 1
};

}  // namespace game
