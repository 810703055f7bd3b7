// Turns its object to face a given camera when anything enters its trigger.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class CubeCheck : public eng::Component {
 public:
  eng::Ref<eng::SceneObject> cameraMy;  // the camera (or any object) to face

  void OnZoneEnter(eng::Shape& other) override;
};

}  // namespace game
