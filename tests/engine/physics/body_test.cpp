// Rigid bodies: forces, kinematic props, frozen axes, the step on scaled
// time, contacts, and what scene files may say about locks.

#include "physics_fixture.h"

namespace {

using eng::Body;
using eng::BodyLocks;
using eng::PushKind;
using eng::Quat;
using eng::Vec3;
using physics_test::PhysicsFixture;
using physics_test::Recorder;

// Drives rigid bodies through a world that is advanced by hand. Most tests build a small scene,
// run a frame so the body joins the simulation, apply a push, velocity or new pose, run more
// frames, and compare the outcome with figures worked out from mass and step length. Crate builds
// the usual subject, a box with a Body on it, and hands back the Body so that a test can change
// its settings before that first frame. Recorder components note contact messages for later
// checks. The parameterised suites run one test body over a table of cases, and the lock-loading
// tests exercise the codec without simulating anything.
eng::Body* Crate(eng::World& world, const std::string& name, Vec3 at, float mass = 1) {
  eng::SceneObject* o = world.CreateObject(name);
  o->transform().localPosition = at;
  o->Attach<eng::BoxShape>();
  auto* rb = o->Attach<Body>();
  rb->mass = mass;
  return rb;
}

// ---------------------------------------------------------------------------
// Force modes on a 2 kg body over one 0.02 s step, without gravity.

struct ForceCase {
  const char* name;
  PushKind mode;
  bool at_position;  // PushAt through the centre: the same as Push
  float expected;    // velocity along x after the step
};

class PushKinds : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(PushKinds, GiveTheDesignersVelocityChange) {
  const ForceCase& c = GetParam();
  Body* rb = Crate(world, "Crate", {0, 5, 0}, 2);
  rb->falls = false;
  // This frame keeps joining the world apart from the push, so the frame after the push measures
  // exactly one step of it. Gravity is already off, hence the exact zero below.
  world.Frame(0.02f);  // joins the world, one step of rest
  ASSERT_EQ(rb->velocity(), Vec3(0));
  if (c.at_position)
    rb->PushAt({10, 0, 0}, rb->position(), c.mode);
  else
    rb->Push({10, 0, 0}, c.mode);
  world.Frame(0.02f);
  EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
  // The push passes through the centre, so it has no lever arm and must leave the body without
  // spin, even when it arrives through PushAt.
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0, 1e-5f);
  // A force acts over one step only; the body then keeps its speed.
  world.Frame(0.02f);
  EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
}

// With a push of 10, mass 2 and a 0.02 s step, Force gives 10 * 0.02 / 2 = 0.1 m/s and
// Acceleration drops the mass for 0.2. Impulse drops the time for 10 / 2 = 5, and VelocityChange
// drops both for 10. The two centre cases must match their plain counterparts.
INSTANTIATE_TEST_SUITE_P(Cases, PushKinds,
                         ::testing::Values(ForceCase{"Force", PushKind::Force, false, 10 * 0.02f / 2},
                                           ForceCase{"Acceleration", PushKind::Acceleration, false, 10 * 0.02f},
                                           ForceCase{"Impulse", PushKind::Impulse, false, 10 / 2.0f},
                                           ForceCase{"VelocityChange", PushKind::VelocityChange, false, 10},
                                           ForceCase{"ForceAtCentre", PushKind::Force, true, 10 * 0.02f / 2},
                                           ForceCase{"ImpulseAtCentre", PushKind::Impulse, true, 10 / 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, AForceOffCentreAlsoSpinsTheBody) {
  Body* rb = Crate(world, "Crate", {0, 5, 0}, 2);
  rb->falls = false;
  world.Frame(0.02f);
  rb->PushAt({0, 0, 10}, rb->position() + Vec3(0, 0.5f, 0), PushKind::Impulse);
  // Read without a frame in between: an impulse changes the velocity at once, here by 10 / 2 = 5
  // m/s.
  EXPECT_NEAR(rb->velocity().z, 5, 1e-4f);
  // The turning effect is offset cross impulse: (0, 0.5, 0) x (0, 0, 10) = (5, 0, 0), a positive
  // turn about x. The bound is loose because the sign and presence of the spin matter here, not
  // its exact rate.
  EXPECT_GT(rb->angularVelocity().x, 1.0f);  // pushed forward above the centre: pitches forward
}

TEST_F(PhysicsFixture, GravityPullsBodiesAtNineEightyOne) {
  Body* rb = Crate(world, "Crate", {0, 50, 0});
  // The 51 steps cover 1.02 s, which gives about -10.0 m/s and a fall of about 5.2 m. Starting at
  // 50 leaves the crate in free fall throughout.
  Frames(51);  // the first frame puts it in the world and steps it
  EXPECT_NEAR(rb->velocity().y, -9.81f * 51 * 0.02f, 1e-3f);
  // Each step moves by the new speed: 9.81 * 0.02² * (1 + 2 + ... + 51).
  EXPECT_NEAR(rb->transform().position().y, 50 - 9.81f * 0.0004f * 51 * 52 / 2, 1e-3f);
}

// ---------------------------------------------------------------------------
// Kinematic props

TEST_F(PhysicsFixture, AKinematicPropStaysPutUntilMadeDynamic) {
  Ground();
  Body* prop = Crate(world, "Bin", {0, 0.5f, 0}, 3);
  prop->kinematic = true;
  world.Frame(0.02f);
  // Pushed by a force, and hit hard by a heavy ball.
  prop->Push({0, 0, 5000});
  // Both kinds of push are tried, since one acts over a step and the other at once, and a
  // kinematic body must ignore either.
  prop->Push({0, 0, 50}, PushKind::Impulse);
  eng::SceneObject* ball = world.CreateObject("Ball");
  ball->transform().localPosition = {0, 0.5f, -3};
  ball->Attach<eng::BallShape>()->radius = 0.4f;
  auto* ball_rb = ball->Attach<Body>();
  ball_rb->mass = 50;
  // Set before the ball has been through a frame, so the test also relies on a velocity given that
  // early being kept. The ball's surface has 2.1 m to cover to the prop's near face, roughly a
  // tenth of a second at 20 m/s, well inside the 50 frames.
  ball_rb->SetVelocity({0, 0, 20});
  Frames(50);
  EXPECT_NEAR(glm::length(prop->transform().position() - Vec3(0, 0.5f, 0)), 0, 1e-6f);
  EXPECT_EQ(prop->transform().rotation(), Quat(1, 0, 0, 0));
  // The prop stands at z = 0 and the ball came from -3, so a negative z also rules out the ball
  // having passed through.
  EXPECT_LT(ball->transform().position().z, 0);  // it bounced off

  prop->kinematic = false;
  // The same body now responds: 6 / 3 kg is 2 m/s, or 0.4 m in 10 frames before friction. The 0.1
  // bound leaves room for that friction.
  prop->Push({0, 0, 6}, PushKind::Impulse);
  Frames(10);
  EXPECT_GT(prop->transform().position().z, 0.1f);
}

TEST_F(PhysicsFixture, AMovingKinematicPlatformPushesWhatIsInItsWay) {
  Ground();
  Body* pusher = Crate(world, "Pusher", {0, 0.5f, 0});
  pusher->kinematic = true;
  Body* box = Crate(world, "Box", {0, 0.5f, 1.2f});
  Frames(5);
  // Taken after five frames of settling, so that small movements on first contact with the ground
  // don't count as pushing.
  Vec3 start = box->transform().position();
  for (int i = 0; i < 50; ++i) {
    // The target is built from the body's current position, so each frame's MoveTo must be carried
    // out in full for the 50 moves of 0.02 to add up to 1.0. The faces start 0.2 m apart, which
    // leaves about 0.8 m of travel to shove the box.
    pusher->MoveTo(pusher->position() + Vec3(0, 0, 0.02f));  // 1 m/s
    world.Frame(0.02f);
  }
  EXPECT_NEAR(pusher->transform().position().z, 1.0f, 1e-4f);
  EXPECT_GT(box->transform().position().z, start.z + 0.5f);
}

// ---------------------------------------------------------------------------
// Frozen axes

struct FreezeCase {
  const char* name;
  BodyLocks locks;
  Vec3 velocity;
  Vec3 impulse_offset;  // where an impulse of (0, 0, 4) lands, from the centre
  bool gravity;
};

class FrozenAxes : public PhysicsFixture, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(FrozenAxes, StayFrozen) {
  const FreezeCase& c = GetParam();
  Body* rb = Crate(world, "Crate", {1, 5, 2});
  // Locks and gravity are set before the first frame, so the body is already constrained when it
  // joins the world and its start pose can be compared exactly.
  rb->locks = c.locks;
  rb->falls = c.gravity;
  world.Frame(0.02f);
  rb->SetVelocity(c.velocity);
  // Comes after SetVelocity, which would otherwise replace the speed the impulse adds. On a 1 kg
  // crate the impulse gives 4 m/s along z, about 3.2 m over the 40 frames.
  rb->PushAt({0, 0, 4}, rb->position() + c.impulse_offset, PushKind::Impulse);
  Frames(40);
  Vec3 p = rb->transform().position();
  Vec3 e = eng::EulerAngles(rb->transform().rotation());
  auto frozen = [&](BodyLocks f) { return eng::HasLock(c.locks, f); };
  // Frozen axes exactly where they were; free axes that were pushed have moved.
  struct Move {
    const char* axis;
    BodyLocks flag;
    float moved;  // distance or degrees
    bool pushed;
  };
  // Folds an angle to its distance from zero, so a small turn backwards isn't taken for a large
  // one: 350 degrees becomes 10.
  auto turned = [](float a) { return std::min(a, 360 - a); };
  // An axis counts as pushed when the case gives it a reason to move. For the turns that is the
  // offset crossed with an impulse along z: a y offset pitches and an x offset yaws. Roll gets no
  // push from this and has no row.
  const Move moves[] = {
      {"x", BodyLocks::LockMoveX, std::fabs(p.x - 1), c.velocity.x != 0},
      {"y", BodyLocks::LockMoveY, std::fabs(p.y - 5), c.gravity || c.velocity.y != 0},
      {"z", BodyLocks::LockMoveZ, std::fabs(p.z - 2), true},
      {"pitch", BodyLocks::LockTurnX, turned(e.x), c.impulse_offset.y != 0},
      {"yaw", BodyLocks::LockTurnY, turned(e.y), c.impulse_offset.x != 0},
  };
  for (const Move& m : moves) {
    if (frozen(m.flag)) {
      // Exact on purpose: a lock must leave no drift at all, not merely a small one.
      EXPECT_EQ(m.moved, 0) << m.axis;
    } else if (m.pushed) {
      // The slowest pushed slide is 1 m/s along x, which covers 0.8 m in 40 frames and so clears
      // 0.5.
      EXPECT_GT(m.moved, 0.5f) << m.axis;
    }
  }
  // LockTurn covers several axes, and this has to be true only when all of them are locked. In the
  // RotationX case yaw is expected to turn, so an identity rotation would contradict the table.
  if (frozen(BodyLocks::LockTurn)) {
    EXPECT_EQ(rb->transform().rotation(), Quat(1, 0, 0, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrozenAxes,
    ::testing::Values(
        FreezeCase{"PositionY", BodyLocks::LockMoveY, {1, 0, 0}, {0, 0, 0}, true},
        FreezeCase{"PositionX", BodyLocks::LockMoveX, {1, 0, 0}, {0, 0, 0}, true},
        FreezeCase{"PositionXY", BodyLocks::LockMoveX | BodyLocks::LockMoveY, {1, 1, 0}, {0, 0, 0}, true},
        FreezeCase{"RotationX", BodyLocks::LockTurnX, {0, 0, 0}, {0.4f, 0.4f, 0}, false},
        FreezeCase{"Rotation", BodyLocks::LockTurn, {0, 0, 0}, {0.4f, 0.4f, 0}, false},
        FreezeCase{
            "PositionYAndRotation", BodyLocks::LockMoveY | BodyLocks::LockTurn, {0, 0, 0}, {0.4f, 0.4f, 0}, true},
        FreezeCase{"Nothing", BodyLocks::None, {1, 0, 0}, {0.4f, 0.4f, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a kinematic prop, the post is still a dynamic body, held by its locks alone while it
// rests on the ground and takes a hit. Position and rotation are compared exactly, so not even
// contact correction may shift it.
TEST_F(PhysicsFixture, FreezeAllHoldsABodyThatIsHit) {
  Ground();
  Body* rb = Crate(world, "Post", {0, 0.5f, 0});
  rb->locks = BodyLocks::LockAll;
  Body* ball = Crate(world, "Ball", {0, 0.5f, -3});
  world.Frame(0.02f);
  ball->SetVelocity({0, 0, 15});
  Frames(40);
  EXPECT_EQ(rb->transform().position(), Vec3(0, 0.5f, 0));
  EXPECT_EQ(rb->transform().rotation(), Quat(1, 0, 0, 0));
}

// ---------------------------------------------------------------------------
// The step

TEST_F(PhysicsFixture, RateZeroFreezesBodies) {
  Body* rb = Crate(world, "Crate", {0, 10, 0});
  Frames(5);
  rb->SetVelocity({2, 0, 0});
  Vec3 held = rb->transform().position();
  Vec3 v = rb->velocity();
  world.clock.rate = 0;
  Frames(30);
  // Pose and velocity must be bit for bit the same. The step count shows why: with no scaled time
  // passing, 30 frames run no step, and the count stays at the first 5.
  EXPECT_EQ(rb->transform().position(), held);
  EXPECT_EQ(rb->velocity(), v);
  EXPECT_EQ(physics().stepCount(), 5u);
  world.clock.rate = 1;
  Frames(5);
  // Motion resumes with the velocity held during the pause: the crate goes on falling and drifts
  // along x at the speed set before it.
  EXPECT_LT(rb->transform().position().y, held.y);
  EXPECT_GT(rb->transform().position().x, held.x);
}

TEST_F(PhysicsFixture, TheWorldStepsInFixedStepsOfScaledTime) {
  Crate(world, "Crate", {0, 10, 0});
  // A frame of 1/60 s is shorter than a 0.02 s step, so some frames run no step and the leftover
  // time has to carry over for the total to reach 25.
  Frames(30, 1.0f / 60);  // half a second: 25 steps
  EXPECT_EQ(physics().stepCount(), 25u);
  world.clock.rate = 0.5f;
  Frames(60, 1.0f / 60);  // another half second of game time
  EXPECT_EQ(physics().stepCount(), 50u);
  world.clock.rate = 1;
  // One second would be 50 steps; the cap makes it 5. The next frame then adds exactly one, which
  // shows that the time over the cap is dropped and not paid back later.
  world.Frame(1.0f);  // a long hitch: at most 5 steps
  EXPECT_EQ(physics().stepCount(), 55u);
  world.Frame(0.02f);
  EXPECT_EQ(physics().stepCount(), 56u);
}

// Builds the same scene twice, each in its own World, so nothing can carry over from one run to
// the next. The tilted, staggered boxes fall and collide, and contact solving is where a
// dependence on order would show.
TEST(PhysicsDeterminism, TheSameInputsGiveTheSameMotion) {
  auto run = [] {
    eng::World world;
    eng::SceneObject* g = world.CreateObject("Ground");
    g->transform().localPosition = {0, -0.5f, 0};
    g->Attach<eng::BoxShape>()->size = {50, 1, 50};
    std::vector<Body*> bodies;
    for (int i = 0; i < 12; ++i) {
      eng::SceneObject* o = world.CreateObject("Box" + std::to_string(i));
      o->transform().localPosition = {0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)};
      o->transform().localRotation = eng::Euler(5.0f * i, 7.0f * i, 0);
      o->Attach<eng::BoxShape>();
      bodies.push_back(o->Attach<Body>());
    }
    for (int f = 0; f < 120; ++f) {
      // A sideways shove half a second in, to disturb the falling boxes with an input from outside
      // the simulation.
      if (f == 30) bodies[3]->Push({40, 0, 0}, PushKind::Impulse);
      world.Frame(1.0f / 60);
    }
    std::vector<float> out;
    for (auto* b : bodies) {
      Vec3 p = b->transform().position();
      Quat q = b->transform().rotation();
      // Seven floats per body, copied out before the world is destroyed. The final comparison has
      // no tolerance, and a NaN in either run fails it too, as NaN equals nothing.
      out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return out;
  };
  EXPECT_EQ(run(), run());
}

// ---------------------------------------------------------------------------
// Contacts and poses

TEST_F(PhysicsFixture, ALandingBodyReportsOneContactStartAndLiftingItOneEnd) {
  eng::SceneObject* ground = Ground();
  auto* ground_rec = ground->Attach<Recorder>();
  Body* rb = Crate(world, "Crate", {0, 3, 0});
  auto* rec = rb->sceneObject()->Attach<Recorder>();
  // Two seconds: the fall takes about 0.7 s and the rest is spent lying still, during which no
  // second start or early end may be reported.
  Frames(100);
  EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.02f);
  EXPECT_EQ(rec->All(), "[ContactStart Ground]");
  EXPECT_EQ(ground_rec->All(), "[ContactStart Crate]");
  ASSERT_EQ(rec->contact_starts.size(), 1u);
  const eng::Contact& hit = rec->contact_starts[0];
  EXPECT_EQ(hit.shape.Get(), ground->Get<eng::BoxShape>());
  // The ground has a shape but no Body, so the contact names the shape and leaves the body null.
  // The ground's own record, further down, does name the crate's body.
  EXPECT_EQ(hit.body.Get(), nullptr);
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_NEAR(hit.contacts[0].normal.y, 1, 1e-3f);  // from the ground towards the crate
  EXPECT_NEAR(hit.contacts[0].point.y, 0, 0.1f);    // within a step's fall of the floor
  // Fell 2.5 m: about 7 m/s, the ground rising towards it.
  EXPECT_NEAR(hit.relativeVelocity.y, 7.0f, 0.3f);
  EXPECT_GT(hit.impulse.y, 0);
  ASSERT_EQ(ground_rec->contact_starts.size(), 1u);
  EXPECT_EQ(ground_rec->contact_starts[0].body.Get(), rb);
  // Each side gets the normal pointing towards itself, so the ground sees the same contact with
  // the sign turned round.
  EXPECT_NEAR(ground_rec->contact_starts[0].contacts[0].normal.y, -1, 1e-3f);

  rb->transform().localPosition = {0, 3, 0};  // picked up by game code: the body follows
  // The move is noticed during the next frame, and that one frame must both shift the body and
  // report the end of contact to both sides.
  world.Frame(0.02f);
  EXPECT_EQ(rec->All(), "[ContactStart Ground, ContactEnd Ground]");
  EXPECT_EQ(ground_rec->Count("ContactEnd Crate"), 1);
  EXPECT_GT(rb->position().y, 2.9f);
}

TEST_F(PhysicsFixture, ABodyIsMadeOfTheShapesOfItsChildrenToo) {
  Ground();
  eng::SceneObject* dog = world.CreateObject("Dog");
  dog->transform().localPosition = {0, 2, 0};
  auto* rb = dog->Attach<Body>();
  eng::SceneObject* head = world.CreateObject("Head", dog);
  head->transform().localPosition = {0, 0, 1};
  head->Attach<eng::BallShape>()->radius = 0.3f;
  // Attached after the Body and after the child's ball, so shapes that arrive later, on the object
  // itself or below it, must still be gathered into the one body.
  auto* body_box = dog->Attach<eng::BoxShape>();
  body_box->size = {0.6f, 0.6f, 1.2f};
  auto* rec = dog->Attach<Recorder>();
  Frames(80);
  EXPECT_EQ(head->Get<eng::BallShape>()->body(), rb);
  // Resting on its body box and head: the box's bottom (0.3 below the pivot) on the floor.
  EXPECT_NEAR(dog->transform().position().y, 0.3f, 0.03f);
  EXPECT_NEAR(head->transform().position().z, dog->transform().position().z + 1, 0.01f);
  EXPECT_GE(rec->Count("ContactStart Ground"), 1);

  // A ray finds the head, not the body, where the head is.
  eng::RayHit hit;
  Vec3 above_head = head->transform().position() + Vec3(0, 3, 0);
  // The box reaches 0.6 along z from the pivot while the ball spans 0.7 to 1.3, so a ray straight
  // down at 1 can meet the head alone. The hit names the child as its object but the parent's body
  // as its body.
  ASSERT_TRUE(physics().CastRay(above_head, {0, -1, 0}, hit));
  EXPECT_EQ(hit.sceneObject(), head);
  EXPECT_EQ(hit.body(), rb);
}

TEST_F(PhysicsFixture, AShapeParentedUnderABodyBecomesPartOfIt) {
  eng::SceneObject* dog = world.CreateObject("Dog");
  dog->transform().localPosition = {0, 10, 0};
  auto* rb = dog->Attach<Body>();
  rb->falls = false;
  eng::SceneObject* collar = Box("Collar", {3, 10, 0}, {0.5f, 0.5f, 0.5f});
  world.Frame(0.02f);
  EXPECT_EQ(collar->Get<eng::BoxShape>()->body(), nullptr);
  // Done after a frame in which the collar was a static shape of its own, so it has to change
  // owner while already in the world. It keeps its world position: the ray below still finds it at
  // x = 3.
  collar->SetParent(dog);
  rb->SetVelocity({0, 0, 5});
  Frames(10);
  EXPECT_EQ(collar->Get<eng::BoxShape>()->body(), rb);
  eng::RayHit hit;
  ASSERT_TRUE(physics().CastRay({3, 20, collar->transform().position().z}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.sceneObject(), collar);
  EXPECT_EQ(hit.body(), rb);
  // Ten steps at 5 m/s carry the body 1 m, and the collar must have gone with it.
  EXPECT_GT(collar->transform().position().z, 0.8f);
}

TEST_F(PhysicsFixture, SwitchingTheBodyOffLeavesItsShapesStatic) {
  Ground();
  Body* rb = Crate(world, "Crate", {0, 5, 0});
  Frames(10);
  Vec3 v = rb->velocity();
  // Ten steps of gravity give about -1.96 m/s. The check makes sure there is a real speed to be
  // restored later.
  ASSERT_LT(v.y, -1);
  rb->SetEnabled(false);
  Vec3 held = rb->transform().position();
  Frames(10);
  EXPECT_EQ(rb->transform().position(), held);
  // The shape stays in place without an owner, which makes it static until the body is switched on
  // again.
  EXPECT_EQ(rb->sceneObject()->Get<eng::BoxShape>()->body(), nullptr);
  rb->SetEnabled(true);  // back with the speed it had
  // Checked before another frame runs, so the speed has to come from what the body kept and not
  // from fresh falling.
  EXPECT_NEAR(rb->velocity().y, v.y, 1e-5f);
  Frames(2);
  EXPECT_LT(rb->transform().position().y, held.y);
}

TEST_F(PhysicsFixture, BadBodyInputIsReportedNotApplied) {
  Body* rb = Crate(world, "Crate", {0, 5, 0});
  rb->falls = false;
  // The field accepts the value as written; it is judged when the body joins the world, and the
  // simulation then uses 1 instead.
  rb->mass = -2;
  world.Frame(0.02f);
  EXPECT_TRUE(Logged("Body on 'Crate': mass must be a number above 0 (got -2); using 1")) << LogText();
  rb->Push({1, 0, 0}, PushKind::Impulse);  // as a 1 kg body
  EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);
  // Each of the three calls is dropped whole and logged at once. The frame that follows would
  // spread a NaN into the pose if one had got through, and the x speed of 1 must survive
  // untouched.
  rb->Push({std::nanf(""), 0, 0});
  rb->SetVelocity({0, std::numeric_limits<float>::infinity(), 0});
  rb->MoveTo({std::nanf(""), 0, 0});
  EXPECT_TRUE(Logged("Body on 'Crate': Push got a value that is not finite; ignored")) << LogText();
  EXPECT_TRUE(Logged("Body on 'Crate': SetVelocity got a value that is not finite; ignored"));
  EXPECT_TRUE(Logged("Body on 'Crate': MoveTo got a value that is not finite; ignored"));
  world.Frame(0.02f);
  Vec3 p = rb->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);
}

// ---------------------------------------------------------------------------
// Scene files

struct LocksText {
  const char* json;
  int bits;           // expected, when no error
  const char* error;  // part of the error, or "" when it loads
};

class LocksField : public ::testing::TestWithParam<LocksText> {};

// The least a codec needs to be called: lookups find nothing and the content root is empty.
// GetWorld dereferences w, which starts null, so set w before using this with a field type that
// asks for the world.
struct NoContext : eng::LoadContext {
  eng::World* w = nullptr;
  std::string root;
  eng::SceneObject* FindObject(const std::string&) override { return nullptr; }
  eng::SceneObject* FindTemplate(const std::string&) override { return nullptr; }
  const std::string& ContentRoot() const override { return root; }
  eng::World& GetWorld() override { return *w; }
};

TEST_P(LocksField, LoadsNamesListsAndBits) {
  const LocksText& c = GetParam();
  NoContext ctx;
  // Starts from a lock that is neither the default nor the result of a case that loads, so a
  // failed load that wrote anything would show.
  BodyLocks v = BodyLocks::LockMoveZ;
  std::string err = eng::FieldCodec<BodyLocks>::Load(v, eng::Json::parse(c.json), ctx);
  // An empty error string marks a case that should load. Otherwise the message has to contain the
  // given part, and the case's bits are not looked at.
  if (*c.error) {
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_EQ(v, BodyLocks::LockMoveZ) << "left as it was";
    return;
  }
  ASSERT_EQ(err, "");
  EXPECT_EQ(static_cast<int>(v), c.bits);
  // Written back out, it reads the same.
  BodyLocks again = BodyLocks::None;
  ASSERT_EQ(eng::FieldCodec<BodyLocks>::Load(again, eng::FieldCodec<BodyLocks>::Save(v), ctx), "");
  EXPECT_EQ(again, v);
}

// Names in a list are combined as bits: LockTurn is 112, and adding LockMoveY gives 116. A plain
// number is taken as the bits themselves, so 126 is accepted, but 1 is refused because no lock
// uses that bit.
INSTANTIATE_TEST_SUITE_P(Cases, LocksField,
                         ::testing::Values(LocksText{R"("LockTurn")", 112, ""}, LocksText{R"("None")", 0, ""},
                                           LocksText{R"(["LockMoveY", "LockTurn"])", 116, ""},
                                           LocksText{R"(["LockMoveX", "LockTurnZ"])", 66, ""},
                                           LocksText{"126", 126, ""}, LocksText{"20", 20, ""},
                                           LocksText{R"("FreezeRotationW")", 0, "unknown constraint 'FreezeRotationW'"},
                                           LocksText{R"(["LockMoveX", 3])", 0, "item 1: expected a constraint name"},
                                           LocksText{"1", 0, "not a mix of the freeze flags"},
                                           LocksText{"true", 0,
                                                     "expected a constraint name, a list of names or a number"}));

// Guards the names under which the class and its fields are registered; renaming one there without
// changing this list fails the test.
TEST(BodyRegistration, FieldsAreKnownByName) {
  const eng::ClassInfo* info = eng::Registry::Get().Find("Body");
  ASSERT_NE(info, nullptr);
  for (const char* f : {"mass", "linearDamping", "angularDamping", "falls", "kinematic", "locks", "sweep"})
    EXPECT_NE(info->FindField(f), nullptr) << f;
}

}  // namespace
