// The physics service: one Bullet world per game World.
//
// Assumes components tell it when they join and leave (OnSwitchOn/OnSwitchOff,
// and their destructors as a last resort), and that it is the only thing
// adding objects to its Bullet world.
//
// How it works:
//   * Every shape and Body has an entry, kept in the order it joined.
//     Joining only marks things dirty; Flush() (before each step, query and
//     body access) attaches colliders to the nearest Body up their
//     hierarchy, builds shapes and puts Bullet objects into the world. A body
//     is one btRigidBody whose shape is its solid colliders (a compound when
//     there are several or one sits off the pivot); its triggers are separate
//     objects carried along with it. Static colliders, controllers and
//     carried triggers are plain btCollisionObjects.
//   * A custom broadphase filter keeps only pairs worth looking at: one side
//     must move (a body or a controller), solid pairs need a dynamic body,
//     and the layer table must let the layers meet.
//   * OnPhysics accumulates scaled time and runs fixed steps. Before the
//     steps, static and controller poses, shape edits, layer and property
//     changes are read from the scene; kinematic bodies travel to their
//     target across the frame's steps, so what they push sees a velocity.
//     After each step dynamic bodies write their pose back, and the contact
//     manifolds are compared with the last step's pairs to send enter and
//     exit notices (exits first, then enters, each in id order).
//   * Leaving the world ends a shape's pairs at once; the exits go out
//     after the books are straight, so a handler may disable or destroy
//     anything.
#include "physics/internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng {

using namespace physics_detail;

namespace {
// Solid shapes this close count as touching (Bullet keeps resting contacts
// a hair apart or a hair inside).
constexpr float kTouchDistance = 0.005f;

// Bullet's per-second damping factor that gives the designer's drag:
// velocity scaled by 1 / (1 + drag * dt) each step.
float DampingFor(float drag, float dt) {
  if (!(drag > 0) || !std::isfinite(drag) || !(dt > 0)) return 0;
  double d = 1.0 - std::pow(1.0 + double(drag) * dt, -1.0 / dt);
  return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

}  // namespace

namespace physics_detail {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

std::string Where(const Component& c) {
  SceneObject* o = c.sceneObject();
  if (!o) return "(no object)";
  std::string s = "'";
  s += o->Path();
  s += '\'';
  return s;
}

std::string VecText(Vec3 v) {
  std::string s = "(";
  s += FloatText(v.x);
  s += ", ";
  s += FloatText(v.y);
  s += ", ";
  s += FloatText(v.z);
  s += ')';
  return s;
}

Pose ReadPose(const Transform& t) {
  if (!t.sceneObject()->parent()) return {t.localPosition, t.localRotation, t.localScale};
  return {t.position(), t.rotation(), t.worldScale()};
}

}  // namespace physics_detail

PhysicsSettings DefaultPhysicsSettings() { return PhysicsSettings{}; }

const std::vector<std::pair<std::string, PushKind>>& PushKindNames() {
  static const std::vector<std::pair<std::string, PushKind>> names = {
      {"Force", PushKind::Force},
      {"Acceleration", PushKind::Acceleration},
      {"Impulse", PushKind::Impulse},
      {"VelocityChange", PushKind::VelocityChange},
  };
  return names;
}

bool WorldBox::Contains(Vec3 p) const {
  Vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool WorldBox::Intersects(const WorldBox& o) const {
  Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

// ---------------------------------------------------------------------------
// Impl: set-up

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o), world(o.world()) {
  filter.impl = this;
  dynamics.getPairCache()->setOverlapFilterCallback(&filter);
  // Static objects sleep and are re-boxed by hand when their transform moves.
  dynamics.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  joints.clear();  // constraints let go of the bodies first
  for (auto& b : bodies)
    if (b && b->in_world) dynamics.removeRigidBody(b->body.get());
  for (auto& c : colliders)
    if (c && c->in_world) dynamics.removeCollisionObject(c->object.get());
  bodies.clear();  // compounds refer to the colliders' shapes
  colliders.clear();
}

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const ObjectInfo* a = InfoOf(static_cast<btCollisionObject*>(p0->m_clientObject));
  const ObjectInfo* b = InfoOf(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return false;
  if (a->body && a->body == b->body) return false;  // a body and the triggers it carries
  if (a->mesh_under_body && a->mesh_under_body == b->body) return false;  // nor its own mesh
  if (b->mesh_under_body && b->mesh_under_body == a->body) return false;
  if (!a->moving && !b->moving) return false;
  if (!a->trigger && !b->trigger && !a->dynamic && !b->dynamic) return false;
  return impl->Meets(a->layer, b->layer);
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
  impl_ = std::make_unique<Impl>(*this);
  impl_->dynamics.setGravity(physics_detail::ToBt(settings_.gravity));
  impl_->dynamics.getSolverInfo().m_numIterations = settings_.solverIterations;
}

PhysicsWorld::~PhysicsWorld() {
  // Components still in the world forget it (the World destroys objects
  // before services, so this only happens to ones kept alive elsewhere).
  for (auto& c : impl_->colliders)
    if (c && c->shape) {
      PhysicsAccess::Entry(*c->shape) = nullptr;
      PhysicsAccess::World(*c->shape) = nullptr;
    }
  for (auto& b : impl_->bodies)
    if (b && b->rb) {
      PhysicsAccess::Entry(*b->rb) = nullptr;
      PhysicsAccess::World(*b->rb) = nullptr;
    }
  impl_.reset();
}

std::string PhysicsWorld::SetSettings(const PhysicsSettings& s) {
  if (!Finite(s.gravity)) return "physics settings: gravity " + VecText(s.gravity) + " is not finite";
  if (!(s.stepSeconds > 0) || !std::isfinite(s.stepSeconds))
    return "physics settings: stepSeconds must be above 0 (got " + FloatText(s.stepSeconds) + ")";
  if (s.maxStepsPerFrame < 1) return "physics settings: maxStepsPerFrame must be at least 1 (got " + std::to_string(s.maxStepsPerFrame) + ")";
  if (s.solverIterations < 1)
    return "physics settings: solverIterations must be at least 1 (got " + std::to_string(s.solverIterations) + ")";
  bool step_changed = s.stepSeconds != settings_.stepSeconds;
  settings_ = s;
  impl_->dynamics.getSolverInfo().m_numIterations = s.solverIterations;
  SetGravity(s.gravity);
  if (step_changed)  // drag is turned into per-step damping
    for (auto& b : impl_->bodies)
      if (b) b->applied = false;
  return "";
}

void PhysicsWorld::SetGravity(Vec3 g) {
  if (!Finite(g)) {
    impl_->Log("physics: gravity " + VecText(g) + " is not finite; kept " + VecText(settings_.gravity));
    return;
  }
  settings_.gravity = g;
  impl_->dynamics.setGravity(ToBt(g));  // bodies without falls keep their own zero
  for (auto& b : impl_->bodies)
    if (b && b->body) b->body->activate(true);
}

void PhysicsWorld::SeparateLayers(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    impl_->Log("physics: SeparateLayers: layers must be 0..31 (got " + std::to_string(a) + " and " +
               std::to_string(b) + ")");
    return;
  }
  bool was = LayersSeparated(a, b);
  if (ignore) {
    impl_->ignore[a] |= 1u << b;
    impl_->ignore[b] |= 1u << a;
  } else {
    impl_->ignore[a] &= ~(1u << b);
    impl_->ignore[b] &= ~(1u << a);
  }
  if (was != ignore) impl_->RefilterAll();
}

bool PhysicsWorld::LayersSeparated(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return !impl_->Meets(a, b);
}

size_t PhysicsWorld::shapeCount() const {
  size_t n = 0;
  for (auto& c : impl_->colliders)
    if (c) ++n;
  return n;
}

size_t PhysicsWorld::bodyCount() const {
  size_t n = 0;
  for (auto& b : impl_->bodies)
    if (b) ++n;
  return n;
}

size_t PhysicsWorld::zonePairCount() const { return impl_->trigger_pairs.size(); }
size_t PhysicsWorld::contactPairCount() const { return impl_->contact_pairs.size(); }

// ---------------------------------------------------------------------------
// Joining and leaving

void PhysicsWorld::Register(Shape* c) {
  if (!c || PhysicsAccess::Entry(*c)) return;
  impl_->AddCollider(c);
}

void PhysicsWorld::Unregister(Shape* c) {
  if (!c) return;
  ShapeEntry* e = PhysicsAccess::Entry(*c);
  if (!e) return;
  std::vector<Notice> notices;
  impl_->RemoveCollider(e, notices);
  impl_->Deliver(notices);
}

void PhysicsWorld::Register(Body* rb) {
  if (!rb || PhysicsAccess::Entry(*rb)) return;
  impl_->AddBody(rb);
}

void PhysicsWorld::Unregister(Body* rb) {
  if (!rb) return;
  BodyEntry* b = PhysicsAccess::Entry(*rb);
  if (b) impl_->RemoveBody(b);
}

ShapeEntry* PhysicsWorld::Impl::AddCollider(Shape* c) {
  auto e = std::make_unique<ShapeEntry>();
  e->id = next_id++;
  e->shape = c;
  e->ref = c;
  e->controller = dynamic_cast<Walker*>(c);
  e->is_mesh = dynamic_cast<MeshShape*>(c) != nullptr;
  e->info.shape = e.get();
  e->layer = c->sceneObject()->layer;
  ShapeEntry* raw = e.get();
  PhysicsAccess::Entry(*c) = raw;
  PhysicsAccess::World(*c) = &owner;
  by_id[raw->id] = raw;
  raw->slot = colliders.size();
  colliders.push_back(std::move(e));
  dirty = true;
  return raw;
}

void PhysicsWorld::Impl::RemoveCollider(ShapeEntry* e, std::vector<Notice>& out) {
  // Pairs end now; exits for the ones that were announced.
  for (uint64_t other : e->partners) {
    PairKey key = MakeKey(e->id, other);
    for (int which = 0; which < 2; ++which) {
      auto& pairs = which == 0 ? trigger_pairs : contact_pairs;
      auto it = pairs.find(key);
      if (it == pairs.end()) continue;
      if (it->second.announced) {
        Notice n{which == 0 ? Notice::Kind::TriggerExit : Notice::Kind::CollisionExit, key, it->second, {}, {}, {}, {}, {}};
        out.push_back(std::move(n));
      }
      pairs.erase(it);
    }
    DropPartner(other, e->id);
  }
  e->partners.clear();

  if (BodyEntry* b = e->body) {
    if (!e->trigger) {
      ReleaseBodyShape(*b);
      std::erase(b->parts, e);
    } else {
      std::erase(b->triggers, e);
    }
    e->body = nullptr;
  }
  RemoveOwnObject(*e);
  if (e->shape) {
    PhysicsAccess::Entry(*e->shape) = nullptr;
    PhysicsAccess::World(*e->shape) = nullptr;
  }
  by_id.erase(e->id);
  holes = true;
  colliders[e->slot].reset();  // compacted at the next flush
  dirty = true;
}

BodyEntry* PhysicsWorld::Impl::AddBody(Body* rb) {
  auto b = std::make_unique<BodyEntry>();
  b->id = next_id++;
  b->rb = rb;
  b->ref = rb;
  b->info.role = Role::Body;
  b->info.body = b.get();
  b->info.moving = true;
  BodyEntry* raw = b.get();
  PhysicsAccess::Entry(*rb) = raw;
  PhysicsAccess::World(*rb) = &owner;
  raw->slot = bodies.size();
  bodies.push_back(std::move(b));
  MarkSubtreeDirty(rb->sceneObject());
  dirty = true;
  return raw;
}

void PhysicsWorld::Impl::RemoveBody(BodyEntry* b) {
  Body* rb = b->rb;
  if (b->body && rb) {
    PhysicsAccess::KeptVelocity(*rb) = FromBt(b->body->getLinearVelocity());
    PhysicsAccess::KeptAngularVelocity(*rb) = FromBt(b->body->getAngularVelocity());
  }
  ReleaseBodyShape(*b);
  for (ShapeEntry* e : b->parts) {
    e->body = nullptr;
    e->dirty = true;
  }
  for (ShapeEntry* e : b->triggers) {
    e->body = nullptr;
    e->dirty = true;
  }
  for (auto& c : b->holds_meshes ? colliders : no_colliders)
    if (c && c->info.mesh_under_body == b) {
      c->info.mesh_under_body = nullptr;
      c->dirty = true;
    }
  b->parts.clear();
  b->triggers.clear();
  if (rb) {
    PhysicsAccess::Entry(*rb) = nullptr;
    PhysicsAccess::World(*rb) = nullptr;
  }
  holes = true;
  bodies[b->slot].reset();
  dirty = true;
}

BodyEntry* PhysicsWorld::Impl::FindBodyFor(const Shape* c) const {
  if (const auto* e = PhysicsAccess::Entry(*c); e && (e->controller || e->is_mesh)) return nullptr;
  for (SceneObject* o = c->sceneObject(); o; o = o->parent())
    for (Body* rb : o->GetAll<Body>())
      if (BodyEntry* b = PhysicsAccess::Entry(*rb)) return b;
  return nullptr;
}

void PhysicsWorld::Impl::MarkSubtreeDirty(SceneObject* root) {
  for (Shape* c : root->GetAllBelow<Shape>(true))
    if (ShapeEntry* e = PhysicsAccess::Entry(*c)) e->dirty = true;
  dirty = true;
}

void PhysicsWorld::Impl::AddPartner(ShapeEntry* e, uint64_t other) {
  if (std::find(e->partners.begin(), e->partners.end(), other) == e->partners.end()) e->partners.push_back(other);
}

void PhysicsWorld::Impl::DropPartner(uint64_t id, uint64_t other) {
  auto it = by_id.find(id);
  if (it == by_id.end()) return;
  ShapeEntry* e = it->second;
  // Still a partner if the other kind of pair remains.
  PairKey key = MakeKey(id, other);
  if (trigger_pairs.count(key) || contact_pairs.count(key)) return;
  std::erase(e->partners, other);
}

// ---------------------------------------------------------------------------
// Building

bool PhysicsWorld::Impl::ShapeChanged(const ShapeEntry& e) const {
  if (!e.built) return true;
  const Shape* c = e.shape;
  ShapeDesc d = c->Describe();
  const ShapeDesc& o = e.desc;
  if (d.kind != o.kind || d.center != o.center || d.size != o.size || d.radius != o.radius || d.height != o.height ||
      d.direction != o.direction)
    return true;
  if (c->shapeRevision() != e.revision) return true;
  if (e.controller && e.controller_key[0] != e.controller->contactGap) return true;
  return false;
}

btTransform PhysicsWorld::Impl::ColliderWorldTransform(const ShapeEntry& e) const {
  if (e.info.role == Role::BodyTrigger && e.body && e.body->body) return e.body->body->getWorldTransform() * e.local;
  Pose p = ReadPose(e.shape->transform());
  if (e.controller) {
    Vec3 c = p.position + p.rotation * (e.controller->center * p.scale);
    return btTransform(btQuaternion::getIdentity(), ToBt(c));  // upright whatever the object's turn
  }
  return ToBt(p.position, p.rotation) * e.offset;
}

void PhysicsWorld::Impl::RemoveOwnObject(ShapeEntry& e) {
  if (e.object && e.in_world) dynamics.removeCollisionObject(e.object.get());
  e.in_world = false;
}

void PhysicsWorld::Impl::ReaddObject(ShapeEntry& e) {
  if (!e.object || !e.in_world) return;
  dynamics.removeCollisionObject(e.object.get());
  dynamics.addCollisionObject(e.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::PlaceOwnObject(ShapeEntry& e) {
  if (!e.bt_shape) {
    RemoveOwnObject(e);
    return;
  }
  if (!e.object) e.object = std::make_unique<btCollisionObject>();
  btCollisionObject* o = e.object.get();
  bool was_in = e.in_world;
  if (was_in) {
    dynamics.removeCollisionObject(o);
    e.in_world = false;
  }
  o->setCollisionShape(e.bt_shape.get());
  e.info.shape = &e;
  e.info.body = e.body;
  e.info.role = e.controller ? Role::Controller : (e.body ? Role::BodyTrigger : Role::Static);
  e.info.layer = e.layer;
  e.info.trigger = e.trigger;
  e.info.moving = e.info.role != Role::Static;
  e.info.dynamic = false;
  int flags = e.info.role == Role::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
  if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  o->setUserPointer(&e.info);
  o->setWorldTransform(ColliderWorldTransform(e));
  o->setInterpolationWorldTransform(o->getWorldTransform());
  dynamics.addCollisionObject(o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  // Static objects sleep so that sleeping bodies resting on them are left alone.
  // Static solids sleep; triggers never do, or a body that came to rest inside
  // (or under) a trigger would never be seen entering or leaving it.
  o->forceActivationState(e.info.role == Role::Static && !e.trigger ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  e.in_world = true;
  e.pose = ReadPose(e.shape->transform());
  e.pose_known = true;
}

void PhysicsWorld::Impl::RebuildCollider(ShapeEntry& e) {
  e.dirty = false;
  Shape* c = e.shape;
  BodyEntry* nb = FindBodyFor(c);
  bool trig = !e.controller && c->isZone;
  bool shape_change = ShapeChanged(e) || ReadPose(c->transform()).scale != e.scale;
  e.layer = c->sceneObject()->layer;
  e.parent = c->sceneObject()->parent();
  if (nb != e.body || trig != e.trigger || shape_change) {
    if (BodyEntry* ob = e.body) {
      if (!e.trigger) {
        ReleaseBodyShape(*ob);
        std::erase(ob->parts, &e);
      } else {
        std::erase(ob->triggers, &e);
      }
    }
    RemoveOwnObject(e);
    if (shape_change) {
      if (e.controller) BuildControllerShapes(e);
      else BuildShape(e, c->Describe(), ReadPose(c->transform()).scale);
    }
    e.body = nb;
    e.trigger = trig;
    if (nb) {
      if (!trig) {
        nb->parts.push_back(&e);
        std::sort(nb->parts.begin(), nb->parts.end(), [](auto* x, auto* y) { return x->id < y->id; });
        ReleaseBodyShape(*nb);
      } else {
        nb->triggers.push_back(&e);
        ReleaseBodyShape(*nb);  // the rebuild works out where the trigger sits on the body
      }
    }
  }
  if (e.is_mesh) {
    // Meshes are static; one under a body must at least not hit the body.
    BodyEntry* holder = nullptr;
    for (SceneObject* o = c->sceneObject(); o && !holder; o = o->parent())
      for (Body* rb : o->GetAll<Body>())
        if ((holder = PhysicsAccess::Entry(*rb))) break;
    if (holder && holder != e.info.mesh_under_body)
      Log("MeshShape on " + Where(*c) + ": under the Body on " + Where(*holder->rb) +
          "; a mesh shape is static and is not part of the body (use boxes, spheres or capsules)");
    if (holder) holder->holds_meshes = true;
    if (holder != e.info.mesh_under_body) {
      e.info.mesh_under_body = holder;
      if (e.in_world) ReaddObject(e);
    }
  }
  if (!e.body || e.trigger) {
    if (e.body && e.body->shape_dirty) return;  // placed once its body is rebuilt
    PlaceOwnObject(e);
  } else {
    RemoveOwnObject(e);
  }
}

void PhysicsWorld::Impl::DropBodyShape(BodyEntry& b) {
  if (b.in_world) RemoveBodyFromWorld(b);
  if (b.body) b.body->setCollisionShape(&b.empty);
  b.compound.reset();
  b.shape_parts.clear();
}

void PhysicsWorld::Impl::ReleaseBodyShape(BodyEntry& b) {
  DropBodyShape(b);
  b.shape_dirty = true;
  dirty = true;
}

void PhysicsWorld::Impl::AddBodyToWorld(BodyEntry& b) {
  if (b.in_world || !b.body) return;
  dynamics.addRigidBody(b.body.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  b.in_world = true;
  if (b.kinematic) b.body->forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyEntry& b) {
  if (!b.in_world) return;
  if (!joints.empty()) DropJointsOf(b.body.get());
  dynamics.removeRigidBody(b.body.get());
  b.in_world = false;
}

void PhysicsWorld::Impl::RebuildBody(BodyEntry& b) {
  DropBodyShape(b);
  b.shape_dirty = false;
  Body* rb = b.rb;
  Pose bp = ReadPose(rb->transform());
  btTransform body_t = ToBt(bp.position, bp.rotation);
  btTransform inv = body_t.inverse();

  for (ShapeEntry* p : b.parts)
    if (p->bt_shape) b.shape_parts.push_back(p);
  btCollisionShape* bt_shape = &b.empty;
  if (!b.shape_parts.empty()) {
    std::vector<btTransform> locals;
    for (ShapeEntry* p : b.shape_parts) {
      Pose pp = ReadPose(p->shape->transform());
      p->local = inv * (ToBt(pp.position, pp.rotation) * p->offset);
      p->pose = pp;
      p->pose_known = true;
      locals.push_back(p->local);
    }
    const btTransform& l0 = locals[0];
    bool plain = b.shape_parts.size() == 1 && l0.getOrigin().length2() < 1e-12f &&
                 l0.getRotation().angleShortestPath(btQuaternion::getIdentity()) < 1e-6f;
    if (plain) {
      bt_shape = b.shape_parts[0]->bt_shape.get();
    } else {
      b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.shape_parts.size()));
      for (size_t i = 0; i < b.shape_parts.size(); ++i) b.compound->addChildShape(locals[i], b.shape_parts[i]->bt_shape.get());
      bt_shape = b.compound.get();
    }
  }
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, bt_shape, btVector3(1, 1, 1));
    ci.m_startWorldTransform = body_t;
    b.body = std::make_unique<btRigidBody>(ci);
    b.body->setLinearVelocity(ToBt(PhysicsAccess::KeptVelocity(*rb)));
    b.body->setAngularVelocity(ToBt(PhysicsAccess::KeptAngularVelocity(*rb)));
    b.body->setSleepingThresholds(0.05f, 0.05f);
  } else {
    b.body->setCollisionShape(bt_shape);
    b.body->setWorldTransform(body_t);
    b.body->setInterpolationWorldTransform(body_t);
  }
  b.body->setUserPointer(&b.info);
  b.written_position = bp.position;
  b.written_rotation = bp.rotation;
  ApplyBodyProperties(b, true);
  AddBodyToWorld(b);
  for (ShapeEntry* t : b.triggers) {
    Pose tp = ReadPose(t->shape->transform());
    t->local = inv * (ToBt(tp.position, tp.rotation) * t->offset);
    PlaceOwnObject(*t);
  }
}

void PhysicsWorld::Impl::ApplyBodyProperties(BodyEntry& b, bool force) {
  Body* rb = b.rb;
  btRigidBody* body = b.body.get();
  if (!body) return;
  int layer = rb->sceneObject()->layer;
  bool changed = force || !b.applied || rb->mass != b.mass || rb->kinematic != b.kinematic ||
                 rb->falls != b.gravity || rb->locks != b.locks || rb->linearDamping != b.linearDamping ||
                 rb->angularDamping != b.angular_drag || rb->sweep != b.detection;
  if (!changed) {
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
    std::string err = "Body on " + Where(*rb) + ": mass must be a number above 0 (got " + FloatText(mass) + "); using 1";
    if (err != b.mass_error) Log(err);
    b.mass_error = err;
    mass = 1;
  } else {
    b.mass_error.clear();
  }

  bool in = b.in_world;
  if (in && kinematic_switch) RemoveBodyFromWorld(b);

  int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) {
    body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (body->getCollisionShape() != &b.empty) body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    body->setMassProps(mass, inertia);
    body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
  }
  body->updateInertiaTensor();

  int bflags = body->getFlags();
  if (b.gravity) {
    body->setFlags(bflags & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(ToBt(owner.settings_.gravity));
  } else {
    body->setFlags(bflags | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  float dt = owner.settings_.stepSeconds;
  body->setDamping(DampingFor(rb->linearDamping, dt), DampingFor(rb->angularDamping, dt));

  auto free_axis = [&](BodyLocks f) { return HasLock(b.locks, f) ? 0.0f : 1.0f; };
  body->setLinearFactor(btVector3(free_axis(BodyLocks::LockMoveX),
                                  free_axis(BodyLocks::LockMoveY),
                                  free_axis(BodyLocks::LockMoveZ)));
  body->setAngularFactor(btVector3(free_axis(BodyLocks::LockTurnX),
                                   free_axis(BodyLocks::LockTurnY),
                                   free_axis(BodyLocks::LockTurnZ)));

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

void PhysicsWorld::Impl::RefilterAll() {
  for (auto& b : bodies)
    if (b && b->in_world) {
      RemoveBodyFromWorld(*b);
      AddBodyToWorld(*b);
    }
  for (auto& c : colliders)
    if (c) ReaddObject(*c);
}

void PhysicsWorld::Impl::Flush() {
  if (!dirty) return;
  dirty = false;
  for (size_t i = 0; i < colliders.size(); ++i)
    if (auto& e = colliders[i]; e && e->dirty) RebuildCollider(*e);
  for (auto& b : bodies)
    if (b && b->shape_dirty) RebuildBody(*b);
  if (holes) {
    holes = false;
    std::erase_if(colliders, [](const std::unique_ptr<ShapeEntry>& p) { return !p; });
    std::erase_if(bodies, [](const std::unique_ptr<BodyEntry>& p) { return !p; });
    for (size_t i = 0; i < colliders.size(); ++i) colliders[i]->slot = i;
    for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->slot = i;
  }
  if (!joints.empty()) SyncJoints();
}

// ---------------------------------------------------------------------------
// Stepping

void PhysicsWorld::Flush() { impl_->Flush(); }

void PhysicsWorld::Refresh(Body& rb) {
  impl_->Flush();
  if (BodyEntry* b = PhysicsAccess::Entry(rb)) impl_->ApplyBodyProperties(*b, false);
}

void PhysicsWorld::ReadPlacements() {
  impl_->Flush();
  for (auto& e : impl_->colliders) {
    if (!e || !e->in_world || e->info.role == Role::BodyTrigger) continue;
    Pose p = ReadPose(e->shape->transform());
    if (e->pose_known && p == e->pose) continue;
    e->object->setWorldTransform(impl_->ColliderWorldTransform(*e));
    impl_->dynamics.updateSingleAabb(e->object.get());
    e->pose = p;
    e->pose_known = true;
  }
}

void PhysicsWorld::Impl::SyncFromScene() {
  Flush();
  for (auto& up : colliders) {
    if (!up) continue;
    ShapeEntry& e = *up;
    Shape* c = e.shape;
    Pose p = ReadPose(c->transform());
    if (p.scale != e.scale || ShapeChanged(e) || (!e.controller && c->isZone != e.trigger) ||
        c->sceneObject()->parent() != e.parent) {
      e.dirty = true;
      dirty = true;
      continue;  // rebuilt (and placed) by the flush below
    }
    int layer = c->sceneObject()->layer;
    if (layer != e.layer) {
      e.layer = layer;
      e.info.layer = layer;
      ReaddObject(e);
    }
    if (e.in_world && e.info.role != Role::BodyTrigger && (!e.pose_known || !(p == e.pose))) {
      e.object->setWorldTransform(ColliderWorldTransform(e));
      dynamics.updateSingleAabb(e.object.get());
      e.pose = p;
      e.pose_known = true;
    }
  }
  // (Parts of a body that move relative to it are not followed: the body is
  // one rigid shape. A scale or shape edit rebuilds it.)
  Flush();

  for (auto& up : bodies) {
    if (!up || !up->body) continue;
    BodyEntry& b = *up;
    ApplyBodyProperties(b, false);
    Pose bp = ReadPose(b.rb->transform());
    if (b.kinematic) {
      b.kinematic_from = b.body->getWorldTransform();
      Vec3 to_p = b.has_move_position ? b.move_position : bp.position;
      Quat to_q = b.has_move_rotation ? b.move_rotation : bp.rotation;
      b.write_kinematic = b.has_move_position || b.has_move_rotation;
      b.has_move_position = b.has_move_rotation = false;
      b.kinematic_to = ToBt(to_p, to_q);
      b.kinematic_travel = !(b.kinematic_from == b.kinematic_to);
    } else if (bp.position != b.written_position || bp.rotation != b.written_rotation) {
      // Game code moved the object: the body jumps there.
      btTransform t = ToBt(bp.position, bp.rotation);
      b.body->setWorldTransform(t);
      b.body->setInterpolationWorldTransform(t);
      b.body->activate(true);
      b.written_position = bp.position;
      b.written_rotation = bp.rotation;
      if (b.in_world) dynamics.updateSingleAabb(b.body.get());
    }
  }
  if (!joints.empty()) SyncJoints();
}

void PhysicsWorld::Impl::StepOnce(int index, int count) {
  for (auto& up : bodies) {
    if (!up || !up->body || !up->in_world) continue;
    BodyEntry& b = *up;
    if (b.kinematic) {
      if (b.kinematic_travel) {
        if (index + 1 == count) {
          b.body->setWorldTransform(b.kinematic_to);
        } else {
          btScalar t = btScalar(index + 1) / btScalar(count);
          btTransform x;
          x.setOrigin(b.kinematic_from.getOrigin().lerp(b.kinematic_to.getOrigin(), t));
          x.setRotation(b.kinematic_from.getRotation().slerp(b.kinematic_to.getRotation(), t));
          b.body->setWorldTransform(x);
        }
      }
    } else {
      b.velocity_before = FromBt(b.body->getLinearVelocity());
      b.before_step = b.body->getWorldTransform();
    }
    for (ShapeEntry* t : b.triggers)
      if (t->in_world) t->object->setWorldTransform(b.body->getWorldTransform() * t->local);
  }
  float dt = owner.settings_.stepSeconds;
  dynamics.stepSimulation(dt, 0, dt);
}

void PhysicsWorld::Impl::WriteBack() {
  for (auto& up : bodies) {
    if (!up || !up->body || !up->in_world || up->kinematic) continue;
    BodyEntry& b = *up;
    btRigidBody* body = b.body.get();
    if (!body->isActive()) continue;
    btTransform t = body->getWorldTransform();
    // Frozen axes stay exactly where they were (the solver's position
    // correction could nudge them otherwise).
    BodyLocks c = b.locks;
    if (c != BodyLocks::None) {
      btVector3 o = t.getOrigin();
      const btVector3& was = b.before_step.getOrigin();
      if (HasLock(c, BodyLocks::LockMoveX)) o.setX(was.x());
      if (HasLock(c, BodyLocks::LockMoveY)) o.setY(was.y());
      if (HasLock(c, BodyLocks::LockMoveZ)) o.setZ(was.z());
      t.setOrigin(o);
      if (HasLock(c, BodyLocks::LockTurn)) {
        t.setBasis(b.before_step.getBasis());
        body->setAngularVelocity(btVector3(0, 0, 0));
      }
      body->setWorldTransform(t);
      body->setInterpolationWorldTransform(t);
    }
    Transform& tr = b.rb->transform();
    tr.SetPosition(FromBt(t.getOrigin()));
    tr.SetRotation(glm::normalize(FromBt(t.getRotation())));
    Pose now = ReadPose(tr);
    b.written_position = now.position;
    b.written_rotation = now.rotation;
  }
}

void PhysicsWorld::OnPhysics(float dt) {
  Impl& m = *impl_;
  if (!std::isfinite(dt) || dt < 0) {
    if (!m.warned_dt) m.Log("physics: frame time " + FloatText(dt) + " is not a usable number; the step is skipped");
    m.warned_dt = true;
    return;
  }
  if (dt == 0) return;
  double fixed = settings_.stepSeconds;
  m.accumulator += dt;
  int n = static_cast<int>(std::floor(m.accumulator / fixed + 1e-6));
  if (n <= 0) return;
  if (n > settings_.maxStepsPerFrame) {
    n = settings_.maxStepsPerFrame;
    m.accumulator = 0;  // the rest of a long frame is dropped
  } else {
    m.accumulator = std::max(0.0, m.accumulator - n * fixed);
  }

  m.SyncFromScene();
  for (int i = 0; i < n; ++i) {
    if (i > 0) m.Flush();  // handlers may have changed the world
    m.StepOnce(i, n);
    m.WriteBack();
    ++step_count_;
    if (i + 1 == n) {
      for (auto& b : m.bodies)
        if (b && b->body && b->kinematic && b->write_kinematic) {
          const btTransform& t = b->body->getWorldTransform();
          b->rb->transform().SetPosition(FromBt(t.getOrigin()));
          b->rb->transform().SetRotation(glm::normalize(FromBt(t.getRotation())));
          b->write_kinematic = false;
        }
    }
    std::vector<Notice> notices;
    m.UpdatePairs(notices);
    m.Deliver(notices);
  }
}

void PhysicsWorld::OnSceneUnloaded() {
  Impl& m = *impl_;
  // Every shape and body of the unloaded scene left in its OnSwitchOff; an
  // entry whose component is gone would be a leak, so report and drop it.
  for (auto& c : m.colliders) {
    if (!c || c->ref) continue;
    m.Log("physics: a shape was still in the world after its object was destroyed; removed");
    std::vector<Notice> ignored;
    c->shape = nullptr;  // gone; do not touch it
    m.RemoveCollider(c.get(), ignored);
  }
  for (auto& b : m.bodies) {
    if (!b || b->ref) continue;
    m.Log("physics: a Body was still in the world after its object was destroyed; removed");
    b->rb = nullptr;
    m.RemoveBody(b.get());
  }
  std::erase_if(m.trigger_pairs, [](auto& kv) { return !kv.second.a || !kv.second.b; });
  std::erase_if(m.contact_pairs, [](auto& kv) { return !kv.second.a || !kv.second.b; });
  m.Flush();
}

// ---------------------------------------------------------------------------
// Pairs and notices

ShapeEntry* PhysicsWorld::Impl::Resolve(const ObjectInfo* info, int child) const {
  if (!info) return nullptr;
  if (info->role != Role::Body) return info->shape;
  const BodyEntry* b = info->body;
  if (!b || b->shape_parts.empty()) return nullptr;
  if (b->shape_parts.size() == 1) return b->shape_parts[0];
  if (child >= 0 && child < static_cast<int>(b->shape_parts.size())) return b->shape_parts[child];
  return b->shape_parts[0];
}

PairState PhysicsWorld::Impl::MakePair(ShapeEntry* x, ShapeEntry* y) const {
  if (x->id > y->id) std::swap(x, y);
  PairState p;
  p.a = x->shape;
  p.b = y->shape;
  auto body_object = [](ShapeEntry* e) -> SceneObject* {
    if (!e->body || !e->body->rb) return nullptr;
    SceneObject* o = e->body->rb->sceneObject();
    return o == e->shape->sceneObject() ? nullptr : o;
  };
  p.body_object_a = body_object(x);
  p.body_object_b = body_object(y);
  return p;
}

void PhysicsWorld::Impl::UpdatePairs(std::vector<Notice>& out) {
  // Every touching point of the step, as (kind, pair) -> point; sorted, the
  // points of a pair sit together and pairs come in key order, as in the books.
  touching.clear();
  int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int k = m->getNumContacts();
    if (k == 0) continue;
    const ObjectInfo* ia = InfoOf(m->getBody0());
    const ObjectInfo* ib = InfoOf(m->getBody1());
    if (!ia || !ib) continue;
    bool trig = ia->trigger || ib->trigger;
    // For a trigger one overlapping point is enough, unless a body's parts
    // need telling apart.
    auto single = [](const ObjectInfo* i) { return i->role != Role::Body || i->body->shape_parts.size() <= 1; };
    bool one_point = trig && single(ia) && single(ib);
    for (int j = 0; j < k; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      float d = pt.getDistance();
      if (trig ? d >= 0 : d > kTouchDistance) continue;
      ShapeEntry* ca = Resolve(ia, pt.m_index0);
      ShapeEntry* cb = Resolve(ib, pt.m_index1);
      if (!ca || !cb || ca == cb) continue;
      Touching t;
      t.key = MakeKey(ca->id, cb->id);
      t.trigger = trig;
      t.x = ca;
      t.y = cb;
      if (!trig) {
        // m_normalWorldOnB points from body 1 towards body 0.
        Vec3 n = FromBt(pt.m_normalWorldOnB);
        if (ca->id > cb->id) n = -n;
        t.point = {(FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f, n, d};
        t.impulse = n * pt.getAppliedImpulse();
      }
      touching.push_back(t);
      if (one_point) break;
    }
  }
  std::sort(touching.begin(), touching.end(), [](const Touching& x, const Touching& y) {
    return x.trigger != y.trigger ? x.trigger : x.key < y.key;
  });
  size_t split = 0;
  while (split < touching.size() && touching[split].trigger) ++split;

  auto velocity_of = [](ShapeEntry* e) -> Vec3 {
    if (!e->body || !e->body->body) return Vec3(0);
    return e->body->kinematic ? FromBt(e->body->body->getLinearVelocity()) : e->body->velocity_before;
  };
  auto body_ref = [](ShapeEntry* e) -> Ref<Body> { return e->body ? Ref<Body>(e->body->rb) : Ref<Body>(); };

  // Walk each book alongside this step's pairs: a pair only in the book has
  // ended, one only in the step has begun. Exits go out before enters.
  std::vector<Notice> enters;
  for (int which = 0; which < 2; ++which) {
    bool trig = which == 0;
    auto& pairs = trig ? trigger_pairs : contact_pairs;
    size_t g = trig ? 0 : split, end = trig ? split : touching.size();
    auto it = pairs.begin();
    while (it != pairs.end() || g < end) {
      if (it != pairs.end() && (g >= end || it->first < touching[g].key)) {
        if (it->second.announced)
          out.push_back(Notice{trig ? Notice::Kind::TriggerExit : Notice::Kind::CollisionExit, it->first, it->second, {}, {}, {}, {}, {}});
        PairKey key = it->first;
        it = pairs.erase(it);
        DropPartner(key.a, key.b);
        DropPartner(key.b, key.a);
        continue;
      }
      PairKey key = touching[g].key;
      size_t g2 = g;
      while (g2 < end && touching[g2].key == key) ++g2;
      if (it != pairs.end() && it->first == key) {
        ++it;  // still touching
      } else {
        ShapeEntry* x = touching[g].x;
        ShapeEntry* y = touching[g].y;
        PairState p = MakePair(x, y);
        pairs.emplace_hint(it, key, p);
        AddPartner(x, y->id);
        AddPartner(y, x->id);
        if (trig) {
          enters.push_back(Notice{Notice::Kind::TriggerEnter, key, p, {}, {}, {}, {}, {}});
        } else {
          ContactSet cs;
          for (size_t i = g; i < g2; ++i) {
            cs.points.push_back(touching[i].point);
            cs.impulse += touching[i].impulse;
          }
          ShapeEntry* lo = x->id < y->id ? x : y;
          ShapeEntry* hi = lo == x ? y : x;
          enters.push_back(Notice{Notice::Kind::CollisionEnter, key, p, std::move(cs), velocity_of(lo), velocity_of(hi),
                                  body_ref(lo), body_ref(hi)});
        }
      }
      g = g2;
    }
  }
  for (Notice& n : enters) out.push_back(std::move(n));
}

void PhysicsWorld::Impl::ForTargets(const Ref<Shape>& c, const Ref<SceneObject>& body_object,
                                    const std::function<void(Component&)>& fn) {
  Shape* col = c.Get();
  if (!col) return;
  world.ForEachComponentOf(col->sceneObject(), fn);
  if (SceneObject* bo = body_object.Get(); bo && c && bo != col->sceneObject()) world.ForEachComponentOf(bo, fn);
}

void PhysicsWorld::Impl::Deliver(std::vector<Notice>& notices) {
  for (Notice& n : notices) {
    PairState& p = n.pair;
    if (!p.a || !p.b) continue;
    switch (n.kind) {
      case Notice::Kind::TriggerEnter:
      case Notice::Kind::CollisionEnter: {
        auto& pairs = n.kind == Notice::Kind::TriggerEnter ? trigger_pairs : contact_pairs;
        auto it = pairs.find(n.key);
        if (it == pairs.end()) continue;  // ended before it could be announced
        it->second.announced = true;
        break;
      }
      default:
        break;
    }
    Ref<Shape> a = p.a, b = p.b;
    if (n.kind == Notice::Kind::TriggerEnter || n.kind == Notice::Kind::TriggerExit) {
      bool enter = n.kind == Notice::Kind::TriggerEnter;
      ForTargets(a, p.body_object_a, [&](Component& c) {
        if (Shape* other = b.Get()) enter ? c.OnZoneEnter(*other) : c.OnZoneExit(*other);
      });
      ForTargets(b, p.body_object_b, [&](Component& c) {
        if (Shape* other = a.Get()) enter ? c.OnZoneEnter(*other) : c.OnZoneExit(*other);
      });
      continue;
    }
    bool enter = n.kind == Notice::Kind::CollisionEnter;
    auto make = [&](bool for_a) {
      Contact col;
      const Ref<Shape>& self = for_a ? a : b;
      const Ref<Shape>& other = for_a ? b : a;
      col.shape = other;
      col.sceneObject = other ? other->sceneObject() : nullptr;
      col.body = for_a ? n.body_b : n.body_a;
      if (!col.body && other) col.body = other->body();
      Vec3 v_self = for_a ? n.velocity_a : n.velocity_b;
      Vec3 v_other = for_a ? n.velocity_b : n.velocity_a;
      col.relativeVelocity = v_other - v_self;
      float sign = for_a ? 1.0f : -1.0f;
      col.impulse = n.contacts.impulse * sign;
      for (const RawContact& r : n.contacts.points)
        col.contacts.push_back({r.point, r.normal * sign, r.separation, self, other});
      return col;
    };
    Contact for_a = make(true), for_b = make(false);
    ForTargets(a, p.body_object_a, [&](Component& c) {
      if (!b) return;
      enter ? c.OnContactStart(for_a) : c.OnContactEnd(for_a);
    });
    ForTargets(b, p.body_object_b, [&](Component& c) {
      if (!a) return;
      enter ? c.OnContactStart(for_b) : c.OnContactEnd(for_b);
    });
  }
}

}  // namespace eng
