// The Rigidbody component: designer fields read by the physics world before
// each step (so switching isKinematic or constraints at run time just works),
// and the calls game code makes between steps.
//
// Forces follow the designer's runtime: Force and Acceleration act over the
// next internal step (they are cleared after it), Impulse and VelocityChange
// change the velocity at once. Calls on a kinematic body that would push it
// are ignored, as are calls while the body is out of the world (disabled);
// velocities set then are kept and given to the body when it joins.
// Non-finite input is refused with a log line naming the object.
#include "physics/internal.h"

#include <cmath>

namespace eng {

using namespace physics_detail;

namespace {

// Refreshes first and looks the entry up afterwards, so callers work on the current Bullet body;
// they fetch it anew in each call and do not keep it. Null means there is no Bullet body now, and
// each caller has its own fallback. The const_cast lets const getters refresh too.
btRigidBody* BodyOf(const Rigidbody& rb, PhysicsWorld* physics) {
  if (!physics) return nullptr;
  physics->Refresh(const_cast<Rigidbody&>(rb));
  const BodyEntry* b = PhysicsAccess::Entry(rb);
  return b ? b->body.get() : nullptr;
}

// `what` names the calling method in the log. Callers must return on false, before they change
// anything.
bool CheckFinite(Rigidbody& rb, const char* what, Vec3 v) {
  if (Finite(v)) return true;
  rb.world().log.Line("Rigidbody on " + Where(rb) + ": " + what + " got a value that is not finite; ignored");
  return false;
}

}  // namespace

// Covers a component destroyed without OnDisable, which would otherwise leave the physics world
// holding a dead pointer.
Rigidbody::~Rigidbody() {
  if (physics_) physics_->Unregister(this);
}

void Rigidbody::OnEnable() { world().GetService<PhysicsWorld>().Register(this); }

void Rigidbody::OnDisable() {
  if (physics_) physics_->Unregister(this);
}

Vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = BodyOf(*this, physics_)) return FromBt(b->getLinearVelocity());
  return kept_velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (!CheckFinite(*this, "SetVelocity", v)) return;
  btRigidBody* b = BodyOf(*this, physics_);
  if (!b) {
    // Stored even for a kinematic body, because the isKinematic check comes only after this
    // branch.
    kept_velocity_ = v;
    return;
  }
  if (isKinematic) return;
  // The factor scales each axis, so a locked one stays still: (3, 5, 2) with factor (1, 0, 1)
  // becomes (3, 0, 2).
  b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
  // Bullet does not move a sleeping body, so without this the new velocity would wait until
  // something else woke it.
  b->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = BodyOf(*this, physics_)) return FromBt(b->getAngularVelocity());
  return kept_angular_velocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (!CheckFinite(*this, "SetAngularVelocity", w)) return;
  btRigidBody* b = BodyOf(*this, physics_);
  if (!b) {
    kept_angular_velocity_ = w;
    return;
  }
  if (isKinematic) return;
  b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
  b->activate(true);
}

// Reads the Bullet body when there is one, and the Transform only otherwise.
Vec3 Rigidbody::position() const {
  if (btRigidBody* b = BodyOf(*this, physics_)) return FromBt(b->getWorldTransform().getOrigin());
  return transform().position();
}

Quat Rigidbody::rotation() const {
  // Turning Bullet's rotation matrix into a quaternion can leave rounding error; normalizing
  // removes it.
  if (btRigidBody* b = BodyOf(*this, physics_)) return glm::normalize(FromBt(b->getWorldTransform().getRotation()));
  return transform().rotation();
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (!CheckFinite(*this, "AddForce", force)) return;
  btRigidBody* b = BodyOf(*this, physics_);
  // An inverse mass of 0 is Bullet's mark for an immovable body; it would also make the division
  // below fail.
  if (!b || isKinematic || b->getInvMass() == 0) return;
  btVector3 f = ToBt(force);
  btScalar m = 1 / b->getInvMass();
  // With mass 2, f = (10, 0, 0) and a step of 0.02 s, the speed gained is 0.1 for Force, 0.2 for
  // Acceleration, 5 for Impulse and 10 for VelocityChange.
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    case ForceMode::Acceleration: b->applyCentralForce(f * m); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    // Bullet's force and impulse calls apply the linear factor themselves; setting the velocity
    // directly does not, so it is done here.
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
  }
  b->activate(true);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 point, ForceMode mode) {
  if (!CheckFinite(*this, "AddForceAtPosition", force) || !CheckFinite(*this, "AddForceAtPosition", point)) return;
  btRigidBody* b = BodyOf(*this, physics_);
  if (!b || isKinematic || b->getInvMass() == 0) return;
  btVector3 f = ToBt(force);
  // The lever arm from the centre of mass, in world axes. A force (0, 10, 0) at rel (1, 0, 0) also
  // gives a torque of (0, 0, 10); one through the centre does not turn the body.
  btVector3 rel = ToBt(point) - b->getCenterOfMassPosition();
  btScalar m = 1 / b->getInvMass();
  switch (mode) {
    case ForceMode::Force: b->applyForce(f, rel); break;
    case ForceMode::Acceleration: b->applyForce(f * m, rel); break;
    case ForceMode::Impulse: b->applyImpulse(f, rel); break;
    // Multiplying by the mass cancels Bullet's division by it, so the linear velocity changes by f
    // whatever the body weighs, while the spin still depends on its inertia.
    case ForceMode::VelocityChange: b->applyImpulse(f * m, rel); break;
  }
  b->activate(true);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (!CheckFinite(*this, "AddTorque", torque)) return;
  btRigidBody* b = BodyOf(*this, physics_);
  if (!b || isKinematic || b->getInvMass() == 0) return;
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
      // Whatever the body's inertia: an angular acceleration (over one step)
      // or a change of spin now.
      btVector3 dw = t * b->getAngularFactor();
      if (mode == ForceMode::Acceleration) {
        // Torque is inertia times angular acceleration, and Bullet holds only the inverse inertia,
        // so it is inverted back: an inverse of 0.25 about an axis and a wanted 3 give a torque of
        // 12. A determinant near zero has no usable inverse, and no torque is applied then.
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

void Rigidbody::MovePosition(Vec3 p) {
  if (!CheckFinite(*this, "MovePosition", p)) return;
  btRigidBody* b = BodyOf(*this, physics_);
  BodyEntry* e = entry_;
  if (!b || !e) {
    // With no Bullet body there is nothing to keep in step, so the Transform is moved directly.
    transform().SetPosition(p);
    return;
  }
  if (isKinematic) {
    // Only the target is recorded; the steps carry the body there. Another call before that
    // replaces it, and the Transform does not change here.
    e->has_move_position = true;
    e->move_position = p;
    return;
  }
  // A dynamic body jumps at once, keeping its rotation and velocity.
  btTransform t = b->getWorldTransform();
  t.setOrigin(ToBt(p));
  b->setWorldTransform(t);
  // Bullet keeps a second pose for interpolation; it has to jump too, or the two would disagree.
  b->setInterpolationWorldTransform(t);
  b->activate(true);
  transform().SetPosition(p);
  // Read back after the Transform is set, so the entry holds exactly what the Transform now
  // reports, including rounding under a parent.
  e->written_position = ReadPose(transform()).position;
}

void Rigidbody::MoveRotation(Quat q) {
  if (!Finite(q)) {
    world().log.Line("Rigidbody on " + Where(*this) + ": MoveRotation got a rotation that is not finite; ignored");
    return;
  }
  // Both Bullet and the Transform expect a unit quaternion. GLM turns an all-zero one into the
  // identity.
  q = glm::normalize(q);
  btRigidBody* b = BodyOf(*this, physics_);
  BodyEntry* e = entry_;
  if (!b || !e) {
    transform().SetRotation(q);
    return;
  }
  if (isKinematic) {
    e->has_move_rotation = true;
    e->move_rotation = q;
    return;
  }
  // Starts from the current pose so that the position is kept; the rest mirrors MovePosition.
  btTransform t = b->getWorldTransform();
  t.setRotation(ToBt(q));
  b->setWorldTransform(t);
  b->setInterpolationWorldTransform(t);
  b->activate(true);
  transform().SetRotation(q);
  e->written_rotation = ReadPose(transform()).rotation;
}

// False for a kinematic body and for one without a Bullet body.
bool Rigidbody::IsSleeping() const {
  btRigidBody* b = BodyOf(*this, physics_);
  return b && !isKinematic && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  btRigidBody* b = BodyOf(*this, physics_);
  if (!b || isKinematic) return;
  // The velocities are cleared first, or the body would resume its old motion when woken.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  // Unlike Sleep this has no kinematic check; `true` makes Bullet activate kinematic bodies as
  // well.
  if (btRigidBody* b = BodyOf(*this, physics_)) b->activate(true);
}

// ---------------------------------------------------------------------------
// Constraints in scene files

const std::vector<std::pair<std::string, RigidbodyConstraints>>& RigidbodyConstraintNames() {
  using C = RigidbodyConstraints;
  // Save writes single axes in this order, and Load's error text lists the names in it too.
  static const std::vector<std::pair<std::string, C>> names = {
      {"None", C::None},
      {"FreezePositionX", C::FreezePositionX},
      {"FreezePositionY", C::FreezePositionY},
      {"FreezePositionZ", C::FreezePositionZ},
      {"FreezeRotationX", C::FreezeRotationX},
      {"FreezeRotationY", C::FreezeRotationY},
      {"FreezeRotationZ", C::FreezeRotationZ},
      {"FreezePosition", C::FreezePosition},
      {"FreezeRotation", C::FreezeRotation},
      {"FreezeAll", C::FreezeAll},
  };
  return names;
}

// An exact match is saved as one string, anything else as a list: frozen position plus the Y
// rotation becomes ["FreezePosition", "FreezeRotationY"].
Json FieldCodec<RigidbodyConstraints>::Save(const RigidbodyConstraints& v) {
  for (auto& [n, c] : RigidbodyConstraintNames())
    if (c == v) return Json(n);
  // A mix: the largest named groups first, then single axes.
  Json out = Json::array();
  int left = static_cast<int>(v);
  for (const char* group : {"FreezePosition", "FreezeRotation"})
    for (auto& [n, c] : RigidbodyConstraintNames())
      if (n == group && (left & static_cast<int>(c)) == static_cast<int>(c)) {
        out.push_back(n);
        // Clearing the group's bits keeps its axes from being written again one by one.
        left &= ~static_cast<int>(c);
      }
  for (auto& [n, c] : RigidbodyConstraintNames()) {
    int bits = static_cast<int>(c);
    // Keeps names with exactly one bit: 4 & 3 is 0, but 6 & 5 is 4, so groups are passed over, and
    // `bits &&` drops None.
    if (bits && (bits & (bits - 1)) == 0 && (left & bits)) {
      out.push_back(n);
      left &= ~bits;
    }
  }
  return out;
}

// Returns an empty string on success. `v` is assigned only at the very end, so a failed load
// leaves it as it was.
std::string FieldCodec<RigidbodyConstraints>::Load(RigidbodyConstraints& v, const Json& j, LoadContext&) {
  auto names_list = [] {
    std::string list;
    for (auto& [n, c] : RigidbodyConstraintNames()) list += (list.empty() ? "" : ", ") + n;
    return list;
  };
  auto by_name = [&](const std::string& s, int& bits) -> std::string {
    for (auto& [n, c] : RigidbodyConstraintNames())
      if (n == s) {
        // Bits are or-ed together, so repeated or overlapping names in a list do no harm.
        bits |= static_cast<int>(c);
        return "";
      }
    return "unknown constraint '" + s + "' (expected " + names_list() + ")";
  };
  int bits = 0;
  if (j.is_number_integer()) {
    int n = j.get<int>();
    // Any bit outside FreezeAll is refused; 0 passes and means the same as "None".
    if (n & ~static_cast<int>(RigidbodyConstraints::FreezeAll))
      return "constraint bits " + std::to_string(n) + " are not a mix of the freeze flags (2..64)";
    bits = n;
  } else if (j.is_string()) {
    if (auto err = by_name(j.get<std::string>(), bits); !err.empty()) return err;
  } else if (j.is_array()) {
    // An empty list loads as no constraints. Item numbers in errors count from 0.
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_string()) return "item " + std::to_string(i) + ": expected a constraint name";
      if (auto err = by_name(j[i].get<std::string>(), bits); !err.empty()) return "item " + std::to_string(i) + ": " + err;
    }
  } else {
    return "expected a constraint name, a list of names or a number";
  }
  v = static_cast<RigidbodyConstraints>(bits);
  return "";
}

namespace {
// Registration happens while static objects are initialized. The quoted names are the keys and
// values used for the fields, so renaming one breaks scenes that already use it.
const bool kRegistered = RegisterComponent<Rigidbody>("Rigidbody", [](auto& c) {
  c.Field("mass", &Rigidbody::mass);
  c.Field("drag", &Rigidbody::drag);
  c.Field("angularDrag", &Rigidbody::angularDrag);
  c.Field("useGravity", &Rigidbody::useGravity);
  c.Field("isKinematic", &Rigidbody::isKinematic);
  c.Field("constraints", &Rigidbody::constraints);
  c.Enum("collisionDetectionMode", &Rigidbody::collisionDetectionMode,
         {{"Discrete", CollisionDetectionMode::Discrete},
          {"Continuous", CollisionDetectionMode::Continuous},
          {"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic},
          {"ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative}});
});
}  // namespace

}  // namespace eng
