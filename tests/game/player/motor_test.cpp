// The motor's steps called one at a time on a real cat: the eight
// camera-relative directions, the facing blend, the length limit with the
// height in it, the height-dependent speed, gravity and the two clamps, the
// slide and the jump.
#include <cmath>
#include <limits>

#include "cat_world.h"

namespace {

using namespace player_test;
using eng::Vec3;

// ---------------------------------------------------------------------------
// Turning

// A level camera turned 30 degrees, so that forward and right are not the
// world axes.
constexpr float kCameraYaw = 30;

class TurningTest : public CatWorld {
 protected:
  void SetUp() override {
    camera = AddMainCamera({0, 2, -10}, eng::Euler(0, kCameraYaw, 0));
    MakeCat();
    F = camera->transform().forward();
    R = camera->transform().right();
  }
  // The controller's part: the dead-zoned axes into the move vector, the raw
  // axes on the input layer.
  void Input(float vertical, float horizontal) {
    world.input.SetAxis("Vertical", vertical);
    world.input.SetAxis("Horizontal", horizontal);
    motor->MoveVector = Vec3(horizontal, 0, vertical);
  }
  eng::SceneObject* camera = nullptr;
  Vec3 F, R;
};

struct DirectionCase {
  const char* name;
  float vertical, horizontal;
  float offset;            // facing, degrees from the camera's yaw
  float along_F, along_R;  // the movement is F * along_F + R * along_R
};
class EightDirectionsTest : public TurningTest, public testing::WithParamInterface<DirectionCase> {};

TEST_P(EightDirectionsTest, FacingAndMovementFollowTheCamera) {
  const DirectionCase& c = GetParam();
  Input(c.vertical, c.horizontal);
  motor->RotateTowardsMoveDirection();

  ASSERT_TRUE(motor->Rotation.has_value());
  EXPECT_LT(eng::Angle(*motor->Rotation, eng::Euler(0, kCameraYaw + c.offset, 0)), 1e-3f);
  const Vec3 expected = F * c.along_F + R * c.along_R;  // the cat stands at height 0
  EXPECT_TRUE(Near(motor->MoveVector, expected));
  // The facing points the way the cat moves.
  const Vec3 facing = *motor->Rotation * eng::kForward;
  EXPECT_TRUE(Near(facing, eng::Normalized(expected), 1e-3f));
}

INSTANTIATE_TEST_SUITE_P(Directions, EightDirectionsTest,
                         testing::Values(DirectionCase{"Forward", 0.8f, 0, 0, 0.8f, 0},
                                         // diagonals take their length from the vertical axis alone
                                         DirectionCase{"ForwardRight", 0.5f, 1, 45, 0.5f, 0.5f},
                                         DirectionCase{"Right", 0, 0.6f, 90, 0, 0.6f},
                                         DirectionCase{"BackRight", -0.5f, 0.9f, 135, -0.5f, 0.5f},
                                         DirectionCase{"Back", -0.7f, 0, 180, -0.7f, 0},
                                         DirectionCase{"BackLeft", -0.5f, -0.9f, 225, -0.5f, -0.5f},
                                         DirectionCase{"Left", 0, -0.6f, 270, 0, -0.6f},
                                         DirectionCase{"ForwardLeft", 0.5f, -0.9f, 315, 0.5f, -0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurningTest, ThePitchedCameraShortensTheForwardMovement) {
  camera->transform().SetRotation(eng::Euler(45, kCameraYaw, 0));
  Input(1, 0);
  motor->RotateTowardsMoveDirection();
  // Forward tilts down; only its horizontal part is left once the height replaces y.
  const Vec3 f = camera->transform().forward();
  EXPECT_TRUE(Near(motor->MoveVector, Vec3(f.x, 0, f.z)));
  EXPECT_NEAR(eng::Length(motor->MoveVector), std::sqrt(0.5f), 1e-4f);
}

TEST_F(TurningTest, TheFacingBlendsATenthOfTheWayPerCallAndGoesOnWithoutInput) {
  const eng::Quat start = cat->transform().rotation();
  Input(0, 1);
  motor->RotateTowardsMoveDirection();
  const eng::Quat target = eng::Euler(0, kCameraYaw + 90, 0);
  const eng::Quat once = eng::Nlerp(start, target, 0.1f);
  EXPECT_LT(eng::Angle(cat->transform().rotation(), once), 1e-3f);

  // The stick is let go: the target stays and the cat keeps turning.
  Input(0, 0);
  motor->RotateTowardsMoveDirection();
  ASSERT_TRUE(motor->Rotation.has_value());
  EXPECT_LT(eng::Angle(*motor->Rotation, target), 1e-3f);
  EXPECT_LT(eng::Angle(cat->transform().rotation(), eng::Nlerp(once, target, 0.1f)), 1e-3f);
  EXPECT_TRUE(Near(motor->MoveVector, Vec3(0, 0, 0))) << "no input, no horizontal movement";
}

TEST_F(TurningTest, BeforeAnyInputTheFacingIsLeftAlone) {
  const eng::Quat start = eng::Euler(0, 77, 0);
  cat->transform().SetRotation(start);
  Input(0, 0);
  motor->RotateTowardsMoveDirection();
  EXPECT_FALSE(motor->Rotation.has_value());
  EXPECT_LT(eng::Angle(cat->transform().rotation(), start), 1e-4f);
}

struct HeightLengthCase {
  float height;
  float horizontal_length;  // of a unit forward input after the limit
};
class LengthLimitTest : public TurningTest, public testing::WithParamInterface<HeightLengthCase> {};

TEST_P(LengthLimitTest, TheHeightTakesPartInTheLengthLimit) {
  cat->transform().SetPosition({0, GetParam().height, 0});
  Input(1, 0);
  motor->RotateTowardsMoveDirection();
  const Vec3 m = motor->MoveVector;
  EXPECT_NEAR(std::sqrt(m.x * m.x + m.z * m.z), GetParam().horizontal_length, 1e-4f);
  EXPECT_LE(eng::Length(m), 1.0f + 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Heights, LengthLimitTest,
                         testing::Values(HeightLengthCase{0, 1}, HeightLengthCase{0.5f, 1 / std::sqrt(1.25f)},
                                         HeightLengthCase{2, 1 / std::sqrt(5.0f)}));

// ---------------------------------------------------------------------------
// Speed by height

struct SpeedCase {
  float height;
  float speed;
  float k;
  const char* line;
};
class MoveSpeedTest : public CatWorld, public testing::WithParamInterface<SpeedCase> {};

TEST_P(MoveSpeedTest, BelowHeightOneTheCatIsSlower) {
  const SpeedCase& c = GetParam();
  MakeCat({0, c.height, 0});
  motor->speed = c.speed;
  EXPECT_FLOAT_EQ(motor->MoveSpeed(), c.k);
  EXPECT_EQ(LogCount(c.line), 1u) << c.line;
}

INSTANTIATE_TEST_SUITE_P(Heights, MoveSpeedTest,
                         testing::Values(SpeedCase{0, 2, 3, "moveSpeed3"}, SpeedCase{0.999f, 2, 3, "moveSpeed3"},
                                         SpeedCase{1, 2, 8, "moveSpeed8"}, SpeedCase{1.5f, 1, 4, "moveSpeed4"},
                                         SpeedCase{0.5f, 1, 1.5f, "moveSpeed1.5"},
                                         SpeedCase{-3, 1, 1.5f, "moveSpeed1.5"}, SpeedCase{0, 0, 0, "moveSpeed0"}));

// ---------------------------------------------------------------------------
// Gravity

struct GravityCase {
  const char* name;
  bool grounded;
  float start_y;
  float dt;
  float expected_y;
};
class GravityTest : public CatWorld, public testing::WithParamInterface<GravityCase> {};

TEST_P(GravityTest, FallsToTerminalVelocityAndPressesDownAtOneWhenGrounded) {
  const GravityCase& c = GetParam();
  if (c.grounded) AddGround();
  MakeCat();
  if (c.grounded) Settle();
  ASSERT_EQ(Grounded(), c.grounded);
  world.clock.frameTime = c.dt;
  motor->MoveVector.y = c.start_y;
  motor->ApplyGravity();
  EXPECT_FLOAT_EQ(motor->MoveVector.y, c.expected_y);
}

INSTANTIATE_TEST_SUITE_P(Cases, GravityTest,
                         testing::Values(GravityCase{"AirFromRest", false, 0, 0.1f, -1},
                                         GravityCase{"AirAtTerminalGetsNoMore", false, -20, 0.1f, -20},
                                         GravityCase{"AirPastTerminalGetsNoMore", false, -20.5f, 0.1f, -20.5f},
                                         GravityCase{"OneStepMayPassTerminal", false, -19.5f, 0.1f, -20.5f},
                                         GravityCase{"AirNoTimeNoGravity", false, -3, 0, -3},
                                         GravityCase{"GroundedSmallStaysAsIs", true, 0, 0.05f, -0.5f},
                                         GravityCase{"GroundedClampedToMinusOne", true, -3, 0.1f, -1},
                                         GravityCase{"GroundedAtTerminalClamped", true, -20, 0.1f, -1},
                                         GravityCase{"GroundedUpwardKept", true, 3.5f, 0.1f, 2.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Jump

class JumpTest : public CatWorld, public testing::WithParamInterface<bool> {};

TEST_P(JumpTest, OnlyAGroundedCatJumps) {
  const bool grounded = GetParam();
  if (grounded) AddGround();
  MakeCat();
  if (grounded) Settle();
  ASSERT_EQ(Grounded(), grounded);
  motor->VerticalVelocity = -0.4f;
  motor->Jump(5);
  EXPECT_FLOAT_EQ(motor->VerticalVelocity, grounded ? 5 : -0.4f);
}

INSTANTIATE_TEST_SUITE_P(Grounded, JumpTest, testing::Bool());

// ---------------------------------------------------------------------------
// Slide

class SlideTest : public CatWorld {
 protected:
  // The cat stands on a 30 degree ramp (the ground there is not steep by default).
  void StandOnRamp() {
    AddRamp({0, 0, 0}, 30);
    MakeCat({0, std::tan(30 * 3.14159265f / 180) * 5 + 0.3f, 5});
    for (int i = 0; i < 20 && !Grounded(); ++i) Settle();
    ASSERT_TRUE(Grounded());
    eng::RayHit hit;
    ASSERT_TRUE(physics.CastRay(cat->transform().position() + Vec3(0, 1, 0), Vec3(0, -1, 0), hit));
    normal = hit.normal;
    ASSERT_NEAR(normal.y, std::cos(30 * 3.14159265f / 180), 1e-3f);
  }
  Vec3 normal;
};

struct SlideCase {
  const char* name;
  float threshold_nudge;  // added to the ground's normal y to make the threshold
  float max_controllable;
  enum { None, Replace, Add } expect;
};
class SlideRuleTest : public SlideTest, public testing::WithParamInterface<SlideCase> {};

TEST_P(SlideRuleTest, SteepGroundSlidesTheCat) {
  const SlideCase& c = GetParam();
  StandOnRamp();
  motor->SlideThreshold = normal.y + c.threshold_nudge;
  motor->MaxControllableSlideMagnitude = c.max_controllable;
  const Vec3 input(0.2f, 0.5f, 0.3f);
  motor->MoveVector = input;
  motor->ApplySlide();

  const Vec3 slide(normal.x, -normal.y, normal.z);
  switch (c.expect) {
    case SlideCase::None:
      EXPECT_TRUE(Near(motor->MoveVector, input));
      break;
    case SlideCase::Replace:
      EXPECT_TRUE(Near(motor->MoveVector, slide));
      break;
    case SlideCase::Add:
      EXPECT_TRUE(Near(motor->MoveVector, input + slide));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SlideRuleTest,
                         testing::Values(
                             // the test is strictly less: a normal y equal to the threshold does not slide
                             SlideCase{"ThresholdEqualToNormal", 0, 0.4f, SlideCase::None},
                             SlideCase{"ThresholdJustAboveNormal", 1e-4f, 0.4f, SlideCase::Replace},
                             SlideCase{"FlatterThanThreshold", -0.1f, 0.4f, SlideCase::None},
                             // a slide of length 1 is added when the designer allows longer slides
                             SlideCase{"MaxControllableAboveOne", 0.1f, 1.5f, SlideCase::Add}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlideTest, InTheAirNothingSlides) {
  AddRamp({0, 0, 0}, 60);
  MakeCat({0, 30, 5});
  ASSERT_FALSE(Grounded());
  motor->SlideThreshold = 2;  // everything would be too steep
  motor->MoveVector = Vec3(0.2f, 0.5f, 0.3f);
  motor->ApplySlide();
  EXPECT_TRUE(Near(motor->MoveVector, Vec3(0.2f, 0.5f, 0.3f)));
}

}  // namespace
