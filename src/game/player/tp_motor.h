// The cat's motor: turns the direction the player asks for into the cat's
// facing and movement. The player controller writes the dead-zoned input
// into MoveVector, may start a jump, and calls UpdateMotor() once per frame;
// the motor has no per-frame step of its own.
#pragma once

#include <optional>

#include "engine/component.h"
#include "engine/math.h"
#include "game/core/game_wide.h"

namespace game {

class TP_Motor : public eng::Component, public TP_MotorGameWide {
 public:
  // ---- designer fields ----
  float speed = 0;                             // base speed, units per second
  float Gravity = 10;                          // units per second squared
  float TerminalVelocity = 20;                 // fall speed at which gravity stops adding
  float SlideThreshold = 0.6f;                 // ground normal y below which the ground is too steep
  float MaxControllableSlideMagnitude = 0.4f;  // shorter slides add to the movement, longer replace it

  // Target facing; none until the first frame with movement input.
  std::optional<eng::Quat> Rotation;
  // Vertical speed carried from one frame to the next (units per second).
  float VerticalVelocity = 0;
  // This frame's movement: the dead-zoned input on entry, a camera-relative
  // direction after turning, a velocity after the motion step.
  eng::Vec3 MoveVector{0, 0, 0};

  void OnCreate() override;

  // ---- operations ----
  // One motor update: turning, then motion.
  void UpdateMotor();
  // Snaps the input to one of eight camera-relative directions, blends the
  // facing toward it and limits the move vector's length.
  void RotateTowardsMoveDirection();
  // Slide, height-dependent speed, gravity, then the capsule's move.
  void ProcessMotion();
  void ApplySlide();
  // The speed for the cat's height; logs "moveSpeed" with it.
  float MoveSpeed();
  void ApplyGravity();
  // Sets the vertical speed when grounded; does nothing in the air.
  void Jump(float jump_speed);

 private:
  bool IsGrounded() const;

  eng::Vec3 slideDirection{0, 0, 0};
};

}  // namespace game
