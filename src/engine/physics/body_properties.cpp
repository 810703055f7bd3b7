// A Body's designer fields (mass, kinematic, falls, locks, drag, sweep, the
// object's layer) applied to its Bullet body when they change; read before
// every step and before a call on the body.
#include <cmath>
#include <string>

#include "physics/internal.h"

namespace eng {

using namespace physics_detail;

namespace {

// Bullet's per-second damping factor that gives the designer's drag:
// velocity scaled by 1 / (1 + drag * dt) each step.
float DampingFor(float drag, float dt) {
  // Negated comparisons also catch NaN. For a drag of 1 and a step of 0.02 the result is 1 -
  // 1.02^-50, about 0.63; Bullet raises the remaining 0.37 to the power 0.02, which gives back 1 /
  // 1.02 per step.
  if (!(drag > 0) || !std::isfinite(drag) || !(dt > 0)) return 0;
  double d = 1.0 - std::pow(1.0 + double(drag) * dt, -1.0 / dt);
  return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

}  // namespace

// Compares the designer fields with the copies in the entry and returns early when nothing
// differs. Inertia and sweep sizes also depend on the shape, and gravity and damping on the world
// settings; none of these is compared, so force is needed to apply them again.
void PhysicsWorld::Impl::ApplyBodyProperties(BodyEntry& b, bool force) {
  Body* rb = b.rb;
  btRigidBody* body = b.body.get();
  if (!body) return;
  int layer = rb->sceneObject()->layer;
  bool changed = force || !b.applied || rb->mass != b.mass || rb->kinematic != b.kinematic || rb->falls != b.gravity ||
                 rb->locks != b.locks || rb->linearDamping != b.linearDamping || rb->angularDamping != b.angular_drag ||
                 rb->sweep != b.detection;
  if (!changed) {
    // Bullet takes a body's collision filter when it is added, hence the removal and return.
    if (layer != b.layer) {
      b.layer = layer;
      b.info.layer = layer;
      if (b.in_world) {
        RemoveBodyFromWorld(b);
        AddBodyToWorld(b);
      }
    }
    return;
  }
  // False on the first application, when the entry holds no earlier kinematic value to differ
  // from.
  bool kinematic_switch = b.applied && rb->kinematic != b.kinematic;
  b.applied = true;
  b.mass = rb->mass;
  b.kinematic = rb->kinematic;
  b.gravity = rb->falls;
  b.locks = rb->locks;
  b.linearDamping = rb->linearDamping;
  b.angular_drag = rb->angularDamping;
  b.detection = rb->sweep;
  b.layer = layer;

  float mass = rb->mass;
  if (!(mass > 0) || !std::isfinite(mass)) {
    std::string err =
        "Body on " + Where(*rb) + ": mass must be a number above 0 (got " + FloatText(mass) + "); using 1";
    // The last message is kept so the same bad mass is logged once; a good mass clears it.
    if (err != b.mass_error) Log(err);
    b.mass_error = err;
    mass = 1;
  } else {
    b.mass_error.clear();
  }

  bool in = b.in_world;
  // Bullet sorts bodies into moving and fixed as they are added, so a switch takes the body out
  // before its flags change and puts it back at the end.
  if (in && kinematic_switch) RemoveBodyFromWorld(b);

  // setMassProps marks a body of mass 0 as static, so both flags are cleared before choosing
  // again.
  int flags =
      body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) {
    body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    // The empty placeholder gives no inertia; the zero vector then means torque cannot turn the
    // body.
    if (body->getCollisionShape() != &b.empty) body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    body->setMassProps(mass, inertia);
    // Must be the forcing call: plain setActivationState, which activate uses, does not replace
    // the DISABLE_DEACTIVATION left from a kinematic phase.
    body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
  }
  // Refreshes the world-space inverse inertia, which Twist reads, from the new local one.
  body->updateInertiaTensor();

  int bflags = body->getFlags();
  if (b.gravity) {
    body->setFlags(bflags & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(ToBt(owner.settings_.gravity));
  } else {
    // Without the flag, Bullet would give the body the world's gravity again when it is added.
    body->setFlags(bflags | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  float dt = owner.settings_.stepSeconds;
  body->setDamping(DampingFor(rb->linearDamping, dt), DampingFor(rb->angularDamping, dt));

  auto free_axis = [&](BodyLocks f) { return HasLock(b.locks, f) ? 0.0f : 1.0f; };
  body->setLinearFactor(
      btVector3(free_axis(BodyLocks::LockMoveX), free_axis(BodyLocks::LockMoveY), free_axis(BodyLocks::LockMoveZ)));
  body->setAngularFactor(
      btVector3(free_axis(BodyLocks::LockTurnX), free_axis(BodyLocks::LockTurnY), free_axis(BodyLocks::LockTurnZ)));

  // The three modes other than Discrete are treated alike. With a bounding radius of 1, a body
  // moving over 0.5 in a step is swept as a sphere of radius 0.4; a threshold of 0 turns sweeping
  // off.
  if (b.detection != SweepMode::Discrete && body->getCollisionShape() != &b.empty) {
    btVector3 c;
    btScalar r;
    body->getCollisionShape()->getBoundingSphere(c, r);
    body->setCcdMotionThreshold(r * 0.5f);
    body->setCcdSweptSphereRadius(r * 0.4f);
  } else {
    body->setCcdMotionThreshold(0);
  }

  b.info.layer = layer;
  b.info.dynamic = !b.kinematic;
  if (in && kinematic_switch) AddBodyToWorld(b);
}

}  // namespace eng
