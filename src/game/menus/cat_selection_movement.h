// Showcase cats that walk toward a set point: every frame each moves the
// fraction speed x frame time (at most all) of the way left, faces the point
// and plays its walk clip "A_walk". It slows as it nears the point and never
// quite reaches it while that fraction stays below 1. The two classes are
// the same; a scene uses both for its two walkers.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class CatSelectionMovement : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::SceneObject> target;  // where it walks to
  float speed = 0;                    // approach rate, per second

  void OnFrame() override;
};

class CatSelectionMovement2 : public CatSelectionMovement {};

}  // namespace game
