// The little cloud a caught rat leaves: it swells and fades over `seconds`
// of game time, then removes itself. Placed by RatDeath from its
// `catchPuff` template at the rat; it only shows, and nothing reads it.
#pragma once

#include "engine/component.h"

namespace game {

class CatchPuff : public eng::Component {
 public:
  // ---- designer fields ----
  float seconds = 0.45f;    // from the catch until it is gone
  float startSize = 0.35f;  // scale at the catch
  float endSize = 1.3f;     // scale when it has faded out
  float opacity = 0.85f;    // at the catch

  void OnFirstFrame() override;
  void OnFrame() override;

  float age() const { return age_; }

 private:
  void Show(float fraction);
  float age_ = 0;
};

}  // namespace game
