// A dog's switch between its route and the chase: within 5 units of the cat
// (and not called off) the dog leaves its route and pursues; a call-off by a
// person (TriggerCallMan::helpMe) sends it back to the route at any distance.
// The only component that enables or disables the pursuer and the patrol.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class MarineTroopHitDownToRun;
class PatrolBehavior;

class ActivationCodeHitDown : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<PatrolBehavior> PatrolBehaviorVar;             // the route walker
  eng::Ref<MarineTroopHitDownToRun> TestingAI_stand_var;  // the pursuer
  // Found before the first frame.
  eng::Ref<eng::SceneObject> enemy;   // the dog itself
  eng::Ref<eng::SceneObject> Player;  // the object tagged "Player"

  void OnFirstFrame() override;
  void OnFrame() override;
};

inline constexpr float kDogEngageDistance = 5;

}  // namespace game
