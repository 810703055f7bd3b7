// A rat's wake-up: the first time the cat comes within 3 units of the rat,
// its patrol (RatAI) is switched on, for good. The test runs every frame.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class RatAI;

class RatActivation : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<RatAI> ratAi;             // the patrol to switch on
  eng::Ref<eng::SceneObject> enemy;  // the rat whose distance is measured (the rat itself)
  // Found before the first frame: the object tagged "Player".
  eng::Ref<eng::SceneObject> Player;

  void OnFirstFrame() override;
  void OnFrame() override;
};

inline constexpr float kRatWakeDistance = 3;

}  // namespace game
