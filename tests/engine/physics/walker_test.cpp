// The cat's Walker on real Bullet geometry: ground, slopes,
// steps, walls, and what it reports about what it touched.

#include "physics_fixture.h"

namespace {

using eng::MoveFlags;
using eng::Vec3;
using physics_test::PhysicsFixture;
using physics_test::Recorder;
using physics_test::Walker;

// The same step goes to world.Frame and to the walker, so frame counts convert directly: 60 frames
// are one second, and a speed of 3 covers 0.05 per frame.
constexpr float kDt = 1.0f / 60;

// ---------------------------------------------------------------------------
// Flat ground

struct GroundCase {
  const char* name;
  float speed;   // along +x
  bool gravity;  // game code adds a falling speed each frame
};

class WalkerOnGround : public PhysicsFixture, public ::testing::WithParamInterface<GroundCase> {};

// The checks sit inside the loop, so a single frame off the ground or with a side touch fails the
// case, even if the walker has recovered by the end. ASSERT stops at the first such frame.
TEST_P(WalkerOnGround, StaysGroundedAtRestHeight) {
  const GroundCase& c = GetParam();
  Ground();
  // The centre starts at 1.05, slightly above its resting height, and must count as grounded after
  // the very first step, also in the cases where no falling speed is added.
  eng::Walker* cc = Cat(0, 0, 1.05f);
  Walker w{cc};
  for (int i = 0; i < 120; ++i) {
    world.Frame(kDt);
    w.Step({c.speed, 0, 0}, kDt, c.gravity);
    ASSERT_TRUE(cc->onGround()) << "frame " << i;
    ASSERT_FALSE(eng::Any(cc->moveFlags() & MoveFlags::Sides)) << "frame " << i;
  }
  Vec3 p = cc->transform().position();
  // The capsule (centre 1 above its bottom) rests about contactGap above the floor.
  EXPECT_NEAR(p.y, 1 + cc->contactGap, 0.01f);
  // At speed 4 this is 4 * 120 / 60 = 8 units with a tolerance of a millimetre, so friction or
  // snagging on the floor would show. The standing cases expect 0.
  EXPECT_NEAR(p.x, c.speed * 120 * kDt, 1e-3f);
  EXPECT_NEAR(p.z, 0, 1e-4f);
  EXPECT_NEAR(cc->velocity().x, c.speed, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkerOnGround,
                         ::testing::Values(GroundCase{"WalkingWithGravity", 4, true},
                                           GroundCase{"WalkingWithoutGravity", 4, false},
                                           GroundCase{"StandingWithGravity", 0, true},
                                           GroundCase{"StandingWithoutGravity", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, WalkerFallsUntilItLands) {
  Ground();
  eng::Walker* cc = Cat(0, 0, 3);
  Walker w{cc};
  // Stays -1 until the first grounded frame, which also ends the loop. If the walker does not land
  // within 120 frames, the -1 fails the ASSERT_GT below.
  int landed_at = -1;
  for (int i = 0; i < 120 && landed_at < 0; ++i) {
    world.Frame(kDt);
    w.Step({0, 0, 0}, kDt);
    if (cc->onGround()) landed_at = i;
  }
  // Two metres of fall take about 0.64 s.
  ASSERT_GT(landed_at, 30);
  // The centre starts at 3, so the feet are 2 up. A fall of 0.64 s is about 38 frames, and the
  // window of 31 to 44 leaves room for how the speed is summed per frame.
  EXPECT_LT(landed_at, 45);
  EXPECT_NEAR(cc->transform().position().y, 1 + cc->contactGap, 0.01f);
}

// ---------------------------------------------------------------------------
// Slopes: walkable up to maxSlope (45), walls beyond.

struct SlopeCase {
  const char* name;
  float degrees;
  bool mesh;
  // The expected outcome for both slope tests: true means the walker gets up the ramp and also
  // stays put on it without input, false means it is held at the foot and slides down when dropped
  // on it.
  bool climbs;
};

class WalkerOnSlope : public PhysicsFixture, public ::testing::WithParamInterface<SlopeCase> {};

// The walker is asked for 3 * 150 / 60 = 7.5 units along z, and the ramp begins at z = 2. A
// climbing case must get past 5.5, which leaves some room for progress lost on the slope.
TEST_P(WalkerOnSlope, ClimbsOnlySlopesWithinTheLimit) {
  const SlopeCase& c = GetParam();
  Ground();
  Ramp(c.degrees, 2, c.mesh);
  eng::Walker* cc = Cat(0, 0);
  Walker w{cc};
  for (int i = 0; i < 150; ++i) {
    world.Frame(kDt);
    w.Step({0, 0, 3}, kDt);
  }
  Vec3 p = cc->transform().position();
  if (c.climbs) {
    // On the slope, well above the ground, and standing on it.
    EXPECT_GT(p.z, 5.5f);
    // Height of the ramp under the walker's centre. At 20 degrees and z = 5.5 it is 3.5 * 0.364,
    // about 1.27.
    float surface = (p.z - 2) * std::tan(glm::radians(c.degrees));
    // On a slope the round bottom touches beside its lowest point, so the centre stands 1 - radius
    // + radius / cos(angle) above the surface, measured vertically, plus the gap. That is somewhat
    // more than 1, hence a band instead of one exact height.
    EXPECT_GT(p.y, surface + 0.9f);
    EXPECT_LT(p.y, surface + 1.6f);
    EXPECT_TRUE(cc->onGround());
  } else {
    // Held at the foot as by a wall, on the ground.
    EXPECT_LT(p.z, 2.0f);
    EXPECT_NEAR(p.y, 1 + cc->contactGap, 0.02f);
    EXPECT_TRUE(cc->onGround());
    EXPECT_TRUE(eng::Any(w.seen & MoveFlags::Sides));
  }
}

TEST_P(WalkerOnSlope, SlidesDownOnlySlopesBeyondTheLimit) {
  const SlopeCase& c = GetParam();
  Ground();
  Ramp(c.degrees, 2, c.mesh);
  // Dropped onto the slope's middle, no input.
  float z = 4;
  float surface = (z - 2) * std::tan(glm::radians(c.degrees));
  // Dividing by the cosine puts the centre 1.3 from the slope measured at right angles to it. No
  // point of the capsule is more than 1 from its centre, so it starts clear of the ramp at every
  // angle. At 60 degrees the surface is at 3.46 and the centre at 6.06.
  eng::Walker* cc = Cat(0, z, surface + 1.3f / std::cos(glm::radians(c.degrees)));
  Walker w{cc};
  for (int i = 0; i < 20; ++i) {  // settle
    world.Frame(kDt);
    w.Step({0, 0, 0}, kDt);
  }
  // The reference is taken after a third of a second, so the drop onto the ramp is not counted as
  // sliding.
  Vec3 settled = cc->transform().position();
  for (int i = 0; i < 90; ++i) {
    world.Frame(kDt);
    w.Step({0, 0, 0}, kDt);
  }
  Vec3 p = cc->transform().position();
  if (c.climbs) {  // walkable: stays put
    EXPECT_NEAR(p.z, settled.z, 0.02f);
    EXPECT_NEAR(p.y, settled.y, 0.02f);
  } else {  // steep: on its way down, though grounded (the game adds its own slide there)
    EXPECT_LT(p.z, settled.z - 0.2f);
    EXPECT_LT(p.y, settled.y - 0.5f);
    EXPECT_TRUE(cc->onGround()) << "anything under the capsule is ground, a steep slope too";
  }
}

// Angles on both sides of the 45 degree limit, with box and mesh ramps in each group, because a
// walker could treat the two kinds of shape differently.
INSTANTIATE_TEST_SUITE_P(Cases, WalkerOnSlope,
                         ::testing::Values(SlopeCase{"Box20", 20, false, true}, SlopeCase{"Mesh20", 20, true, true},
                                           SlopeCase{"Box40", 40, false, true}, SlopeCase{"Mesh60", 60, true, false},
                                           SlopeCase{"Box60", 60, false, false}, SlopeCase{"Mesh75", 75, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Steps

struct StepCase {
  const char* name;
  float height;
  bool climbs;
};

class WalkerAtStep : public PhysicsFixture, public ::testing::WithParamInterface<StepCase> {};

// The walk asks for 3 * 90 / 60 = 4.5 units. The step reaches from z = 2 to z = 6, so a walker
// that gets up is still on top at the end and its height can be checked there.
TEST_P(WalkerAtStep, ClimbsStepsUpToStepOffset) {
  const StepCase& c = GetParam();
  Ground();
  // The centre lies at half the height, so the box stands on the floor and its top is exactly at
  // c.height.
  Box("Step", {0, c.height / 2, 4}, {6, c.height, 4});  // front face at z = 2
  eng::Walker* cc = Cat(0, 0);
  Walker w{cc};
  for (int i = 0; i < 90; ++i) {
    world.Frame(kDt);
    w.Step({0, 0, 3}, kDt);
  }
  Vec3 p = cc->transform().position();
  if (c.climbs) {
    EXPECT_GT(p.z, 3.0f);
    EXPECT_NEAR(p.y, c.height + 1 + cc->contactGap, 0.03f);
  } else {
    // The capsule's front is one radius ahead of its centre, so this says the front has not passed
    // the step's face at z = 2, with 0.01 of tolerance.
    EXPECT_LT(p.z, 2.0f - cc->radius + 0.01f);
    EXPECT_NEAR(p.y, 1 + cc->contactGap, 0.02f);
  }
  EXPECT_TRUE(cc->onGround());
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkerAtStep,
                         ::testing::Values(StepCase{"Low", 0.2f, true}, StepCase{"AtTheLimit", 0.28f, true},
                                           StepCase{"TooHigh", 0.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, WalkerDoesNotStepUpWhileInTheAir) {
  Ground();
  Box("Ledge", {0, 1.6f, 4}, {6, 0.2f, 4});  // a shelf whose top is 1.7 up, front at z = 2
  eng::Walker* cc = Cat(0, 1.0f, 2.5f);      // in the air, its feet 0.2 below the top
  cc->Move(Vec3(0, 0, 0.5f));                // first move: in the air, only the shelf's edge is touched
  EXPECT_LT(cc->transform().position().z, 1.6f);
}

// ---------------------------------------------------------------------------
// Walls

TEST_F(PhysicsFixture, WalkerStopsAtAWallAndSlidesAlongIt) {
  Ground();
  Box("Wall", {0, 1.5f, 3}, {20, 3, 0.2f});  // face at z = 2.9
  eng::Walker* cc = Cat(0, 0);
  Walker w{cc};
  float speed = 3;
  for (int i = 0; i < 90; ++i) {  // head on, for 1.5 s: 4.5 m, the wall is 2.9 away
    world.Frame(kDt);
    w.Step({0, 0, speed}, kDt);
  }
  Vec3 p = cc->transform().position();
  // Where the centre has to stop: the face, less the radius, less the gap the walker keeps from
  // what it touches. The same value holds after the diagonal part, since sliding must not press it
  // closer.
  float stop = 2.9f - cc->radius - cc->contactGap;
  EXPECT_NEAR(p.z, stop, 0.01f);
  EXPECT_NEAR(p.x, 0, 1e-4f);
  EXPECT_TRUE(eng::Any(cc->moveFlags() & MoveFlags::Sides));

  // Diagonally into it: the part along the wall is kept in full.
  for (int i = 0; i < 60; ++i) {
    world.Frame(kDt);
    w.Step({speed, 0, speed}, kDt);
  }
  Vec3 q = cc->transform().position();
  EXPECT_NEAR(q.z, stop, 0.01f);
  // The walker was still at x = 0 after the head-on part, so the position itself is the distance
  // slid: 3 * 60 / 60 = 3. The blocked z part must not slow it.
  EXPECT_NEAR(q.x, speed * 60 * kDt, 0.01f);
  EXPECT_TRUE(cc->onGround());
}

// Alone, the motion would reach x = 4 and z = 6. The wall across z is met first, the walker slides
// along it until the second wall stops x too, and it must come to rest against both without being
// squeezed through either.
TEST_F(PhysicsFixture, WalkerIsStoppedInACorner) {
  Ground();
  Box("WallA", {0, 1.5f, 3}, {20, 3, 0.2f});
  Box("WallB", {3, 1.5f, 0}, {0.2f, 3, 20});
  eng::Walker* cc = Cat(0, 0);
  Walker w{cc};
  for (int i = 0; i < 120; ++i) {
    world.Frame(kDt);
    w.Step({2, 0, 3}, kDt);
  }
  Vec3 p = cc->transform().position();
  // One value serves both axes, because the walls are placed alike and both inner faces lie at
  // 2.9.
  float stop = 2.9f - cc->radius - cc->contactGap;
  EXPECT_NEAR(p.x, stop, 0.01f);
  EXPECT_NEAR(p.z, stop, 0.01f);
}

// ---------------------------------------------------------------------------
// What it reports

TEST_F(PhysicsFixture, HitNoticesNameWhatWasTouchedAndTheMoveDirection) {
  Ground();
  eng::SceneObject* wall = Box("Wall", {0, 1.5f, 1.2f}, {20, 3, 0.2f});  // face at z = 1.1
  eng::Walker* cc = Cat(0, 0);
  auto* rec = cc->sceneObject()->Attach<Recorder>();
  world.Frame(kDt);
  Vec3 motion{0.3f, -0.1f, 0.6f};
  // Move takes a displacement for this one call, not a speed. It points into the wall and slightly
  // into the floor, so a single call touches both.
  cc->Move(motion);
  ASSERT_EQ(rec->hits.size(), 2u) << "one notice per shape touched";
  const eng::WalkerHit* wall_hit = nullptr;
  const eng::WalkerHit* ground_hit = nullptr;
  // With exactly two notices, whatever is not the wall must be the ground. The pointers refer into
  // rec->hits and stay good because nothing moves the walker again in this test.
  for (auto& h : rec->hits) (h.sceneObject->name == "Wall" ? wall_hit : ground_hit) = &h;
  ASSERT_TRUE(wall_hit && ground_hit);
  EXPECT_EQ(wall_hit->shape.Get(), wall->Get<eng::BoxShape>());
  EXPECT_EQ(wall_hit->walker.Get(), cc);
  // The wall has no Body attached, so the notice carries none. The crate in the next test is the
  // opposite case.
  EXPECT_EQ(wall_hit->body.Get(), nullptr);
  Vec3 dir = glm::normalize(motion);
  // The direction is that of the motion asked for, normalised, and not that of the part left over
  // after sliding.
  EXPECT_NEAR(glm::length(wall_hit->moveDirection - dir), 0, 1e-5f);
  EXPECT_NEAR(wall_hit->normal.z, -1, 1e-3f);
  EXPECT_NEAR(wall_hit->point.z, 1.1f, 0.02f);
  EXPECT_GT(wall_hit->moveLength, 0.3f);  // the lift, and the way to the wall
  EXPECT_NEAR(ground_hit->normal.y, 1, 1e-3f);
  EXPECT_NEAR(ground_hit->point.y, 0, 0.02f);
}

// The walker is sent 4.5 units along z towards a crate whose near face is at 1.5. The crate weighs
// 5 and is free to move, so it staying in place shows that the walker passes no push on.
TEST_F(PhysicsFixture, WalkerIsBlockedByABodyButDoesNotPushIt) {
  Ground();
  eng::SceneObject* crate = Box("Crate", {0, 0.5f, 2}, {1, 1, 1});
  auto* rb = crate->Attach<eng::Body>();
  rb->mass = 5;
  Frames(30);  // settles on the ground
  // Read after the settling frames, so that the crate's own small drop does not count as having
  // been pushed.
  Vec3 start = crate->transform().position();
  eng::Walker* cc = Cat(0, 0);
  auto* rec = cc->sceneObject()->Attach<Recorder>();
  Walker w{cc};
  for (int i = 0; i < 90; ++i) {
    world.Frame(kDt);
    w.Step({0, 0, 3}, kDt);
  }
  EXPECT_LT(cc->transform().position().z, 1.5f - cc->radius + 0.01f);
  EXPECT_NEAR(glm::length(crate->transform().position() - start), 0, 0.01f);
  // The ground may be among the hits as well, so the crate is looked up by name. The ASSERT must
  // come before the iterator is used.
  auto it = std::find_if(rec->hits.begin(), rec->hits.end(), [](auto& h) { return h.sceneObject->name == "Crate"; });
  ASSERT_NE(it, rec->hits.end());
  EXPECT_EQ(it->body.Get(), rb);
}

// The ball falls about 1.7 units onto the capsule, some 36 frames, and rests there for the
// remainder. The walker is moved in each frame, and the single ContactStart shows that this does
// not break the contact and start it anew.
TEST_F(PhysicsFixture, AFallingBodyLandsOnTheWalker) {
  Ground();
  eng::Walker* cc = Cat(0, 0);
  eng::SceneObject* ball = world.CreateObject("Ball");
  ball->transform().localPosition = {0, 4, 0};
  ball->Attach<eng::BallShape>()->radius = 0.25f;
  ball->Attach<eng::Body>();
  auto* rec = ball->Attach<Recorder>();
  for (int i = 0; i < 60; ++i) {
    world.Frame(kDt);
    cc->Move(Vec3(0, -0.01f, 0));
  }
  // Resting on the capsule's top (2 + skin up), not fallen through to the ground.
  EXPECT_GT(ball->transform().position().y, 2.0f);
  EXPECT_EQ(rec->Count("ContactStart Cat"), 1) << rec->All();
}

// The child sphere reaches from 0.4 to 1.0 ahead of the walker's centre, and the zone lies across
// the path from z = 0.75 to 1.25. Arriving at 30 * 3 / 60 = 1.5 shows that neither one held the
// walker back.
TEST_F(PhysicsFixture, WalkerIgnoresItsOwnChildShapesAndZones) {
  Ground();
  eng::Walker* cc = Cat(0, 0);
  eng::SceneObject* whiskers = world.CreateObject("Whiskers", cc->sceneObject());
  whiskers->transform().localPosition = {0, 0, 0.7f};
  whiskers->Attach<eng::BallShape>()->radius = 0.3f;
  eng::SceneObject* zone = Box("Zone", {0, 1, 1}, {2, 2, 0.5f});
  zone->Get<eng::BoxShape>()->isZone = true;
  Walker w{cc};
  for (int i = 0; i < 30; ++i) {
    world.Frame(kDt);
    w.Step({0, 0, 3}, kDt);
  }
  EXPECT_NEAR(cc->transform().position().z, 30 * kDt * 3, 1e-3f);
}

TEST_F(PhysicsFixture, WalkerRecoversFromOverlapAndReportsBadInput) {
  Ground();
  eng::Walker* cc = Cat(0, 0, 0.8f);  // sunk 0.2 into the floor
  cc->Move(Vec3(0, -0.01f, 0));
  EXPECT_NEAR(cc->transform().position().y, 1 + cc->contactGap, 0.01f);

  Vec3 before = cc->transform().position();
  cc->Move(Vec3(std::nanf(""), 0, 0));
  // Compared exactly: a rejected move must leave the position untouched, not merely close.
  EXPECT_EQ(cc->transform().position(), before);
  EXPECT_TRUE(Logged("Walker on 'Cat': Move got a displacement that is not finite")) << LogText();

  cc->radius = 0;
  cc->Move(Vec3(0.1f, 0, 0));
  EXPECT_TRUE(Logged("Walker on 'Cat': radius must be a number above 0")) << LogText();

  cc->SetEnabled(false);
  // The radius is still 0 here, yet the message expected next is the one about being disabled.
  EXPECT_EQ(cc->Move(Vec3(0.1f, 0, 0)), MoveFlags::None);
  EXPECT_TRUE(Logged("Move while the walker is disabled")) << LogText();
}

TEST_F(PhysicsFixture, SimpleMoveAppliesGravityAndWalks) {
  Ground();
  eng::Walker* cc = Cat(0, 0, 2);
  for (int i = 0; i < 90; ++i) {
    world.Frame(kDt);
    // Walk takes a speed, unlike Move, and is given no time step. The walker starts 1 above the
    // floor, and the full 2 * 1.5 = 3 units along x are expected, so it keeps its horizontal speed
    // while falling.
    cc->Walk(Vec3(2, 5, 0));  // y is ignored
  }
  EXPECT_TRUE(cc->onGround());
  EXPECT_NEAR(cc->transform().position().y, 1 + cc->contactGap, 0.01f);
  EXPECT_NEAR(cc->transform().position().x, 2 * 90 * kDt, 0.01f);
}

}  // namespace
