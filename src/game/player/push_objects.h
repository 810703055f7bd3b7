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
  eng::PushKind forceMode = eng::PushKind::VelocityChange;
  float pushPower = 2;

  // ---- notices ----
  void OnWalkerHit(const eng::WalkerHit& hit) override;
  void OnZoneEnter(eng::Shape& other) override;

  // Whether `name` is exactly one of the six prop names.
  static bool IsProp(const std::string& name);
};

}  // namespace game
