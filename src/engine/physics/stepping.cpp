// Stepping: OnPhysics accumulates scaled time and runs fixed steps. Before
// the steps, static and walker poses, shape edits, layer and property
// changes are read from the scene; kinematic bodies travel to their target
// across the frame's steps, so what they push sees a velocity. After each
// step dynamic bodies write their pose back, then the contact books are
// brought up to date and their notices go out (contacts.cpp).
#include <algorithm>
#include <cmath>

#include "physics/internal.h"

namespace eng {

using namespace physics_detail;

void PhysicsWorld::Flush() { impl_->Flush(); }

void PhysicsWorld::Refresh(Body& rb) {
  impl_->Flush();
  if (BodyEntry* b = PhysicsAccess::Entry(rb)) impl_->ApplyBodyProperties(*b, false);
}

void PhysicsWorld::ReadPlacements() {
  impl_->Flush();
  for (auto& e : impl_->shapes) {
    if (!e || !e->in_world || e->info.role == Role::CarriedZone) continue;
    Pose p = ReadPose(e->shape->transform());
    if (e->pose_known && p == e->pose) continue;
    e->object->setWorldTransform(impl_->ShapeWorldTransform(*e));
    impl_->dynamics.updateSingleAabb(e->object.get());
    e->pose = p;
    e->pose_known = true;
  }
}

void PhysicsWorld::Impl::SyncFromScene() {
  Flush();
  for (auto& up : shapes) {
    if (!up) continue;
    ShapeEntry& e = *up;
    Shape* c = e.shape;
    Pose p = ReadPose(c->transform());
    if (p.scale != e.scale || ShapeChanged(e) || (!e.walker && c->isZone != e.zone) ||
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
    if (e.in_world && e.info.role != Role::CarriedZone && (!e.pose_known || !(p == e.pose))) {
      e.object->setWorldTransform(ShapeWorldTransform(e));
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
    for (ShapeEntry* t : b.zones)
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
  for (auto& c : m.shapes) {
    if (!c || c->ref) continue;
    m.Log("physics: a shape was still in the world after its object was destroyed; removed");
    std::vector<Notice> ignored;
    c->shape = nullptr;  // gone; do not touch it
    m.RemoveShape(c.get(), ignored);
  }
  for (auto& b : m.bodies) {
    if (!b || b->ref) continue;
    m.Log("physics: a Body was still in the world after its object was destroyed; removed");
    b->rb = nullptr;
    m.RemoveBody(b.get());
  }
  m.zone_pairs.RemoveIf([](const PairState& p) { return !p.a || !p.b; });
  m.contact_pairs.RemoveIf([](const PairState& p) { return !p.a || !p.b; });
  m.Flush();
}

}  // namespace eng
