// The player controller: reads the player's input once per frame, picks the
// cat's locomotion clip, starts the two jumps and drives the motor. The
// screens that end play freeze the cat by disabling this component; the
// pause stops time instead and leaves it running.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "game/core/game_wide.h"

namespace eng {
class ClipPlayer;
}

namespace game {

class TP_Controller : public eng::Component, public TP_ControllerGameWide {
 public:
  // ---- designer fields: clips played by name on the cat's animation player ----
  std::string run;        // while moving, at speed 1.3
  std::string idle;       // while standing
  std::string jump;       // both jumps, at speed 2 or 1
  float deadZone = 0.3f;  // set to 0.3 at every input read

  void OnCreate() override;
  void OnFrame() override;

 private:
  void GetLocomotionInput();
  void HandleActionInput();
  void Jump1();
  void Jump2();
  // Cross-fades to `clip` after setting its playback speed (when given).
  void FadeTo(const std::string& clip, float speed = 0);
  bool IsGrounded() const;

  eng::Ref<eng::ClipPlayer> PlayerAnimation;
};

}  // namespace game
