// The cat's motor. Assumes the controller has published the cat's capsule
// controller (TP_Controller::CharacterController) and that the scene has a
// main camera whenever the controller calls UpdateMotor (it skips the frame
// otherwise). The facing blend runs once per call, not scaled by the frame
// time, so a paused game (time scale 0) still turns the cat; everything that
// moves is scaled by the frame time.
#include "game/player/tp_motor.h"

#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "game/player/tp_controller.h"

namespace game {

namespace {

constexpr float kFacingBlend = 0.1f;  // per frame
constexpr float kSlideRayRaise = 1;   // the slide ray starts this far above the cat

}  // namespace

static const bool kRegistered = eng::RegisterComponent<TP_Motor>("TP_Motor", [](auto& c) {
  c.Field("speed", &TP_Motor::speed);
  c.Field("Gravity", &TP_Motor::Gravity);
  c.Field("TerminalVelocity", &TP_Motor::TerminalVelocity);
  c.Field("SlideThreshold", &TP_Motor::SlideThreshold);
  c.Field("MaxControllableSlideMagnitude", &TP_Motor::MaxControllableSlideMagnitude);
  c.Field("VerticalVelocity", &TP_Motor::VerticalVelocity);
  c.Field("MoveVector", &TP_Motor::MoveVector);
  c.Op("UpdateMotor", &TP_Motor::UpdateMotor);
  c.Op("RotateTowardsMoveDirection", &TP_Motor::RotateTowardsMoveDirection);
  c.Op("ProcessMotion", &TP_Motor::ProcessMotion);
  c.Op("ApplySlide", &TP_Motor::ApplySlide);
  c.Op("ApplyGravity", &TP_Motor::ApplyGravity);
  c.Op("Jump", &TP_Motor::Jump);
});

// ---------------------------------------------------------------------------
// Created

void TP_Motor::OnCreate() { Instance = this; }

// ---------------------------------------------------------------------------
// Operations

void TP_Motor::UpdateMotor() {
  RotateTowardsMoveDirection();
  ProcessMotion();
}

void TP_Motor::RotateTowardsMoveDirection() {
  const float x = MoveVector.x;
  const float z = MoveVector.z;
  eng::Camera* main_camera = eng::FindMainCamera(world());
  eng::Transform* camera = main_camera ? &main_camera->transform() : nullptr;
  if ((x != 0 || z != 0) && camera) {
    const float Y = camera->angles().y;
    const eng::Vec3 F = camera->forward();
    const eng::Vec3 R = camera->right();
    const float V = world().input.AxisUnsmoothed("Vertical");
    const float H = world().input.AxisUnsmoothed("Horizontal");

    // Eight directions by the signs of the input; the diagonals and the
    // straight directions take their length from the vertical axis, the
    // sideways ones from the horizontal axis.
    float offset = 0;
    if (z > 0 && x == 0) {
      offset = 0;
      MoveVector = F * V;
    } else if (z > 0 && x > 0) {
      offset = 45;
      MoveVector = (F + R) * V;
    } else if (z == 0 && x > 0) {
      offset = 90;
      MoveVector = R * H;
    } else if (z < 0 && x > 0) {
      offset = 135;
      MoveVector = (R - F) * -V;
    } else if (z < 0 && x == 0) {
      offset = 180;
      MoveVector = F * V;
    } else if (z < 0 && x < 0) {
      offset = 225;
      MoveVector = (-F - R) * -V;
    } else if (z == 0 && x < 0) {
      offset = 270;
      MoveVector = R * H;
    } else {  // z > 0 && x < 0
      offset = 315;
      MoveVector = (F - R) * V;
    }
    Rotation = eng::Euler(0, Y + offset, 0);
  }

  // The facing keeps blending toward the last target after the stick is let go.
  if (Rotation) transform().SetRotation(eng::Nlerp(transform().rotation(), *Rotation, kFacingBlend));

  // The height takes part in the length limit; the motion step replaces it.
  MoveVector.y = transform().position().y;
  MoveVector = eng::ClampLength(MoveVector, 1.0f);
}

void TP_Motor::ProcessMotion() {
  ApplySlide();
  const float k = MoveSpeed();
  MoveVector = eng::Vec3(MoveVector.x * k, VerticalVelocity, MoveVector.z * k);
  ApplyGravity();
  if (eng::Walker* cc = TP_Controller::CharacterController.Get()) cc->Move(MoveVector * world().clock.frameTime);
}

void TP_Motor::ApplySlide() {
  if (!IsGrounded()) return;
  slideDirection = eng::Vec3(0, 0, 0);

  eng::RayHit hit;
  const eng::Vec3 origin = transform().position() + eng::kUp * kSlideRayRaise;
  if (eng::Physics::CastRay(world(), origin, -eng::kUp, eng::kInfinity, eng::kRayLayers, &hit) &&
      hit.normal.y < SlideThreshold)
    slideDirection = eng::Vec3(hit.normal.x, -hit.normal.y, hit.normal.z);

  if (eng::Length(slideDirection) < MaxControllableSlideMagnitude)
    MoveVector += slideDirection;
  else
    MoveVector = slideDirection;
}

float TP_Motor::MoveSpeed() {
  const float k = transform().position().y < 1 ? speed * 1.5f : speed * 4.0f;
  world().log.Line("moveSpeed" + eng::FloatText(k));
  return k;
}

void TP_Motor::ApplyGravity() {
  if (MoveVector.y > -TerminalVelocity) MoveVector.y -= Gravity * world().clock.frameTime;
  if (IsGrounded() && MoveVector.y < -1) MoveVector.y = -1;
}

void TP_Motor::Jump(float jump_speed) {
  if (IsGrounded()) VerticalVelocity = jump_speed;
}

bool TP_Motor::IsGrounded() const {
  eng::Walker* cc = TP_Controller::CharacterController.Get();
  return cc && cc->onGround();
}

}  // namespace game
