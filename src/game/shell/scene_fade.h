// A short fade from dark each time a scene comes in. It only ever fades in,
// after the load has happened, so it holds back nothing the game times (the
// splash's 3 s, the game-over screen's delay, a button that loads at once):
// the new scene runs from its first frame while the dark lifts over it.
//
// One per run, kept across loads from the splash; a later splash's own one
// removes itself. A new scene is noticed by its main camera (the object
// tagged "MainCamera"), which every scene brings and a load destroys; the
// fade runs on real time, so a scene that starts paused still clears.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class SceneFade : public eng::Component {
 public:
  // ---- designer fields ----
  float seconds = 0.35f;  // from dark to clear

  void OnCreate() override;
  void OnRemove() override;
  void OnFrame() override;
  void OnGuiPass() override;

  // How dark the screen is now: 1 dark .. 0 clear.
  float darkness() const { return darkness_; }

 private:
  eng::Ref<eng::SceneObject> camera_;  // the current scene's main camera
  float darkness_ = 1;
  static inline eng::Ref<SceneFade> kept_;
};

}  // namespace game
