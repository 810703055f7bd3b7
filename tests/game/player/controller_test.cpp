// The player controller driving the motor frame by frame on real physics:
// the per-frame log line, the dead zone, the clip choice, both jumps, the
// missing camera, the pause and the disabled controller; and the cat on the
// move: walking relative to the camera, jumping, landing, sliding.
#include <algorithm>
#include <cmath>

#include "cat_world.h"
#include "engine/animation.h"

namespace {

using namespace player_test;
using eng::Vec3;

// A clip that swings the body a little, long enough to loop.
std::shared_ptr<eng::Clip> MakeClip(const std::string& name) {
  // The curve turns to 10 degrees at half a second and back to 0 at one second. First and last key
  // are equal, so the loop has no jump. Its path must match the "Body" child that AddCatParts
  // creates.
  auto clip = std::make_shared<eng::Clip>();
  clip->name = name;
  clip->wrapMode = eng::ClipWrap::Loop;
  eng::ClipCurve curve;
  curve.path = "Body";
  curve.rotation = {{0, {0, 0, 0}}, {0.5f, {10, 0, 0}}, {1, {0, 0, 0}}};
  clip->curves.push_back(curve);
  // Called after the curve is added, because the length is taken from the keys.
  clip->ComputeLength();
  return clip;
}

// MakeCat and MakeCatOnFloor hide the base versions and are not virtual. The base MakeCatOnFloor
// would call the base MakeCat and leave the clip names unset, which is why it is repeated here.
class ControllerTest : public CatWorld {
 protected:
  // Runs inside the base MakeCat's batch, so the clip player is already on the cat when the
  // controller is created.
  void AddCatParts(eng::SceneObject* c) override {
    world.CreateObject("Body", c);
    animation = c->Attach<eng::ClipPlayer>();
    for (const char* name : {"run", "idle", "jump"}) animation->AddClip(MakeClip(name), name);
  }
  void MakeCat(Vec3 feet = {0, 0, 0}) {
    CatWorld::MakeCat(feet);
    // The names must match those given to AddClip, and they are set before the first frame picks a
    // clip.
    controller->run = "run";
    controller->idle = "idle";
    controller->jump = "jump";
  }
  void MakeCatOnFloor(Vec3 feet = {0, 0, 0}) {
    AddGround();
    AddMainCamera();
    MakeCat(feet);
    Frames(5);
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_TRUE(Grounded());
  }
  void Axes(float vertical, float horizontal) {
    world.input.SetAxis("Vertical", vertical);
    world.input.SetAxis("Horizontal", horizontal);
  }
  // The only clip left playing once the fades are over.
  std::string PlayingClip() const {
    // During a fade several clips are enabled and their names are joined, as in "run+idle". With
    // none enabled the result is empty.
    std::string playing;
    for (eng::ClipTrack* s : animation->States())
      if (s->enabled) playing += (playing.empty() ? "" : "+") + s->name;
    return playing;
  }
  float ClipSpeed(const std::string& name) { return animation->Track(name)->speed; }

  eng::ClipPlayer* animation = nullptr;
};

// ---------------------------------------------------------------------------
// Every frame

TEST_F(ControllerTest, LogsTheGroundedFlagEveryFrame) {
  MakeCatOnFloor();
  // Drops the lines from the five settling frames, so the counts below belong to the ten frames
  // that follow.
  world.log.ClearCaptured();
  Frames(10);
  EXPECT_EQ(LogCount("IsGroundedTrue"), 10u);
  EXPECT_EQ(LogCount("IsGroundedFalse"), 0u);
  EXPECT_EQ(LogCount("moveSpeed0"), 10u) << "the motor runs once per frame";
}

TEST_F(ControllerTest, WithoutAMainCameraOnlyTheLogLineIsWritten) {
  AddGround();
  MakeCat({0, 2, 0});  // in the air: a motor update would make it fall
  // Speed, both axes and the jump button are all set, so a motor or clip step that ran without a
  // camera would show up in one of the checks below.
  motor->speed = 2;
  Axes(1, 1);
  world.input.SetButton("Jump", true);
  Frames(10);
  EXPECT_EQ(LogCount("IsGroundedFalse"), 10u);
  EXPECT_EQ(world.log.captured().size(), 10u) << "nothing but the grounded lines";
  EXPECT_TRUE(Near(cat->transform().position(), Vec3(0, 2, 0)));
  // The motor gets a rotation only once a direction has been accepted.
  EXPECT_FALSE(motor->Rotation.has_value());
  EXPECT_EQ(PlayingClip(), "");
}

TEST_F(ControllerTest, ADisabledControllerFreezesTheCat) {
  AddGround();
  AddMainCamera();
  MakeCat({0, 2, 0});
  // Three frames of falling give the cat a vertical speed, so the test can see it being kept while
  // the controller is off.
  Frames(3);
  const Vec3 where = cat->transform().position();
  const float vertical_speed = motor->VerticalVelocity;
  controller->SetEnabled(false);
  world.log.ClearCaptured();
  Axes(1, 0);
  Frames(10);
  EXPECT_TRUE(Near(cat->transform().position(), where)) << "no gravity, no movement";
  EXPECT_EQ(motor->VerticalVelocity, vertical_speed);
  EXPECT_EQ(LogCount("IsGroundedFalse"), 0u);

  controller->SetEnabled(true);
  Frames(10);
  EXPECT_LT(cat->transform().position().y, where.y) << "falls on from where it stopped";
}

// ---------------------------------------------------------------------------
// Dead zone

struct DeadZoneCase {
  const char* axis;
  float value;
  bool moves;
};
class DeadZoneTest : public ControllerTest, public testing::WithParamInterface<DeadZoneCase> {};

// The limit is 0.3 on either side and belongs to the dead zone itself: exactly 0.3 or -0.3 is
// ignored, and 0.31 moves the cat.
TEST_P(DeadZoneTest, AxesAtThreePointThreeOrBelowAreIgnored) {
  const DeadZoneCase& c = GetParam();
  MakeCatOnFloor();
  motor->speed = 2;
  const Vec3 start = cat->transform().position();
  world.input.SetAxis(c.axis, c.value);
  Frames(20);
  EXPECT_EQ(motor->Rotation.has_value(), c.moves);
  const Vec3 moved = cat->transform().position() - start;
  // Height is left out, so a slight settling on the floor does not count as movement.
  const float horizontal = std::sqrt(moved.x * moved.x + moved.z * moved.z);
  if (c.moves)
    EXPECT_GT(horizontal, 0.1f);
  else
    EXPECT_LT(horizontal, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Values, DeadZoneTest,
                         testing::Values(DeadZoneCase{"Vertical", 0.3f, false}, DeadZoneCase{"Vertical", -0.3f, false},
                                         DeadZoneCase{"Vertical", 0.29f, false}, DeadZoneCase{"Vertical", 0.31f, true},
                                         DeadZoneCase{"Vertical", -0.31f, true},
                                         DeadZoneCase{"Horizontal", 0.3f, false},
                                         DeadZoneCase{"Horizontal", -0.3f, false},
                                         DeadZoneCase{"Horizontal", 0.31f, true},
                                         DeadZoneCase{"Horizontal", -0.31f, true}));

// ---------------------------------------------------------------------------
// Clip choice

struct ClipCase {
  // The two flags give the expected movement apart from the clip, because clip and movement can
  // disagree.
  const char* name;
  float vertical, horizontal;
  const char* clip;
  bool moves_forward, moves_sideways;
};
class ClipChoiceTest : public ControllerTest, public testing::WithParamInterface<ClipCase> {};

// The clip follows the vertical axis before the dead zone is applied, while movement follows it
// afterwards. At 0.2 the cat runs on the spot, and with only the horizontal axis set it glides
// sideways in "idle".
TEST_P(ClipChoiceTest, TheRawVerticalAxisPicksTheClip) {
  const ClipCase& c = GetParam();
  MakeCatOnFloor();
  motor->speed = 2;
  const Vec3 start = cat->transform().position();
  Axes(c.vertical, c.horizontal);
  // One and a half seconds, enough for the fades to finish before the weights are read.
  Frames(90);
  // The chosen clip has faded in; the others have (nearly) faded out.
  for (eng::ClipTrack* s : animation->States()) {
    if (s->name == c.clip)
      EXPECT_TRUE(s->enabled && s->weight > 0.99f) << s->name << " " << s->weight;
    else
      EXPECT_LT(s->weight, 0.01f) << s->name;
  }
  if (std::string(c.clip) == "run") {
    EXPECT_FLOAT_EQ(ClipSpeed("run"), 1.3f);
  }
  const Vec3 moved = cat->transform().position() - start;
  // The default camera looks along +z, so the vertical axis shows up in z and the horizontal one
  // in x. Walking back counts as well, because only the size is compared.
  EXPECT_EQ(std::fabs(moved.z) > 0.1f, c.moves_forward) << moved.z;
  EXPECT_EQ(std::fabs(moved.x) > 0.1f, c.moves_sideways) << moved.x;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipChoiceTest,
                         testing::Values(ClipCase{"Standing", 0, 0, "idle", false, false},
                                         // sideways with the vertical axis at exactly 0: idle while moving
                                         ClipCase{"SidewaysOnly", 0, 1, "idle", false, true},
                                         // inside the dead zone but not 0: run without moving forward
                                         ClipCase{"VerticalInsideDeadZone", 0.2f, 0, "run", false, false},
                                         ClipCase{"Forward", 1, 0, "run", true, false},
                                         ClipCase{"Back", -1, 0, "run", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, InTheAirTheLocomotionClipIsLeftAlone) {
  AddMainCamera();
  // No ground and a height of 50, so the cat is still falling after the 20 frames.
  MakeCat({0, 50, 0});
  // Started by hand as a marker: on the ground the vertical axis at 1 would replace it with "run".
  animation->Play("idle");
  Axes(1, 0);
  Frames(20);
  ASSERT_FALSE(Grounded());
  EXPECT_EQ(PlayingClip(), "idle");
}

// ---------------------------------------------------------------------------
// Jumps

struct JumpCase {
  const char* name;
  bool jump, fire1;
  float vertical_speed;
  float clip_speed;
};
class JumpButtonsTest : public ControllerTest, public testing::WithParamInterface<JumpCase> {};

TEST_P(JumpButtonsTest, EachButtonStartsItsJumpAndTheSecondWins) {
  const JumpCase& c = GetParam();
  // The cat must be grounded, since the buttons give no speed in the air.
  MakeCatOnFloor();
  world.input.SetButton("Jump", c.jump);
  world.input.SetButton("Fire1", c.fire1);
  // One frame only. Gravity's result goes to MoveVector.y and reaches VerticalVelocity a frame
  // later, so the jump speed can still be read exactly.
  Frames(1);
  EXPECT_FLOAT_EQ(motor->VerticalVelocity, c.vertical_speed);
  EXPECT_TRUE(animation->IsPlaying("jump"));
  EXPECT_FLOAT_EQ(ClipSpeed("jump"), c.clip_speed);
}

// "Jump" is handled first and "Fire1" after it. With both held, 3.5 and clip speed 2 are
// overwritten by 7 and 1; they are not added.
INSTANTIATE_TEST_SUITE_P(Buttons, JumpButtonsTest,
                         testing::Values(JumpCase{"Jump", true, false, 3.5f, 2}, JumpCase{"Fire1", false, true, 7, 1},
                                         JumpCase{"Both", true, true, 7, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AirCase {
  const char* button;
  float clip_speed;
};
class AirJumpTest : public ControllerTest, public testing::WithParamInterface<AirCase> {};

// The two halves of a jump are separate: the clip and its speed follow the button anywhere, while
// the vertical speed needs the ground.
TEST_P(AirJumpTest, AJumpButtonHeldInTheAirFadesToTheClipEveryFrameButDoesNotJump) {
  AddMainCamera();
  MakeCat({0, 50, 0});
  Frames(10);
  ASSERT_FALSE(Grounded());
  world.input.SetButton(GetParam().button, true);
  for (int i = 0; i < 5; ++i) {
    // Must be read before the frame, which replaces it with the next gravity step.
    const float carried = motor->MoveVector.y;  // what the last gravity step left
    Frames(1);
    EXPECT_FLOAT_EQ(motor->VerticalVelocity, carried) << "the vertical speed carries over; no jump in the air";
    EXPECT_TRUE(animation->IsPlaying("jump"));
    EXPECT_FLOAT_EQ(ClipSpeed("jump"), GetParam().clip_speed);
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, AirJumpTest, testing::Values(AirCase{"Jump", 2}, AirCase{"Fire1", 1}),
                         [](const auto& info) { return std::string(info.param.button); });

TEST_F(ControllerTest, AJumpReplacesTheVerticalSpeedAndTheCatLandsAgain) {
  MakeCatOnFloor();
  Frames(10);  // gravity builds up to the clamp
  ASSERT_FLOAT_EQ(motor->MoveVector.y, -1) << "a landed cat presses down at 1 unit per second";
  world.input.SetButton("Fire1", true);
  Frames(1);
  // Released at once, or the cat would jump again as soon as it landed.
  world.input.SetButton("Fire1", false);
  EXPECT_FLOAT_EQ(motor->VerticalVelocity, 7) << "not 7 - 1";
  float peak = 0;
  bool landed = false;
  // The flight takes about 2 x 7 / 10 = 1.4 s, or 84 frames; 180 is only a bound that ends the
  // loop if the cat never lands.
  for (int i = 0; i < 180 && !landed; ++i) {
    Frames(1);
    peak = std::max(peak, cat->transform().position().y);
    // The first frames are skipped, so that a grounded flag still set from the take-off is not
    // taken for the landing.
    landed = i > 5 && Grounded();
  }
  // v^2 / 2g = 49 / 20 above the floor.
  EXPECT_NEAR(peak, 2.45f, 0.25f);
  EXPECT_TRUE(landed);
  // Gives the motor time to return from the falling speed to the steady downward press.
  Frames(2);
  EXPECT_FLOAT_EQ(motor->MoveVector.y, -1);
}

// ---------------------------------------------------------------------------
// On the move

TEST_F(ControllerTest, TheCatWalksRelativeToTheCamera) {
  AddGround();
  // Turned 90 degrees from the default, so that walking along the world's +z instead of the
  // camera's forward would fail.
  AddMainCamera({0, 5, -10}, eng::Euler(0, 90, 0));  // looking along +x
  MakeCat();
  Frames(5);
  motor->speed = 2;
  Axes(1, 0);
  Frames(60);
  const Vec3 p = cat->transform().position();
  // speed 2 x 1.5 below height 1: 3 units per second along the camera's forward
  EXPECT_NEAR(p.x, 3, 0.3f);
  EXPECT_NEAR(p.z, 0, 0.05f);
  EXPECT_LT(eng::Angle(cat->transform().rotation(), eng::Euler(0, 90, 0)), 1) << "faces the way it walks";
}

TEST_F(ControllerTest, WhilePausedAHeldDirectionStillTurnsTheCat) {
  AddGround();
  AddMainCamera({0, 5, -10}, eng::Euler(0, 90, 0));
  MakeCat();
  Frames(5);
  motor->speed = 2;
  const Vec3 where = cat->transform().position();
  // Stops the game's time while frames still run, so anything scaled by time stands still. The
  // turn is not stopped by this.
  world.clock.rate = 0;
  Axes(1, 0);
  Frames(30);
  EXPECT_TRUE(Near(cat->transform().position(), where));
  EXPECT_LT(eng::Angle(cat->transform().rotation(), eng::Euler(0, 90, 0)), 5);
}

TEST_F(ControllerTest, TheCatSlidesDownASteepSlope) {
  // Needed although nothing is looked at, because without a main camera the motor does not run.
  AddMainCamera();
  AddRamp({0, 0, 0}, 60, 20, 10);
  // The surface at z = 5 is tan(60) x 5 = 8.66 high. On this slope a capsule of radius 0.3 needs
  // its feet 0.3 / cos(60) - 0.3 = 0.3 above the surface, so 0.4 starts the cat just clear of it.
  MakeCat({0, std::tan(60 * 3.14159265f / 180) * 5 + 0.4f, 5});
  motor->speed = 1;
  const Vec3 start = cat->transform().position();
  // No axis is set, so the whole movement comes from sliding and gravity.
  Frames(60);
  const Vec3 p = cat->transform().position();
  // The ramp rises along +z, so sliding down makes z smaller. Checking y as well rules out a cat
  // that is only pushed away from the slope.
  EXPECT_LT(p.z, start.z - 0.5f) << "down the slope, along the normal's horizontal part";
  EXPECT_LT(p.y, start.y - 0.5f);
}

}  // namespace
