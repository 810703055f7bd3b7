// The Body component: designer fields read by the physics world before
// each step (so switching kinematic or locks at run time just works),
// and the calls game code makes between steps.
//
// Pushes: Force and Acceleration act over the
// next internal step (they are cleared after it), Impulse and VelocityChange
// change the velocity at once. Calls on a kinematic body that would push it
// are ignored, as are calls while the body is out of the world (disabled);
// velocities set then are kept and given to the body when it joins.
// Non-finite input is refused with a log line naming the object.
#include <cmath>

#include "physics/internal.h"

namespace eng {

using namespace physics_detail;

namespace {

// Refresh runs before the entry is read, so field edits made since the last step reach the Bullet
// body before a caller uses it. It takes a non-const Body, hence the cast, which lets const
// getters share this path. Null means there is no Bullet body to act on, and callers handle that
// themselves.
btRigidBody* BodyOf(const Body& rb, PhysicsWorld* physics) {
  if (!physics) return nullptr;
  physics->Refresh(const_cast<Body&>(rb));
  const BodyEntry* b = PhysicsAccess::Entry(rb);
  return b ? b->body.get() : nullptr;
}

// Callers run this before touching any state, so a refused value leaves the body as it was. The
// what argument is the method name put in the log line.
bool CheckFinite(Body& rb, const char* what, Vec3 v) {
  if (Finite(v)) return true;
  rb.world().log.Line("Body on " + Where(rb) + ": " + what + " got a value that is not finite; ignored");
  return false;
}

}  // namespace

// Covers a component destroyed while still registered, which would otherwise leave the world
// holding a dangling pointer.
Body::~Body() {
  if (physics_) physics_->Unregister(this);
}

void Body::OnSwitchOn() { world().GetService<PhysicsWorld>().Register(this); }

void Body::OnSwitchOff() {
  if (physics_) physics_->Unregister(this);
}

Vec3 Body::velocity() const {
  if (btRigidBody* b = BodyOf(*this, physics_)) return FromBt(b->getLinearVelocity());
  return kept_velocity_;
}

// Without a Bullet body the value goes to kept_velocity_, which velocity() then returns. The
// kinematic test comes after that branch, so a kinematic body out of the world still keeps the
// value, while one in the world ignores it.
void Body::SetVelocity(Vec3 v) {
  if (!CheckFinite(*this, "SetVelocity", v)) return;
  btRigidBody* b = BodyOf(*this, physics_);
  if (!b) {
    kept_velocity_ = v;
    return;
  }
  if (kinematic) return;
  // setLinearVelocity does not apply the linear factor itself, so locked axes are zeroed here:
  // with LockMoveY, (3, 5, 0) becomes (3, 0, 0).
  b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
  b->activate(true);
}

Vec3 Body::angularVelocity() const {
  if (btRigidBody* b = BodyOf(*this, physics_)) return FromBt(b->getAngularVelocity());
  return kept_angular_velocity_;
}

void Body::SetAngularVelocity(Vec3 w) {
  if (!CheckFinite(*this, "SetAngularVelocity", w)) return;
  btRigidBody* b = BodyOf(*this, physics_);
  if (!b) {
    kept_angular_velocity_ = w;
    return;
  }
  if (kinematic) return;
  // As with linear velocity, Bullet stores the spin as given, so locked turn axes must be masked
  // by hand.
  b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
  b->activate(true);
}

Vec3 Body::position() const {
  if (btRigidBody* b = BodyOf(*this, physics_)) return FromBt(b->getWorldTransform().getOrigin());
  return transform().position();
}

Quat Body::rotation() const {
  // Bullet builds this quaternion from a rotation matrix, so rounding can leave it slightly off
  // unit length.
  if (btRigidBody* b = BodyOf(*this, physics_)) return glm::normalize(FromBt(b->getWorldTransform().getRotation()));
  return transform().rotation();
}

// Bullet's force and impulse calls multiply by the linear factor themselves; only the
// VelocityChange case, which writes the velocity directly, has to do so here.
void Body::Push(Vec3 force, PushKind mode) {
  if (!CheckFinite(*this, "Push", force)) return;
  btRigidBody* b = BodyOf(*this, physics_);
  // The zero test also protects the division below, since a body without mass has an inverse mass
  // of 0.
  if (!b || kinematic || b->getInvMass() == 0) return;
  btVector3 f = ToBt(force);
  btScalar m = 1 / b->getInvMass();
  switch (mode) {
    case PushKind::Force:
      b->applyCentralForce(f);
      break;
    case PushKind::Acceleration:
      // Multiplying by the mass cancels the division Bullet does when it integrates: an
      // acceleration of 3 on a mass of 2 is applied as a force of 6.
      b->applyCentralForce(f * m);
      break;
    case PushKind::Impulse:
      b->applyCentralImpulse(f);
      break;
    case PushKind::VelocityChange:
      b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
      break;
  }
  // Applying a force or impulse does not wake a sleeping Bullet body, so without this the push
  // could have no visible effect.
  b->activate(true);
}

void Body::PushAt(Vec3 force, Vec3 point, PushKind mode) {
  if (!CheckFinite(*this, "PushAt", force) || !CheckFinite(*this, "PushAt", point)) return;
  btRigidBody* b = BodyOf(*this, physics_);
  if (!b || kinematic || b->getInvMass() == 0) return;
  btVector3 f = ToBt(force);
  // The point is in world space, while Bullet wants the arm from the centre of mass, also along
  // world axes.
  btVector3 rel = ToBt(point) - b->getCenterOfMassPosition();
  btScalar m = 1 / b->getInvMass();
  switch (mode) {
    case PushKind::Force:
      b->applyForce(f, rel);
      break;
    case PushKind::Acceleration:
      b->applyForce(f * m, rel);
      break;
    case PushKind::Impulse:
      b->applyImpulse(f, rel);
      break;
    case PushKind::VelocityChange:
      // Scaling by mass makes the centre gain exactly the given velocity on free axes. The spin
      // that comes with it still depends on the arm and the inertia.
      b->applyImpulse(f * m, rel);
      break;
  }
  b->activate(true);
}

void Body::Twist(Vec3 torque, PushKind mode) {
  if (!CheckFinite(*this, "Twist", torque)) return;
  btRigidBody* b = BodyOf(*this, physics_);
  if (!b || kinematic || b->getInvMass() == 0) return;
  btVector3 t = ToBt(torque);
  switch (mode) {
    case PushKind::Force:
      b->applyTorque(t);
      break;
    case PushKind::Impulse:
      b->applyTorqueImpulse(t);
      break;
    case PushKind::Acceleration:
    case PushKind::VelocityChange: {
      // Whatever the body's inertia: an angular acceleration (over one step)
      // or a change of spin now.
      btVector3 dw = t * b->getAngularFactor();
      if (mode == PushKind::Acceleration) {
        // Torque is inertia times angular acceleration, so the world inverse inertia is inverted
        // back. A body with zero inverse inertia, as with no real shape, has no such matrix and
        // gets no torque.
        btMatrix3x3 inv = b->getInvInertiaTensorWorld();
        if (std::fabs(inv.determinant()) > 1e-12f) b->applyTorque(inv.inverse() * dw);
      } else {
        b->setAngularVelocity(b->getAngularVelocity() + dw);
      }
      break;
    }
  }
  b->activate(true);
}

// Has three outcomes: with no Bullet body only the transform moves, a kinematic body gets a
// pending target stored in its entry, and a dynamic body jumps at once. In the kinematic case
// neither the transform nor position() changes during this call.
void Body::MoveTo(Vec3 p) {
  if (!CheckFinite(*this, "MoveTo", p)) return;
  btRigidBody* b = BodyOf(*this, physics_);
  BodyEntry* e = entry_;
  if (!b || !e) {
    transform().SetPosition(p);
    return;
  }
  if (kinematic) {
    e->has_move_position = true;
    e->move_position = p;
    return;
  }
  btTransform t = b->getWorldTransform();
  t.setOrigin(ToBt(p));
  b->setWorldTransform(t);
  // Bullet derives the poses it hands out between steps from the interpolation transform; left at
  // the old place, it would let a stale pose show after the jump.
  b->setInterpolationWorldTransform(t);
  b->activate(true);
  transform().SetPosition(p);
  // Recorded by reading the transform back, not by copying p, so it matches what a later read
  // returns, including rounding through parent objects.
  e->written_position = ReadPose(transform()).position;
}

void Body::TurnTo(Quat q) {
  if (!Finite(q)) {
    world().log.Line("Body on " + Where(*this) + ": TurnTo got a rotation that is not finite; ignored");
    return;
  }
  // Callers may pass any finite length. glm turns a zero-length quaternion into the identity.
  q = glm::normalize(q);
  btRigidBody* b = BodyOf(*this, physics_);
  BodyEntry* e = entry_;
  if (!b || !e) {
    transform().SetRotation(q);
    return;
  }
  if (kinematic) {
    e->has_move_rotation = true;
    e->move_rotation = q;
    return;
  }
  btTransform t = b->getWorldTransform();
  t.setRotation(ToBt(q));
  b->setWorldTransform(t);
  b->setInterpolationWorldTransform(t);
  b->activate(true);
  transform().SetRotation(q);
  e->written_rotation = ReadPose(transform()).rotation;
}

// False for a kinematic body and for one out of the world, so false does not imply movement.
bool Body::IsResting() const {
  btRigidBody* b = BodyOf(*this, physics_);
  return b && !kinematic && b->getActivationState() == ISLAND_SLEEPING;
}

void Body::Rest() {
  btRigidBody* b = BodyOf(*this, physics_);
  if (!b || kinematic) return;
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  // Velocities are cleared first, so that a later wake does not resume the old motion.
  b->setActivationState(ISLAND_SLEEPING);
}

void Body::Wake() {
  if (btRigidBody* b = BodyOf(*this, physics_)) b->activate(true);
}

// ---------------------------------------------------------------------------
// Constraints in scene files

const std::vector<std::pair<std::string, BodyLocks>>& BodyLockNames() {
  using C = BodyLocks;
  static const std::vector<std::pair<std::string, C>> names = {
      {"None", C::None},           {"LockMoveX", C::LockMoveX}, {"LockMoveY", C::LockMoveY},
      {"LockMoveZ", C::LockMoveZ}, {"LockTurnX", C::LockTurnX}, {"LockTurnY", C::LockTurnY},
      {"LockTurnZ", C::LockTurnZ}, {"LockMove", C::LockMove},   {"LockTurn", C::LockTurn},
      {"LockAll", C::LockAll},
  };
  return names;
}

// Writes one string when a name matches exactly, otherwise a list. LockMoveX with LockMoveZ gives
// those two names; LockMove with LockTurnY gives "LockMove", "LockTurnY".
Json FieldCodec<BodyLocks>::Save(const BodyLocks& v) {
  for (auto& [n, c] : BodyLockNames())
    if (c == v) return Json(n);
  // A mix: the largest named groups first, then single axes.
  Json out = Json::array();
  int left = static_cast<int>(v);
  // A group is taken only when all its bits are set, and its bits then leave the remainder so its
  // axes are not listed again.
  for (const char* group : {"LockMove", "LockTurn"})
    for (auto& [n, c] : BodyLockNames())
      if (n == group && (left & static_cast<int>(c)) == static_cast<int>(c)) {
        out.push_back(n);
        left &= ~static_cast<int>(c);
      }
  for (auto& [n, c] : BodyLockNames()) {
    int bits = static_cast<int>(c);
    // True for a single set bit only, which skips None and the groups.
    if (bits && (bits & (bits - 1)) == 0 && (left & bits)) {
      out.push_back(n);
      left &= ~bits;
    }
  }
  return out;
}

// Accepts a name, a list of names or an integer, and returns an empty string on success. The
// result is gathered in a local and assigned at the end, so a failed load leaves v untouched. An
// empty list loads as no bits, and repeated names do no harm because bits are combined with OR.
std::string FieldCodec<BodyLocks>::Load(BodyLocks& v, const Json& j, LoadContext&) {
  auto names_list = [] {
    std::string list;
    for (auto& [n, c] : BodyLockNames()) list += (list.empty() ? "" : ", ") + n;
    return list;
  };
  auto by_name = [&](const std::string& s, int& bits) -> std::string {
    for (auto& [n, c] : BodyLockNames())
      if (n == s) {
        bits |= static_cast<int>(c);
        return "";
      }
    return "unknown constraint '" + s + "' (expected " + names_list() + ")";
  };
  int bits = 0;
  if (j.is_number_integer()) {
    int n = j.get<int>();
    if (n & ~static_cast<int>(BodyLocks::LockAll))
      return "constraint bits " + std::to_string(n) + " are not a mix of the freeze flags (2..64)";
    bits = n;
  } else if (j.is_string()) {
    if (auto err = by_name(j.get<std::string>(), bits); !err.empty()) return err;
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_string()) return "item " + std::to_string(i) + ": expected a constraint name";
      if (auto err = by_name(j[i].get<std::string>(), bits); !err.empty())
        return "item " + std::to_string(i) + ": " + err;
    }
  } else {
    return "expected a constraint name, a list of names or a number";
  }
  v = static_cast<BodyLocks>(bits);
  return "";
}

namespace {
// Runs as a static initialiser. The strings are the field names used for saved data, so renaming
// one breaks files that use it.
const bool kRegistered = RegisterComponent<Body>("Body", [](auto& c) {
  c.Field("mass", &Body::mass);
  c.Field("linearDamping", &Body::linearDamping);
  c.Field("angularDamping", &Body::angularDamping);
  c.Field("falls", &Body::falls);
  c.Field("kinematic", &Body::kinematic);
  c.Field("locks", &Body::locks);
  c.Enum("sweep", &Body::sweep,
         {{"Discrete", SweepMode::Discrete},
          {"Continuous", SweepMode::Continuous},
          {"ContinuousDynamic", SweepMode::ContinuousDynamic},
          {"ContinuousSpeculative", SweepMode::ContinuousSpeculative}});
});
}  // namespace

}  // namespace eng
