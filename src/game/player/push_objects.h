// The cat shoves loose household props and is paid one coin each time it
// walks into one's trigger volume. Props are known by the exact names of
// their scene objects.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/physics.h"

namespace game {

class PushObjects : public eng::Component {
 public:
  // ---- designer fields ----
  eng::ForceMode forceMode = eng::ForceMode::VelocityChange;
  float pushPower = 2;

  // ---- notices ----
  void OnControllerColliderHit(const eng::ControllerColliderHit& hit) override;
  void OnTriggerEnter(eng::Collider& other) override;

  // Whether `name` is exactly one of the six prop names.
  static bool IsProp(const std::string& name);
};

}  // namespace game
