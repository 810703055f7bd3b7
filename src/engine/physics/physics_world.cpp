// The physics service: one Bullet world per game World.
//
// Assumes components tell it when they join and leave (OnSwitchOn/OnSwitchOff,
// and their destructors as a last resort), and that it is the only thing
// adding objects to its Bullet world.
//
// How it works:
//   * Every shape and Body has an entry, kept in the order it joined.
//     Joining only marks things dirty; Flush() (before each step, query and
//     body access) attaches shapes to the nearest Body up their
//     hierarchy, builds shapes and puts Bullet objects into the world. A body
//     is one btRigidBody whose shape is its solid shapes (a compound when
//     there are several or one sits off the pivot); its zones are separate
//     objects carried along with it. Static shapes, walkers and
//     carried zones are plain btCollisionObjects.
//   * A custom broadphase filter keeps only pairs worth looking at: one side
//     must move (a body or a walker), solid pairs need a dynamic body,
//     and the layer table must let the layers meet.
//   * OnPhysics accumulates scaled time and runs fixed steps. Before the
//     steps, static and walker poses, shape edits, layer and property
//     changes are read from the scene; kinematic bodies travel to their
//     target across the frame's steps, so what they push sees a velocity.
//     After each step dynamic bodies write their pose back, and the contact
//     manifolds are compared with the last step's pairs to send enter and
//     exit notices (exits first, then enters, each in id order).
//   * Leaving the world ends a shape's pairs at once; the exits go out
//     after the books are straight, so a handler may disable or destroy
//     anything.
//
// This file keeps the books (set-up, settings, layers, shapes and bodies
// joining and leaving); shape_building.cpp builds the Bullet side,
// body_properties.cpp applies a Body's fields, stepping.cpp runs the steps
// and contacts.cpp keeps the pair books and sends the notices.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "physics/internal.h"

namespace eng {

using namespace physics_detail;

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
  for (auto& c : shapes)
    if (c && c->in_world) dynamics.removeCollisionObject(c->object.get());
  bodies.clear();  // compounds refer to the shapes' Bullet shapes
  shapes.clear();
}

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const ObjectInfo* a = InfoOf(static_cast<btCollisionObject*>(p0->m_clientObject));
  const ObjectInfo* b = InfoOf(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return false;
  if (a->body && a->body == b->body) return false;                        // a body and the zones it carries
  if (a->mesh_under_body && a->mesh_under_body == b->body) return false;  // nor its own mesh
  if (b->mesh_under_body && b->mesh_under_body == a->body) return false;
  if (!a->moving && !b->moving) return false;
  if (!a->zone && !b->zone && !a->dynamic && !b->dynamic) return false;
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
  for (auto& c : impl_->shapes)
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
  if (s.maxStepsPerFrame < 1)
    return "physics settings: maxStepsPerFrame must be at least 1 (got " + std::to_string(s.maxStepsPerFrame) + ")";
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
    impl_->Log("physics: SeparateLayers: layers must be 0..31 (got " + std::to_string(a) + " and " + std::to_string(b) +
               ")");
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
  for (auto& c : impl_->shapes)
    if (c) ++n;
  return n;
}

size_t PhysicsWorld::bodyCount() const {
  size_t n = 0;
  for (auto& b : impl_->bodies)
    if (b) ++n;
  return n;
}

size_t PhysicsWorld::zonePairCount() const { return impl_->zone_pairs.size(); }
size_t PhysicsWorld::contactPairCount() const { return impl_->contact_pairs.size(); }

// ---------------------------------------------------------------------------
// Joining and leaving

void PhysicsWorld::Register(Shape* c) {
  if (!c || PhysicsAccess::Entry(*c)) return;
  impl_->AddShape(c);
}

void PhysicsWorld::Unregister(Shape* c) {
  if (!c) return;
  ShapeEntry* e = PhysicsAccess::Entry(*c);
  if (!e) return;
  std::vector<Notice> notices;
  impl_->RemoveShape(e, notices);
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

ShapeEntry* PhysicsWorld::Impl::AddShape(Shape* c) {
  auto e = std::make_unique<ShapeEntry>();
  e->id = next_id++;
  e->shape = c;
  e->ref = c;
  e->walker = dynamic_cast<Walker*>(c);
  e->is_mesh = dynamic_cast<MeshShape*>(c) != nullptr;
  e->info.shape = e.get();
  e->layer = c->sceneObject()->layer;
  ShapeEntry* raw = e.get();
  PhysicsAccess::Entry(*c) = raw;
  PhysicsAccess::World(*c) = &owner;
  by_id[raw->id] = raw;
  raw->slot = shapes.size();
  shapes.push_back(std::move(e));
  dirty = true;
  return raw;
}

void PhysicsWorld::Impl::RemoveShape(ShapeEntry* e, std::vector<Notice>& out) {
  // Pairs end now; exits for the ones that were announced.
  for (uint64_t other : e->partners) {
    PairKey key = MakeKey(e->id, other);
    for (int which = 0; which < 2; ++which) {
      PairBook& pairs = which == 0 ? zone_pairs : contact_pairs;
      PairBook::Entry* pair = pairs.Find(key);
      if (!pair) continue;
      if (pair->state.announced) {
        Notice n{which == 0 ? Notice::Kind::ZoneExit : Notice::Kind::ContactEnd, key, pair->state, {}, {}, {}, {}, {}};
        out.push_back(std::move(n));
      }
      pairs.Remove(key);
    }
    DropPartner(other, e->id);
  }
  e->partners.clear();

  if (BodyEntry* b = e->body) {
    if (!e->zone) {
      ReleaseBodyShape(*b);
      std::erase(b->parts, e);
    } else {
      std::erase(b->zones, e);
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
  shapes[e->slot].reset();  // compacted at the next flush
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
  for (ShapeEntry* e : b->zones) {
    e->body = nullptr;
    e->dirty = true;
  }
  for (auto& c : b->holds_meshes ? shapes : no_shapes)
    if (c && c->info.mesh_under_body == b) {
      c->info.mesh_under_body = nullptr;
      c->dirty = true;
    }
  b->parts.clear();
  b->zones.clear();
  if (rb) {
    PhysicsAccess::Entry(*rb) = nullptr;
    PhysicsAccess::World(*rb) = nullptr;
  }
  holes = true;
  bodies[b->slot].reset();
  dirty = true;
}

BodyEntry* PhysicsWorld::Impl::FindBodyFor(const Shape* c) const {
  if (const auto* e = PhysicsAccess::Entry(*c); e && (e->walker || e->is_mesh)) return nullptr;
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

void PhysicsWorld::Impl::RefilterAll() {
  for (auto& b : bodies)
    if (b && b->in_world) {
      RemoveBodyFromWorld(*b);
      AddBodyToWorld(*b);
    }
  for (auto& c : shapes)
    if (c) ReaddObject(*c);
}

}  // namespace eng
