// Rigid bodies: forces, kinematic props, frozen axes, the step on scaled
// time, contacts, and what scene files may say about constraints.

#include "physics_fixture.h"

namespace {

using eng::ForceMode;
using eng::Quat;
using eng::Rigidbody;
using eng::RigidbodyConstraints;
using eng::Vec3;
using physics_test::PhysicsFixture;
using physics_test::Recorder;

// Gives a box with its collider at the default size, which rests with its centre 0.5 above the
// floor. Fields such as mass and constraints are set on the returned body before the first frame;
// that frame takes it into the physics world, so many tests step once before they push it.
eng::Rigidbody* Crate(eng::World& world, const std::string& name, Vec3 at, float mass = 1) {
  eng::GameObject* o = world.CreateObject(name);
  o->transform().localPosition = at;
  o->AddComponent<eng::BoxCollider>();
  auto* rb = o->AddComponent<Rigidbody>();
  rb->mass = mass;
  return rb;
}

// ---------------------------------------------------------------------------
// Force modes on a 2 kg body over one 0.02 s step, without gravity.

struct ForceCase {
  const char* name;
  ForceMode mode;
  bool at_position;  // AddForceAtPosition through the centre: the same as AddForce
  // For a push of 10 on 2 kg over 0.02 s: Force gives 10 * 0.02 / 2 = 0.1, Acceleration leaves out
  // the mass and gives 0.2, Impulse leaves out the time and gives 5, VelocityChange leaves out
  // both and gives 10.
  float expected;    // velocity along x after the step
};

class ForceModes : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, GiveTheDesignersVelocityChange) {
  const ForceCase& c = GetParam();
  Rigidbody* rb = Crate(world, "Crate", {0, 5, 0}, 2);
  rb->useGravity = false;
  world.Frame(0.02f);  // joins the world, one step of rest
  ASSERT_EQ(rb->velocity(), Vec3(0));
  if (c.at_position) rb->AddForceAtPosition({10, 0, 0}, rb->position(), c.mode);
  else rb->AddForce({10, 0, 0}, c.mode);
  world.Frame(0.02f);
  EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0, 1e-5f);
  // A force acts over one step only; the body then keeps its speed.
  world.Frame(0.02f);
  // A force that stayed in the sum after its step would act again here, and the Force case would
  // read 0.2 instead of 0.1.
  EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForceModes,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, false, 10 * 0.02f / 2},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, false, 10 * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, false, 10 / 2.0f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, false, 10},
                                           ForceCase{"ForceAtCentre", ForceMode::Force, true, 10 * 0.02f / 2},
                                           ForceCase{"ImpulseAtCentre", ForceMode::Impulse, true, 10 / 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, AForceOffCentreAlsoSpinsTheBody) {
  Rigidbody* rb = Crate(world, "Crate", {0, 5, 0}, 2);
  rb->useGravity = false;
  world.Frame(0.02f);
  // The lever arm is (0, 0.5, 0), so the angular impulse is its cross product with (0, 0, 10): (5,
  // 0, 0), a positive turn about x.
  rb->AddForceAtPosition({0, 0, 10}, rb->position() + Vec3(0, 0.5f, 0), ForceMode::Impulse);
  // Read with no frame in between: an impulse must change the velocity at once, by 10 / 2 = 5
  // wherever on the body it lands.
  EXPECT_NEAR(rb->velocity().z, 5, 1e-4f);
  EXPECT_GT(rb->angularVelocity().x, 1.0f);  // pushed forward above the centre: pitches forward
}

// The two checks together pin the integrator: speed first, then position from the new speed. After
// 1.02 s the crate has fallen 5.203 m, where the exact curve gives 5.103 m, so the tolerance of
// 1e-3 catches a change in that order.
TEST_F(PhysicsFixture, GravityPullsBodiesAtNineEightyOne) {
  Rigidbody* rb = Crate(world, "Crate", {0, 50, 0});
  Frames(51);  // the first frame puts it in the world and steps it
  // This is -10.006 m/s. The tolerance leaves no room for drag, so a new body must have none that
  // shows.
  EXPECT_NEAR(rb->velocity().y, -9.81f * 51 * 0.02f, 1e-3f);
  // Each step moves by the new speed: 9.81 * 0.02² * (1 + 2 + ... + 51).
  EXPECT_NEAR(rb->transform().position().y, 50 - 9.81f * 0.0004f * 51 * 52 / 2, 1e-3f);
}

// ---------------------------------------------------------------------------
// Kinematic props

TEST_F(PhysicsFixture, AKinematicPropStaysPutUntilMadeDynamic) {
  Ground();
  Rigidbody* prop = Crate(world, "Bin", {0, 0.5f, 0}, 3);
  prop->isKinematic = true;
  world.Frame(0.02f);
  // Pushed by a force, and hit hard by a heavy ball.
  prop->AddForce({0, 0, 5000});
  prop->AddForce({0, 0, 50}, ForceMode::Impulse);
  eng::GameObject* ball = world.CreateObject("Ball");
  // The ball's front starts at z = -2.6 and the bin's face is at -0.5, so at 20 m/s it arrives
  // after about 0.1 s, well inside the 50 frames.
  ball->transform().localPosition = {0, 0.5f, -3};
  ball->AddComponent<eng::SphereCollider>()->radius = 0.4f;
  auto* ball_rb = ball->AddComponent<Rigidbody>();
  ball_rb->mass = 50;
  ball_rb->SetVelocity({0, 0, 20});
  Frames(50);
  // Position and rotation are both checked because a hit could tip the bin without moving its
  // centre far.
  EXPECT_NEAR(glm::length(prop->transform().position() - Vec3(0, 0.5f, 0)), 0, 1e-6f);
  EXPECT_EQ(prop->transform().rotation(), Quat(1, 0, 0, 0));
  EXPECT_LT(ball->transform().position().z, 0);  // it bounced off

  prop->isKinematic = false;
  // No frame runs between clearing the flag and this push, so the change must already count when
  // the impulse arrives. 6 on 3 kg gives 2 m/s; over 0.2 s that is 0.4 m before friction, hence
  // the modest 0.1 below.
  prop->AddForce({0, 0, 6}, ForceMode::Impulse);
  Frames(10);
  EXPECT_GT(prop->transform().position().z, 0.1f);
}

TEST_F(PhysicsFixture, AMovingKinematicPlatformPushesWhatIsInItsWay) {
  Ground();
  Rigidbody* pusher = Crate(world, "Pusher", {0, 0.5f, 0});
  pusher->isKinematic = true;
  // The facing sides are at z = 0.5 and z = 0.7, a gap of 0.2 m. The pusher travels 1 m, so the
  // box has to be carried about 0.8 m.
  Rigidbody* box = Crate(world, "Box", {0, 0.5f, 1.2f});
  Frames(5);
  Vec3 start = box->transform().position();
  for (int i = 0; i < 50; ++i) {
    // The target is built from the body's own position, so each move has to be complete before the
    // next is asked for. 50 moves of 0.02 m then add up to the 1 m checked below.
    pusher->MovePosition(pusher->position() + Vec3(0, 0, 0.02f));  // 1 m/s
    world.Frame(0.02f);
  }
  EXPECT_NEAR(pusher->transform().position().z, 1.0f, 1e-4f);
  EXPECT_GT(box->transform().position().z, start.z + 0.5f);
}

// ---------------------------------------------------------------------------
// Frozen axes

struct FreezeCase {
  const char* name;
  RigidbodyConstraints constraints;
  Vec3 velocity;
  // The offset decides the turn: y gives pitch and x gives yaw. For (0.4, 0.4, 0) the angular
  // impulse is (1.6, -1.6, 0).
  Vec3 impulse_offset;  // where an impulse of (0, 0, 4) lands, from the centre
  bool gravity;
};

class FrozenAxes : public PhysicsFixture, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(FrozenAxes, StayFrozen) {
  const FreezeCase& c = GetParam();
  Rigidbody* rb = Crate(world, "Crate", {1, 5, 2});
  rb->constraints = c.constraints;
  rb->useGravity = c.gravity;
  world.Frame(0.02f);
  // Must come before the impulse: setting the velocity afterwards would replace the 4 m/s along z
  // that the impulse gives a 1 kg body.
  rb->SetVelocity(c.velocity);
  rb->AddForceAtPosition({0, 0, 4}, rb->position() + c.impulse_offset, ForceMode::Impulse);
  Frames(40);
  Vec3 p = rb->transform().position();
  Vec3 e = eng::EulerAngles(rb->transform().rotation());
  // Asks about the case's own flags, not the body's, so the expectation doesn't depend on what the
  // engine did with them.
  auto frozen = [&](RigidbodyConstraints f) { return eng::HasConstraint(c.constraints, f); };
  // Frozen axes exactly where they were; free axes that were pushed have moved.
  struct Move {
    const char* axis;
    RigidbodyConstraints flag;
    float moved;  // distance or degrees
    // True when the case itself drives this axis. An axis that is neither frozen nor pushed is
    // left unchecked, such as yaw when the impulse goes through the centre.
    bool pushed;
  };
  // Takes the shorter way round, for Euler angles that run from 0 to 360: a yaw of -10 degrees
  // comes back as 350 and counts as 10.
  auto turned = [](float a) { return std::min(a, 360 - a); };
  const Move moves[] = {
      {"x", RigidbodyConstraints::FreezePositionX, std::fabs(p.x - 1), c.velocity.x != 0},
      {"y", RigidbodyConstraints::FreezePositionY, std::fabs(p.y - 5), c.gravity || c.velocity.y != 0},
      {"z", RigidbodyConstraints::FreezePositionZ, std::fabs(p.z - 2), true},
      {"pitch", RigidbodyConstraints::FreezeRotationX, turned(e.x), c.impulse_offset.y != 0},
      {"yaw", RigidbodyConstraints::FreezeRotationY, turned(e.y), c.impulse_offset.x != 0},
  };
  for (const Move& m : moves) {
    if (frozen(m.flag)) {
      // Compared exactly, since a frozen axis may not drift even by rounding. That is also why the
      // start is in whole numbers.
      EXPECT_EQ(m.moved, 0) << m.axis;
    } else if (m.pushed) {
      // The slowest push is 1 m/s along x, which covers 0.8 m in the 40 frames. Drag strong enough
      // to cost more than a third of that would fail here.
      EXPECT_GT(m.moved, 0.5f) << m.axis;
    }
  }
  // HasConstraint has to want all three rotation flags for this. If one were enough, the RotationX
  // case would come in here and fail, as its yaw is free. The check also covers roll, which has no
  // row in the table above.
  if (frozen(RigidbodyConstraints::FreezeRotation)) {
    EXPECT_EQ(rb->transform().rotation(), Quat(1, 0, 0, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrozenAxes,
    ::testing::Values(
        FreezeCase{"PositionY", RigidbodyConstraints::FreezePositionY, {1, 0, 0}, {0, 0, 0}, true},
        FreezeCase{"PositionX", RigidbodyConstraints::FreezePositionX, {1, 0, 0}, {0, 0, 0}, true},
        FreezeCase{"PositionXY", RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionY, {1, 1, 0}, {0, 0, 0}, true},
        FreezeCase{"RotationX", RigidbodyConstraints::FreezeRotationX, {0, 0, 0}, {0.4f, 0.4f, 0}, false},
        FreezeCase{"Rotation", RigidbodyConstraints::FreezeRotation, {0, 0, 0}, {0.4f, 0.4f, 0}, false},
        FreezeCase{"PositionYAndRotation", RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation, {0, 0, 0}, {0.4f, 0.4f, 0}, true},
        FreezeCase{"Nothing", RigidbodyConstraints::None, {1, 0, 0}, {0.4f, 0.4f, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, FreezeAllHoldsABodyThatIsHit) {
  Ground();
  Rigidbody* rb = Crate(world, "Post", {0, 0.5f, 0});
  rb->constraints = RigidbodyConstraints::FreezeAll;
  // A box like the post, whatever its name. The faces start 2 m apart, so at 15 m/s they meet
  // after about 0.13 s of the 0.8 s that follow.
  Rigidbody* ball = Crate(world, "Ball", {0, 0.5f, -3});
  world.Frame(0.02f);
  ball->SetVelocity({0, 0, 15});
  Frames(40);
  EXPECT_EQ(rb->transform().position(), Vec3(0, 0.5f, 0));
  EXPECT_EQ(rb->transform().rotation(), Quat(1, 0, 0, 0));
}

// ---------------------------------------------------------------------------
// The step

TEST_F(PhysicsFixture, TimeScaleZeroFreezesBodies) {
  Rigidbody* rb = Crate(world, "Crate", {0, 10, 0});
  Frames(5);
  rb->SetVelocity({2, 0, 0});
  Vec3 held = rb->transform().position();
  Vec3 v = rb->velocity();
  // Set after the sideways speed, so the body is paused in full motion: the speed must be kept,
  // not only the position.
  world.time.timeScale = 0;
  Frames(30);
  EXPECT_EQ(rb->transform().position(), held);
  EXPECT_EQ(rb->velocity(), v);
  // Still the five steps from before the pause; a paused frame may not even run a step of zero
  // length.
  EXPECT_EQ(physics().stepCount(), 5u);
  world.time.timeScale = 1;
  Frames(5);
  EXPECT_LT(rb->transform().position().y, held.y);
  EXPECT_GT(rb->transform().position().x, held.x);
}

// Checks the count of steps, not the motion: frame time is scaled, saved up, and spent in steps of
// 0.02 s. Frames of 1/60 s don't divide evenly into steps, so what is left over has to carry on to
// the next frame.
TEST_F(PhysicsFixture, TheWorldStepsInFixedStepsOfScaledTime) {
  Crate(world, "Crate", {0, 10, 0});
  Frames(30, 1.0f / 60);  // half a second: 25 steps
  EXPECT_EQ(physics().stepCount(), 25u);
  world.time.timeScale = 0.5f;
  Frames(60, 1.0f / 60);  // another half second of game time
  EXPECT_EQ(physics().stepCount(), 50u);
  world.time.timeScale = 1;
  // One second would be 50 steps. The 45 beyond the limit are dropped, not saved: the next frame
  // of 0.02 s adds exactly one step, where a backlog would make it run five again.
  world.Frame(1.0f);  // a long hitch: at most 5 steps
  EXPECT_EQ(physics().stepCount(), 55u);
  world.Frame(0.02f);
  EXPECT_EQ(physics().stepCount(), 56u);
}

TEST(PhysicsDeterminism, TheSameInputsGiveTheSameMotion) {
  // Builds its world from nothing on each call, so the two runs share no bodies, contacts or
  // leftover time.
  auto run = [] {
    eng::World world;
    eng::GameObject* g = world.CreateObject("Ground");
    g->transform().localPosition = {0, -0.5f, 0};
    g->AddComponent<eng::BoxCollider>()->size = {50, 1, 50};
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i) {
      eng::GameObject* o = world.CreateObject("Box" + std::to_string(i));
      // The boxes are stacked with small shifts and tilts, so they topple and collide with each
      // other. That makes the result sensitive to the order in which contacts are solved.
      o->transform().localPosition = {0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)};
      o->transform().localRotation = eng::Euler(5.0f * i, 7.0f * i, 0);
      o->AddComponent<eng::BoxCollider>();
      bodies.push_back(o->AddComponent<Rigidbody>());
    }
    for (int f = 0; f < 120; ++f) {
      if (f == 30) bodies[3]->AddForce({40, 0, 0}, ForceMode::Impulse);
      world.Frame(1.0f / 60);
    }
    std::vector<float> out;
    for (auto* b : bodies) {
      Vec3 p = b->transform().position();
      Quat q = b->transform().rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return out;
  };
  // Exact equality of 12 * 7 = 84 floats, on purpose without a tolerance. A NaN fails too, as it
  // never equals itself.
  EXPECT_EQ(run(), run());
}

// ---------------------------------------------------------------------------
// Contacts and poses

TEST_F(PhysicsFixture, ALandingBodyReportsOneEnterAndLiftingItOneExit) {
  eng::GameObject* ground = Ground();
  auto* ground_rec = ground->AddComponent<Recorder>();
  Rigidbody* rb = Crate(world, "Crate", {0, 3, 0});
  auto* rec = rb->gameObject()->AddComponent<Recorder>();
  Frames(100);
  EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.02f);
  // The whole log is compared, so a second enter from a small bounce while settling would fail the
  // test.
  EXPECT_EQ(rec->All(), "[CollisionEnter Ground]");
  EXPECT_EQ(ground_rec->All(), "[CollisionEnter Crate]");
  ASSERT_EQ(rec->collisions.size(), 1u);
  const eng::Collision& hit = rec->collisions[0];
  EXPECT_EQ(hit.collider.Get(), ground->GetComponent<eng::BoxCollider>());
  // The ground has a collider but no body, so this side of the report has none to name. The
  // ground's own report below does name the crate's.
  EXPECT_EQ(hit.rigidbody.Get(), nullptr);
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_NEAR(hit.contacts[0].normal.y, 1, 1e-3f);  // from the ground towards the crate
  EXPECT_NEAR(hit.contacts[0].point.y, 0, 0.1f);  // within a step's fall of the floor
  // Fell 2.5 m: about 7 m/s, the ground rising towards it.
  EXPECT_NEAR(hit.relativeVelocity.y, 7.0f, 0.3f);
  // The impulse is given as the receiver felt it: upwards for the crate.
  EXPECT_GT(hit.impulse.y, 0);
  ASSERT_EQ(ground_rec->collisions.size(), 1u);
  EXPECT_EQ(ground_rec->collisions[0].rigidbody.Get(), rb);
  EXPECT_NEAR(ground_rec->collisions[0].contacts[0].normal.y, -1, 1e-3f);

  // Writing the transform must override the body's pose, and the lost contact must be reported in
  // the very next step. That step drops the crate by only about 4 mm, so the body is still above
  // 2.9.
  rb->transform().localPosition = {0, 3, 0};  // picked up by game code: the body follows
  world.Frame(0.02f);
  EXPECT_EQ(rec->All(), "[CollisionEnter Ground, CollisionExit Ground]");
  EXPECT_EQ(ground_rec->Count("CollisionExit Crate"), 1);
  EXPECT_GT(rb->position().y, 2.9f);
}

TEST_F(PhysicsFixture, ABodyIsMadeOfTheCollidersOfItsChildrenToo) {
  Ground();
  eng::GameObject* dog = world.CreateObject("Dog");
  dog->transform().localPosition = {0, 2, 0};
  auto* rb = dog->AddComponent<Rigidbody>();
  eng::GameObject* head = world.CreateObject("Head", dog);
  head->transform().localPosition = {0, 0, 1};
  head->AddComponent<eng::SphereCollider>()->radius = 0.3f;
  // Added after the body and after the child's collider: the order in which the parts arrive may
  // not matter.
  auto* body_box = dog->AddComponent<eng::BoxCollider>();
  body_box->size = {0.6f, 0.6f, 1.2f};
  auto* rec = dog->AddComponent<Recorder>();
  Frames(80);
  EXPECT_EQ(head->GetComponent<eng::SphereCollider>()->attachedRigidbody(), rb);
  // Resting on its body box and head: the box's bottom (0.3 below the pivot) on the floor.
  EXPECT_NEAR(dog->transform().position().y, 0.3f, 0.03f);
  EXPECT_NEAR(head->transform().position().z, dog->transform().position().z + 1, 0.01f);
  // At least one, because two colliders of the same body touch the ground and the count per
  // collider is left open.
  EXPECT_GE(rec->Count("CollisionEnter Ground"), 1);

  // A ray finds the head, not the body, where the head is.
  eng::RaycastHit hit;
  // The box ends at z = 0.6 and the head starts at 0.7, so a ray straight down through the head's
  // centre can't touch the box.
  Vec3 above_head = head->transform().position() + Vec3(0, 3, 0);
  ASSERT_TRUE(physics().Raycast(above_head, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), head);
  EXPECT_EQ(hit.rigidbody(), rb);
}

TEST_F(PhysicsFixture, AColliderParentedUnderABodyBecomesPartOfIt) {
  eng::GameObject* dog = world.CreateObject("Dog");
  dog->transform().localPosition = {0, 10, 0};
  auto* rb = dog->AddComponent<Rigidbody>();
  rb->useGravity = false;
  eng::GameObject* collar = Box("Collar", {3, 10, 0}, {0.5f, 0.5f, 0.5f});
  world.Frame(0.02f);
  EXPECT_EQ(collar->GetComponent<eng::BoxCollider>()->attachedRigidbody(), nullptr);
  // The collar keeps its place in the world, 3 m to the side of the dog; the ray below relies on
  // that x.
  collar->SetParent(dog);
  rb->SetVelocity({0, 0, 5});
  Frames(10);
  EXPECT_EQ(collar->GetComponent<eng::BoxCollider>()->attachedRigidbody(), rb);
  eng::RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({3, 20, collar->transform().position().z}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), collar);
  EXPECT_EQ(hit.rigidbody(), rb);
  // 10 frames at 5 m/s make 1 m. The collar is never moved directly, so it can only get there with
  // the body.
  EXPECT_GT(collar->transform().position().z, 0.8f);
}

TEST_F(PhysicsFixture, DisablingTheRigidbodyLeavesItsCollidersStatic) {
  Ground();
  Rigidbody* rb = Crate(world, "Crate", {0, 5, 0});
  Frames(10);
  Vec3 v = rb->velocity();
  ASSERT_LT(v.y, -1);
  rb->SetEnabled(false);
  // Taken after disabling, so that the frames below show whether gravity still reaches the crate.
  Vec3 held = rb->transform().position();
  Frames(10);
  EXPECT_EQ(rb->transform().position(), held);
  EXPECT_EQ(rb->gameObject()->GetComponent<eng::BoxCollider>()->attachedRigidbody(), nullptr);
  rb->SetEnabled(true);  // back with the speed it had
  EXPECT_NEAR(rb->velocity().y, v.y, 1e-5f);
  Frames(2);
  EXPECT_LT(rb->transform().position().y, held.y);
}

TEST_F(PhysicsFixture, BadBodyInputIsReportedNotApplied) {
  Rigidbody* rb = Crate(world, "Crate", {0, 5, 0});
  rb->useGravity = false;
  rb->mass = -2;
  world.Frame(0.02f);
  EXPECT_TRUE(Logged("Rigidbody on 'Crate': mass must be a number above 0 (got -2); using 1")) << LogText();
  // With the mass of 1 used instead of -2 this gives +1 m/s; the raw value would give -0.5.
  rb->AddForce({1, 0, 0}, ForceMode::Impulse);  // as a 1 kg body
  EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);
  rb->AddForce({std::nanf(""), 0, 0});
  rb->SetVelocity({0, std::numeric_limits<float>::infinity(), 0});
  rb->MovePosition({std::nanf(""), 0, 0});
  EXPECT_TRUE(Logged("Rigidbody on 'Crate': AddForce got a value that is not finite; ignored")) << LogText();
  EXPECT_TRUE(Logged("Rigidbody on 'Crate': SetVelocity got a value that is not finite; ignored"));
  EXPECT_TRUE(Logged("Rigidbody on 'Crate': MovePosition got a value that is not finite; ignored"));
  world.Frame(0.02f);
  Vec3 p = rb->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  // The rejected SetVelocity must leave the old speed whole, not just its finite components.
  EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);
}

// ---------------------------------------------------------------------------
// Scene files

struct ConstraintText {
  const char* json;
  int bits;            // expected, when no error
  const char* error;   // part of the error, or "" when it loads
};

class ConstraintsField : public ::testing::TestWithParam<ConstraintText> {};

struct NoContext : eng::LoadContext {
  // Stays null, so loading constraints may not ask for the world.
  eng::World* w = nullptr;
  std::string root;
  eng::GameObject* FindObject(const std::string&) override { return nullptr; }
  eng::GameObject* FindTemplate(const std::string&) override { return nullptr; }
  const std::string& ContentRoot() const override { return root; }
  eng::World& GetWorld() override { return *w; }
};

TEST_P(ConstraintsField, LoadsNamesListsAndBits) {
  const ConstraintText& c = GetParam();
  NoContext ctx;
  // Starts from a value no case expects, so a failed load that wrote something and a good load
  // that wrote nothing both show up.
  RigidbodyConstraints v = RigidbodyConstraints::FreezePositionZ;
  std::string err = eng::FieldCodec<RigidbodyConstraints>::Load(v, eng::Json::parse(c.json), ctx);
  if (*c.error) {
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_EQ(v, RigidbodyConstraints::FreezePositionZ) << "left as it was";
    return;
  }
  ASSERT_EQ(err, "");
  EXPECT_EQ(static_cast<int>(v), c.bits);
  // Written back out, it reads the same.
  RigidbodyConstraints again = RigidbodyConstraints::None;
  // Loads into a variable that starts at None, so the saved form has to bring back every flag by
  // itself.
  ASSERT_EQ(eng::FieldCodec<RigidbodyConstraints>::Load(again, eng::FieldCodec<RigidbodyConstraints>::Save(v), ctx), "");
  EXPECT_EQ(again, v);
}

// The numbers are sums of flags. The three rotation flags make 16 + 32 + 64 = 112; with
// FreezePositionY (4) that is 116, and FreezePositionX (2) with FreezeRotationZ (64) is 66. 126 is
// all six, and 1 is refused because no flag uses that bit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstraintsField,
    ::testing::Values(ConstraintText{R"("FreezeRotation")", 112, ""}, ConstraintText{R"("None")", 0, ""},
                      ConstraintText{R"(["FreezePositionY", "FreezeRotation"])", 116, ""},
                      ConstraintText{R"(["FreezePositionX", "FreezeRotationZ"])", 66, ""},
                      ConstraintText{"126", 126, ""}, ConstraintText{"20", 20, ""},
                      ConstraintText{R"("FreezeRotationW")", 0, "unknown constraint 'FreezeRotationW'"},
                      ConstraintText{R"(["FreezePositionX", 3])", 0, "item 1: expected a constraint name"},
                      ConstraintText{"1", 0, "not a mix of the freeze flags"},
                      ConstraintText{"true", 0, "expected a constraint name, a list of names or a number"}));

TEST(RigidbodyRegistration, FieldsAreKnownByName) {
  const eng::ClassInfo* info = eng::Registry::Get().Find("Rigidbody");
  ASSERT_NE(info, nullptr);
  // These strings are matched by name, so renaming a registered field breaks this list.
  for (const char* f : {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints", "collisionDetectionMode"})
    EXPECT_NE(info->FindField(f), nullptr) << f;
}

}  // namespace
