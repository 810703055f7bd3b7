// Joints on real Bullet bodies: a cone or a hinge keeps a body at its pivot
// under gravity, a hinge turns only about its axis and within its limits, a
// pair of kinematic bodies is not held until one of them falls, and a joint
// lets go safely when a body leaves the world.
#include "engine/joints.h"
#include "physics_fixture.h"

namespace {

using namespace physics_test;

constexpr float kDt = 1.0f / 60.0f;

class JointTest : public PhysicsFixture {
 protected:
  // A box body of `size` at `at`.
  eng::SceneObject* Body(const std::string& name, Vec3 at, Vec3 size = {0.2f, 1, 0.2f}, bool kinematic = false) {
    eng::SceneObject* o = Box(name, at, size);
    auto* rb = o->Attach<eng::Body>();
    rb->kinematic = kinematic;
    return o;
  }
  eng::BodyJoint* Join(eng::SceneObject* o, eng::JointKind kind, Vec3 pivot, eng::Body* partner = nullptr,
                       Vec3 axis = {0, 1, 0}) {
    world.BeginBatch();
    auto* j = o->Attach<eng::BodyJoint>();
    j->kind = kind;
    j->pivot = pivot;
    j->partner = partner;
    j->axis = axis;
    world.EndBatch();
    return j;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
};

struct HangCase {
  const char* name;
  eng::JointKind kind;
  bool joined;
};
class HangTest : public JointTest, public testing::WithParamInterface<HangCase> {};

TEST_P(HangTest, ABodyHeldToTheWorldStaysAtItsPivot) {
  const HangCase& c = GetParam();
  eng::SceneObject* rod = Body("Rod", {0, 5, 0});
  eng::BodyJoint* joint = c.joined ? Join(rod, c.kind, {0, 0.5f, 0}, nullptr, {1, 0, 0}) : nullptr;
  const Vec3 pivot(0, 5.5f, 0);
  // A push sideways, so that the joint has something to hold.
  rod->Get<eng::Body>()->SetVelocity({2, 0, 0});
  Frames(120);
  const Vec3 top = rod->transform().PointToWorld({0, 0.5f, 0});
  if (c.joined) {
    EXPECT_TRUE(joint->holding());
    EXPECT_LT(eng::Length(top - pivot), 0.05f) << "the rod's top stays on the pivot";
  } else {
    EXPECT_LT(top.y, 2) << "without a joint the rod falls";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HangTest,
                         testing::Values(HangCase{"Cone", eng::JointKind::Cone, true},
                                         HangCase{"Hinge", eng::JointKind::Hinge, true},
                                         HangCase{"None", eng::JointKind::Cone, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JointTest, AHingeTurnsOnlyAboutItsAxisAndStopsAtItsLimit) {
  // A rod held at its top end, lying along +z, hinged about x: gravity swings it down in the y/z plane.
  eng::SceneObject* rod = Body("Rod", {0, 5, 0.5f}, {0.2f, 0.2f, 1});
  eng::BodyJoint* hinge = Join(rod, eng::JointKind::Hinge, {0, 0, -0.5f}, nullptr, {1, 0, 0});
  hinge->lowAngle = -30;
  hinge->highAngle = 30;
  rod->Get<eng::Body>()->SetAngularVelocity({0, 3, 3});  // a twist the hinge must refuse
  Frames(180);
  const Vec3 along = rod->transform().rotation() * Vec3(0, 0, 1);
  EXPECT_LT(std::fabs(along.x), 0.05f) << "no turn about anything but x";
  const float dropped = std::asin(std::clamp(-along.y, -1.0f, 1.0f)) * 57.29578f;
  EXPECT_NEAR(dropped, 30, 6) << "it hangs at its limit, not straight down";
}

TEST_F(JointTest, KinematicBodiesAreNotHeldUntilOneOfThemFalls) {
  eng::SceneObject* chest = Body("Chest", {0, 1.5f, 0}, {0.4f, 0.6f, 0.3f}, true);
  eng::SceneObject* arm = Body("Arm", {0.4f, 1.5f, 0}, {0.1f, 0.6f, 0.1f}, true);
  eng::BodyJoint* shoulder = Join(arm, eng::JointKind::Cone, {0, 0.3f, 0}, chest->Get<eng::Body>());
  Frames(3);
  EXPECT_FALSE(shoulder->holding());
  // Posed while kinematic: the joint takes its rest from the pose it has when it starts to hold.
  arm->transform().SetPosition({0.6f, 1.6f, 0});
  Frames(2);
  arm->Get<eng::Body>()->kinematic = false;
  Frames(1);
  EXPECT_TRUE(shoulder->holding());
  const Vec3 pivot = shoulder->worldPivot();
  Frames(120);
  EXPECT_LT(eng::Length(shoulder->worldPivot() - pivot), 0.05f) << "the arm hangs from the still chest";
}

TEST_F(JointTest, AJointLetsGoWhenItsPartnerLeavesAndHoldsAgainWhenItReturns) {
  Ground();
  eng::SceneObject* anchor = Body("Anchor", {0, 4, 0}, {0.3f, 0.3f, 0.3f}, true);
  eng::SceneObject* bob = Body("Bob", {0, 3, 0}, {0.2f, 0.2f, 0.2f});
  eng::BodyJoint* j = Join(bob, eng::JointKind::Cone, {0, 1, 0}, anchor->Get<eng::Body>());
  Frames(10);
  ASSERT_TRUE(j->holding());
  anchor->Get<eng::Body>()->SetEnabled(false);
  Frames(1);
  EXPECT_FALSE(j->holding());
  Frames(60);
  EXPECT_LT(bob->transform().position().y, 1) << "it falls once let go";
  bob->transform().SetPosition({0, 3, 0});
  anchor->Get<eng::Body>()->SetEnabled(true);
  Frames(1);
  EXPECT_TRUE(j->holding());
  world.Destroy(anchor);
  Frames(2);
  EXPECT_FALSE(j->holding());
  Frames(30);  // stepping on after the partner is gone must not touch it
  j->SetEnabled(false);
  world.Destroy(bob);
  Frames(2);
}

}  // namespace
