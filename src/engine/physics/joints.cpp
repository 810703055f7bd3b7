// Joints on Bullet's hinge and cone-twist constraints.
//
// Assumes bodies come and go as physics_world.cpp has them: a body's
// btRigidBody is in the Bullet world or not, and every way out of the world
// passes RemoveBodyFromWorld, which lets go of the body's joints first. So a
// constraint exists only while both of its bodies are in the world, and no
// constraint ever points at a freed body.
//
// How it works: a joint joins the world's list when enabled. After every
// flush and every read of the scene, SyncJoints looks at each joint: when
// its bodies are in the world and one of them moves under physics it builds
// the constraint from the bodies' poses of that moment (so the rest pose is
// the pose the limbs had when they started to hold); otherwise it drops it.
// A joint whose bodies stay the same keeps its constraint.
#include <algorithm>

#include "physics/internal.h"

namespace eng {

using namespace physics_detail;

struct JointAccess {
  static JointEntry*& Entry(BodyJoint& j) { return j.entry_; }
  static PhysicsWorld*& World(BodyJoint& j) { return j.physics_; }
};

namespace {

constexpr float kRadians = 0.017453292519943295f;

const bool kRegistered = RegisterComponent<BodyJoint>("BodyJoint", [](auto& c) {
  c.Enum("kind", &BodyJoint::kind, JointKindNames());
  c.Field("partner", &BodyJoint::partner);
  c.Field("pivot", &BodyJoint::pivot);
  c.Field("axis", &BodyJoint::axis);
  c.Field("lowAngle", &BodyJoint::lowAngle);
  c.Field("highAngle", &BodyJoint::highAngle);
  c.Field("swingLimit", &BodyJoint::swingLimit);
  c.Field("twistLimit", &BodyJoint::twistLimit);
});

// The body entry of a Body that is in the Bullet world, or null.
BodyEntry* InWorld(Body* rb) {
  BodyEntry* e = rb ? PhysicsAccess::Entry(*rb) : nullptr;
  return e && e->body && e->in_world ? e : nullptr;
}

}  // namespace

const std::vector<std::pair<std::string, JointKind>>& JointKindNames() {
  static const std::vector<std::pair<std::string, JointKind>> names = {{"Hinge", JointKind::Hinge},
                                                                       {"Cone", JointKind::Cone}};
  return names;
}

// ---------------------------------------------------------------------------
// The entry

namespace physics_detail {

void JointEntry::Release() {
  if (constraint && dynamics) dynamics->removeConstraint(constraint.get());
  constraint.reset();
  a = b = nullptr;
}

JointEntry::~JointEntry() {
  Release();
  if (joint) {
    JointAccess::Entry(*joint) = nullptr;
    JointAccess::World(*joint) = nullptr;
  }
}

}  // namespace physics_detail

// ---------------------------------------------------------------------------
// The component

BodyJoint::~BodyJoint() {
  if (entry_ && physics_) {
    auto& joints = PhysicsAccess::Of(*physics_).joints;
    std::erase_if(joints, [this](const std::unique_ptr<JointEntry>& e) { return e->joint == this; });
  }
}

void BodyJoint::OnSwitchOn() {
  if (entry_) return;
  PhysicsWorld& physics = world().GetService<PhysicsWorld>();
  PhysicsWorld::Impl& impl = PhysicsAccess::Of(physics);
  auto e = std::make_unique<JointEntry>();
  e->joint = this;
  e->dynamics = &impl.dynamics;
  entry_ = e.get();
  physics_ = &physics;
  impl.joints.push_back(std::move(e));
  impl.dirty = true;  // the next flush looks at it
}

void BodyJoint::OnSwitchOff() {
  if (!entry_ || !physics_) return;
  auto& joints = PhysicsAccess::Of(*physics_).joints;
  std::erase_if(joints, [this](const std::unique_ptr<JointEntry>& e) { return e->joint == this; });
  entry_ = nullptr;
  physics_ = nullptr;
}

bool BodyJoint::holding() const { return entry_ && entry_->constraint; }

Vec3 BodyJoint::worldPivot() const { return transform().PointToWorld(pivot); }

// ---------------------------------------------------------------------------
// The world's side

void PhysicsWorld::Impl::DropJointsOf(const btRigidBody* body) {
  for (auto& e : joints)
    if (e->constraint && (e->a == body || e->b == body)) e->Release();
}

void PhysicsWorld::Impl::SyncJoints() {
  for (auto& up : joints) {
    JointEntry& e = *up;
    BodyJoint& j = *e.joint;
    Body* own_rb = j.sceneObject()->Get<Body>();
    Body* partner_rb = j.partner.Get();
    if (partner_rb) e.had_partner = true;
    BodyEntry* own = InWorld(own_rb);
    BodyEntry* partner = InWorld(partner_rb);
    // A destroyed partner does not turn the joint into one held to the world.
    const bool partner_ok = partner_rb ? partner != nullptr : !e.had_partner;
    bool usable = j.isLive() && own && partner_ok && own_rb != partner_rb &&
                  (!own->kinematic || (partner && !partner->kinematic));
    if (!usable) {
      e.Release();
      continue;
    }
    btRigidBody* a = own->body.get();
    btRigidBody* b = partner ? partner->body.get() : nullptr;
    if (e.constraint && e.a == a && e.b == b) continue;
    e.Release();

    // One frame at the pivot, its first axis (cone) or third axis (hinge)
    // along the joint's axis, seen from each body.
    Vec3 axis = Normalized(j.transform().rotation() * j.axis);
    if (Length(axis) == 0) axis = kUp;
    const btVector3 along = j.kind == JointKind::Hinge ? btVector3(0, 0, 1) : btVector3(1, 0, 0);
    const btTransform frame(shortestArcQuat(along, ToBt(axis)), ToBt(j.worldPivot()));
    const btTransform in_a = a->getWorldTransform().inverse() * frame;

    // Held to the world: Bullet's fixed body stands at the origin, so its frame is the world frame.
    btRigidBody& other = b ? *b : btTypedConstraint::getFixedBody();
    const btTransform in_b = other.getWorldTransform().inverse() * frame;
    if (j.kind == JointKind::Hinge) {
      auto hinge = std::make_unique<btHingeConstraint>(*a, other, in_a, in_b);
      hinge->setLimit(j.lowAngle * kRadians, j.highAngle * kRadians);
      e.constraint = std::move(hinge);
    } else {
      auto cone = std::make_unique<btConeTwistConstraint>(*a, other, in_a, in_b);
      cone->setLimit(j.swingLimit * kRadians, j.swingLimit * kRadians, j.twistLimit * kRadians);
      e.constraint = std::move(cone);
    }
    dynamics.addConstraint(e.constraint.get(), true);
    e.a = a;
    e.b = b;
    a->activate(true);
    if (b) b->activate(true);
  }
}

}  // namespace eng
