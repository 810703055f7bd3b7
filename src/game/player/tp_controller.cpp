// The player controller. Input comes from the touch-control layer by name:
// axes "Vertical" and "Horizontal", buttons "Jump" and "Fire1" (held). The
// animation choice tests the raw vertical axis, not the dead-zoned value, so
// sideways input with the vertical axis at exactly 0 plays `idle`.
#include "game/player/tp_controller.h"

#include "engine/animation.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/world.h"
#include "game/player/tp_motor.h"

namespace game {

namespace {

constexpr float kDeadZone = 0.3f;
constexpr float kRunSpeed = 1.3f;
constexpr float kJump1ClipSpeed = 2;
constexpr float kJump2ClipSpeed = 1;
constexpr float kJump1Speed = 3.5f;
constexpr float kJump2Speed = 7;

}  // namespace

static const bool kRegistered = eng::RegisterComponent<TP_Controller>("TP_Controller", [](auto& c) {
  c.Field("run", &TP_Controller::run);
  c.Field("idle", &TP_Controller::idle);
  c.Field("jump", &TP_Controller::jump);
  c.Field("deadZone", &TP_Controller::deadZone);
});

// ---------------------------------------------------------------------------
// Created

void TP_Controller::OnCreate() {
  CharacterController = sceneObject()->Get<eng::Walker>();
  Instance = this;
  PlayerAnimation = sceneObject()->Get<eng::ClipPlayer>();
}

// ---------------------------------------------------------------------------
// Every frame

void TP_Controller::OnFrame() {
  world().log.Line(std::string("IsGrounded") + (IsGrounded() ? "True" : "False"));
  if (!eng::FindMainCamera(world())) return;

  GetLocomotionInput();
  HandleActionInput();
  if (TP_Motor* motor = TP_Motor::Instance.Get()) motor->UpdateMotor();
}

// ---------------------------------------------------------------------------
// Steps

void TP_Controller::GetLocomotionInput() {
  deadZone = kDeadZone;
  TP_Motor* motor = TP_Motor::Instance.Get();
  const eng::Input& input = world().input;
  const float vertical = input.Axis("Vertical");
  const float horizontal = input.Axis("Horizontal");

  if (motor) {
    // What the last gravity step left becomes this frame's vertical speed.
    motor->VerticalVelocity = motor->MoveVector.y;
    motor->MoveVector = eng::Vec3(0, 0, 0);
    if (vertical > deadZone || vertical < -deadZone) motor->MoveVector.z += vertical;
    if (horizontal > deadZone || horizontal < -deadZone) motor->MoveVector.x += horizontal;
  }

  // In the air the clip is left alone.
  if (IsGrounded()) {
    if (vertical == 0)
      FadeTo(idle);
    else
      FadeTo(run, kRunSpeed);
  }
}

void TP_Controller::HandleActionInput() {
  const eng::Input& input = world().input;
  if (input.ButtonHeld("Jump")) {
    FadeTo(jump, kJump1ClipSpeed);
    Jump1();
  }
  // Both held: both jumps run and the second wins.
  if (input.ButtonHeld("Fire1")) {
    FadeTo(jump, kJump2ClipSpeed);
    Jump2();
  }
}

void TP_Controller::Jump1() {
  if (TP_Motor* motor = TP_Motor::Instance.Get()) motor->Jump(kJump1Speed);
}

void TP_Controller::Jump2() {
  if (TP_Motor* motor = TP_Motor::Instance.Get()) motor->Jump(kJump2Speed);
}

void TP_Controller::FadeTo(const std::string& clip, float speed) {
  eng::ClipPlayer* animation = PlayerAnimation.Get();
  if (!animation) return;
  if (speed > 0)
    if (eng::ClipTrack* state = animation->Track(clip)) state->speed = speed;
  animation->BlendTo(clip);
}

bool TP_Controller::IsGrounded() const {
  eng::Walker* cc = CharacterController.Get();
  return cc && cc->onGround();
}

}  // namespace game
