// A car that leaves a copy of a given object where it stands whenever a
// body collides with it.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class HitCar : public eng::Component {
 public:
  eng::Ref<eng::SceneObject> cat;  // scene object or template to copy

  void OnContactStart(const eng::Contact& collision) override;
};

}  // namespace game
