// Walker::Move: collide-and-slide on Bullet convex sweeps.
//
// Assumes an upright capsule (the object's turn does not tilt it) and y up.
// The capsule is swept widened by contactGap, so it comes to rest about
// contactGap away from what it touches, and a sweep that starts touching a
// surface and runs along it or away from it is not a hit.
//
// A move runs in three passes:
//   up    lifts by stepHeight (when walking on the ground and not jumping)
//         plus any upward part of the move; stops at a ceiling;
//   side  the horizontal part; on a wall or a slope steeper than maxSlope
//         only the part along the wall is kept (so a steep slope is a wall,
//         never a ramp), on a walkable slope the move follows the slope;
//   down  back down by the height gained stepping plus any downward part,
//         looking a little further to tell whether it stands on something.
//         On a steep slope it slides down along it.
// If the lift let it end on a steep slope, the whole move is done again
// without the lift (otherwise stepping would climb steep slopes a bit at a
// time). Before moving, overlaps deeper than a few millimetres (something
// moved into the capsule) are pushed out.
//
// Every shape touched is reported once per move, after the move, through
// OnWalkerHit on every component of the walker's object.
// Zones never block the capsule (they see it at the next step), dynamic
// bodies block it but are not pushed.
#include <algorithm>
#include <cmath>

#include "physics/internal.h"

namespace eng {

using namespace physics_detail;

namespace {

constexpr float kBackoff = 0.001f;      // stop this short of what a sweep hits
constexpr float kGroundProbe = 0.02f;   // how far below a move still counts as standing on something
constexpr float kParallel = 1e-4f;      // a move running this close to along a surface does not hit it
constexpr float kRecoverSlop = 0.005f;  // overlaps deeper than this are pushed out before moving
constexpr float kBelow = 0.01f;         // a normal with more y than this is under the capsule
constexpr float kEdgeSlop = 0.01f;      // an edge this much above the feet still counts as a step
constexpr int kMaxSlides = 4;

bool SelfOrBelow(SceneObject* o, const SceneObject* self) {
  for (; o; o = o->parent())
    if (o == self) return true;
  return false;
}

SceneObject* OwnerObject(const ObjectInfo* info) {
  if (!info) return nullptr;
  if (info->role == Role::Body) return info->body && info->body->rb ? info->body->rb->sceneObject() : nullptr;
  return info->shape && info->shape->shape ? info->shape->shape->sceneObject() : nullptr;
}

struct Touch {
  Ref<Shape> shape;
  Ref<Body> body;
  uint64_t id = 0;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};
  float travelled = 0;
};

class MoveRun {
 public:
  MoveRun(PhysicsWorld::Impl& impl, ShapeEntry& e)
      : impl_(impl),
        e_(e),
        cc_(*e.walker),
        self_(cc_.sceneObject()),
        cos_limit_(std::cos(glm::radians(std::clamp(cc_.maxSlope, 0.0f, 180.0f)))) {}

  struct Result {
    Vec3 pos{0, 0, 0};
    MoveFlags flags = MoveFlags::None;
    bool stepped = false;
    bool steep_under = false;  // the last thing the down pass touched is too steep to stand on
    float edge_limit = 0;      // an edge higher than this is no ground (see Slide)
    float travelled = 0;
    std::vector<Touch> touches;
  };

  // Pushes the capsule out of whatever it overlaps.
  Vec3 Recover(Vec3 pos) {
    for (int round = 0; round < 3; ++round) {
      e_.probe->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
      Overlap cb(*this);
      impl_.dynamics.contactTest(e_.probe.get(), cb);
      if (cb.depth <= kRecoverSlop) break;
      pos += cb.push * (cb.depth - kRecoverSlop * 0.5f);
    }
    return pos;
  }

  // Standing on something walkable at `pos`?
  bool Grounded(Vec3 pos) {
    Result r;
    r.pos = pos;
    r.edge_limit = Foot(pos) + kEdgeSlop;
    Slide(r, Vec3(0), Pass::Down, true);
    return eng::Any(r.flags & MoveFlags::Below);
  }

  Result Run(Vec3 start, Vec3 horizontal, float vertical, float step) {
    Result r;
    r.pos = start;
    float up = step + std::max(vertical, 0.0f);
    float climbed = 0;
    if (up > 1e-6f) {
      float before = r.pos.y;
      bool blocked = Slide(r, Vec3(0, up, 0), Pass::Up, false);
      float rose = r.pos.y - before;
      climbed = std::min(step, rose);
      if (blocked && vertical > 0) r.flags = r.flags | MoveFlags::Above;
    }
    r.edge_limit = Foot(start) + climbed + kEdgeSlop;
    if (glm::length(horizontal) > 1e-6f) Slide(r, horizontal, Pass::Side, false);
    float down = climbed + std::max(-vertical, 0.0f);
    Slide(r, Vec3(0, -down, 0), Pass::Down, vertical <= 0);
    r.stepped = climbed > 0;
    return r;
  }

 private:
  enum class Pass { Up, Side, Down };

  struct Hit {
    bool hit = false;
    float distance = 0;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    ShapeEntry* entry = nullptr;
  };

  bool Blocks(const btCollisionObject* o) const {
    if (o == e_.object.get() || o == e_.probe.get()) return false;
    const ObjectInfo* info = InfoOf(o);
    if (!info || info->zone) return false;
    if (!impl_.Meets(e_.layer, info->layer)) return false;
    return !SelfOrBelow(OwnerObject(info), self_);
  }

  struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
    const MoveRun& run;
    btVector3 dir;
    ShapeEntry* entry = nullptr;
    Sweep(const MoveRun& r, const btVector3& from, const btVector3& to, const btVector3& d)
        : ClosestConvexResultCallback(from, to), run(r), dir(d) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return run.Blocks(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
      btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      if (n.length2() < 1e-12f) return m_closestHitFraction;
      n.normalize();
      const ObjectInfo* info = InfoOf(r.m_hitCollisionObject);
      if (n.dot(dir) > -kParallel) {
        // Running along or away from something already touched is no hit;
        // a triangle met from behind further along is.
        bool mesh = info && info->shape && info->shape->is_mesh;
        if (!mesh || r.m_hitFraction < 1e-4f) return m_closestHitFraction;
        n = -n;
      }
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ShapeEntry* e = run.impl_.Resolve(info, child);
      if (!e) return m_closestHitFraction;
      r.m_hitNormalLocal = n;
      entry = e;
      return ClosestConvexResultCallback::addSingleResult(r, true);
    }
  };

  struct Overlap : btCollisionWorld::ContactResultCallback {
    const MoveRun& run;
    Vec3 push{0, 0, 0};
    float depth = 0;
    explicit Overlap(const MoveRun& r) : run(r) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return run.Blocks(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      bool probe_first = w0->getCollisionObject() == run.e_.probe.get();
      const ObjectInfo* other = InfoOf(probe_first ? w1->getCollisionObject() : w0->getCollisionObject());
      // The probe is the wide capsule: fixed things are pushed back out to
      // contactGap, bodies only out of the capsule itself (they may rest
      // within the skin, on its head say).
      float d = -cp.getDistance() - (other && other->dynamic ? run.cc_.contactGap : 0.0f);
      if (d <= depth) return 0;
      // m_normalWorldOnB points from the second object towards the first.
      Vec3 n = FromBt(cp.m_normalWorldOnB);
      if (!probe_first) n = -n;
      depth = d;
      push = n;
      return 0;
    }
  };

  Hit Cast(Vec3 from, Vec3 delta, float extra) const {
    Hit h;
    float len = glm::length(delta);
    if (len < 1e-7f) return h;
    Vec3 dir = delta / len;
    float total = len + extra;
    btVector3 a = ToBt(from), b = ToBt(from + dir * total);
    Sweep cb(*this, a, b, ToBt(dir));
    impl_.dynamics.convexSweepTest(e_.sweep_shape.get(), btTransform(btQuaternion::getIdentity(), a),
                                   btTransform(btQuaternion::getIdentity(), b), cb, 0);
    if (!cb.hasHit() || !cb.entry) return h;
    h.hit = true;
    h.distance = cb.m_closestHitFraction * total;
    h.point = FromBt(cb.m_hitPointWorld);
    h.normal = FromBt(cb.m_hitNormalWorld);
    h.entry = cb.entry;
    return h;
  }

  // The face under a contact: a rounded contact on a step's edge gives a
  // tilted normal, while the step's top is flat. A short ray just past the
  // contact, away from the capsule's axis, finds the face itself (on a
  // slope it finds the slope either way).
  Vec3 SurfaceNormal(const Hit& h, Vec3 capsule_center) const {
    Vec3 away{h.point.x - capsule_center.x, 0, h.point.z - capsule_center.z};
    float l = glm::length(away);
    Vec3 side = l > 1e-5f ? away / l * 0.02f : Vec3(0);
    Vec3 from = h.point + side + Vec3(0, 0.05f, 0);
    Vec3 to = from - Vec3(0, 0.15f, 0);
    struct Ray : btCollisionWorld::ClosestRayResultCallback {
      const MoveRun& run;
      Ray(const MoveRun& r, const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b), run(r) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return run.Blocks(static_cast<btCollisionObject*>(proxy->m_clientObject));
      }
    } cb(*this, ToBt(from), ToBt(to));
    impl_.dynamics.rayTest(ToBt(from), ToBt(to), cb);
    if (!cb.hasHit()) return h.normal;
    Vec3 n = FromBt(cb.m_hitNormalWorld.normalized());
    return n.y > 0 ? n : h.normal;
  }

  bool Walkable(Vec3 n) const { return n.y >= cos_limit_ - 1e-4f; }

  // Height of the bottom of the wide capsule centred at `pos`.
  float Foot(Vec3 pos) const {
    const auto* cap = static_cast<const btCapsuleShape*>(e_.sweep_shape.get());
    return pos.y - cap->getHalfHeight() - cap->getRadius();
  }

  // Can the capsule stand on what `h` touched below it? On a walkable slope,
  // yes. On a rounded contact with an edge, when the face beyond the edge is
  // walkable and the edge is no higher than where the move's feet started
  // plus the step taken: that is a step climbed. A higher edge is a wall.
  bool Stands(const Result& r, const Hit& h) const {
    if (Walkable(h.normal)) return true;
    return h.point.y <= r.edge_limit && Walkable(SurfaceNormal(h, r.pos));
  }

  void Record(Result& r, const Hit& h) {
    Touch t;
    t.shape = h.entry->shape;
    if (h.entry->body) t.body = h.entry->body->rb;
    t.id = h.entry->id;
    t.point = h.point;
    t.normal = h.normal;
    t.travelled = r.travelled;
    r.touches.push_back(t);
  }

  // Moves r.pos by `delta` in one pass; true when something stopped or turned it.
  bool Slide(Result& r, Vec3 delta, Pass pass, bool probe) {
    Vec3 remaining = delta;
    Vec3 want = glm::length(delta) > 0 ? glm::normalize(delta) : Vec3(0);
    bool touched = false;
    for (int i = 0; i < kMaxSlides; ++i) {
      float len = glm::length(remaining);
      if (len < 1e-6f) {
        // Nothing left to move: only look below (standing still).
        if (pass == Pass::Down && probe && i == 0) {
          Hit h = Cast(r.pos, Vec3(0, -kGroundProbe, 0), 0);
          if (h.hit && h.normal.y > kBelow) {
            r.steep_under = !Stands(r, h);
            r.flags = r.flags | MoveFlags::Below | (r.steep_under ? MoveFlags::Sides : MoveFlags::None);
            Record(r, h);
            touched = true;
          }
        }
        break;
      }
      Vec3 dir = remaining / len;
      float extra = pass == Pass::Down && probe && i == 0 ? kGroundProbe : 0;
      Hit h = Cast(r.pos, remaining, extra);
      if (!h.hit) {
        r.pos += remaining;
        r.travelled += len;
        break;
      }
      float travel = std::clamp(h.distance - kBackoff, 0.0f, len);
      r.pos += dir * travel;
      r.travelled += travel;
      Record(r, h);
      touched = true;
      Vec3 n = h.normal;
      Vec3 rest = dir * (len - travel);
      if (pass == Pass::Up) break;
      if (pass == Pass::Side) {
        if (Walkable(n)) {
          if (glm::dot(rest, n) < 0) rest -= glm::dot(rest, n) * n;
        } else {
          r.flags = r.flags | MoveFlags::Sides;
          Vec3 nh{n.x, 0, n.z};
          float l = glm::length(nh);
          Vec3 wall = l > 1e-4f ? nh / l : n;
          if (glm::dot(rest, wall) < 0) rest -= glm::dot(rest, wall) * wall;
        }
        if (glm::dot(rest, want) <= 1e-6f) break;  // never turned back
        remaining = rest;
        continue;
      }
      // Down.
      // Standing needs something to stand on; a steep slope is a wall it slides down.
      bool under = n.y > kBelow;
      bool stands = under && Stands(r, h);
      if (under) {
        // Anything under the capsule counts as ground, a steep slope too: the
        // game's own slide on steep ground needs the walker grounded there.
        r.steep_under = !stands;
        r.flags = r.flags | MoveFlags::Below | (stands ? MoveFlags::None : MoveFlags::Sides);
      }
      if (stands || h.distance >= len) break;
      if (glm::dot(rest, n) < 0) rest -= glm::dot(rest, n) * n;  // slide down the slope
      remaining = rest;
    }
    return touched;
  }

  PhysicsWorld::Impl& impl_;
  ShapeEntry& e_;
  Walker& cc_;
  SceneObject* self_;
  float cos_limit_;
};

}  // namespace

MoveFlags Walker::Move(Vec3 motion) {
  PhysicsWorld* physics = PhysicsAccess::World(*this);
  if (!physics || !PhysicsAccess::Entry(*this)) {
    if (!warned_inactive_)
      world().log.Line("Walker on " + Where(*this) + ": Move while the walker is disabled or inactive; ignored");
    warned_inactive_ = true;
    return MoveFlags::None;
  }
  return physics->MoveWalker(*this, motion);
}

bool Walker::Walk(Vec3 speed) {
  float dt = world().clock.frameTime;
  if (!Finite(speed)) {
    world().log.Line("Walker on " + Where(*this) + ": Walk got a speed that is not finite; ignored");
    return onGround();
  }
  PhysicsWorld* physics = PhysicsAccess::World(*this);
  float g = physics ? physics->gravity().y : DefaultPhysicsSettings().gravity.y;
  if (onGround()) fall_speed_ = 0;
  fall_speed_ += g * dt;
  Move(Vec3(speed.x * dt, fall_speed_ * dt, speed.z * dt));
  return onGround();
}

MoveFlags PhysicsWorld::MoveWalker(Walker& cc, Vec3 motion) {
  ShapeEntry* e = PhysicsAccess::Entry(cc);
  if (!e) return MoveFlags::None;
  return impl_->Move(*e, motion);
}

MoveFlags PhysicsWorld::Impl::Move(ShapeEntry& e, Vec3 motion) {
  Walker& cc = *e.walker;
  if (!Finite(motion)) {
    Log("Walker on " + Where(cc) + ": Move got a displacement that is not finite; ignored");
    return PhysicsAccess::Flags(cc);
  }
  Flush();
  Transform& t = cc.transform();
  Pose p = ReadPose(t);
  if (p.scale != e.scale || ShapeChanged(e)) RebuildShape(e);
  Vec3 offset = p.rotation * (cc.center * p.scale);
  Vec3 start = p.position + offset;
  float dt = world.clock.frameTime;

  if (!e.sweep_shape || !e.probe) {
    // A capsule that cannot be built (logged) moves without colliding.
    t.SetPosition(p.position + motion);
    PhysicsAccess::Flags(cc) = MoveFlags::None;
    PhysicsAccess::Velocity(cc) = dt > 0 ? motion / dt : Vec3(0);
    return MoveFlags::None;
  }

  MoveRun run(*this, e);
  Vec3 pos = run.Recover(start);
  MoveRun::Result r;
  float len = glm::length(motion);
  if (len < cc.minMove) {
    r = run.Run(pos, Vec3(0), 0, 0);
  } else {
    Vec3 horizontal{motion.x, 0, motion.z};
    // Stepping is for walking on the ground: after a grounded move (or, for
    // the first move, when standing on something now), and not when jumping.
    bool grounded = PhysicsAccess::HasMoved(cc) ? cc.onGround() : run.Grounded(pos);
    bool can_step = cc.stepHeight > 0 && glm::length(horizontal) > 1e-6f && motion.y <= 0 && grounded;
    r = run.Run(pos, horizontal, motion.y, can_step ? cc.stepHeight : 0);
    if (r.stepped && r.steep_under) r = run.Run(pos, horizontal, motion.y, 0);
  }

  if (r.pos != start) {
    t.SetPosition(r.pos - offset);
  }
  if (e.object && e.in_world) {
    e.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(r.pos)));
    dynamics.updateSingleAabb(e.object.get());
    e.pose = ReadPose(t);
    e.pose_known = true;
  }
  PhysicsAccess::Flags(cc) = r.flags;
  PhysicsAccess::Velocity(cc) = dt > 0 ? (r.pos - start) / dt : Vec3(0);
  PhysicsAccess::HasMoved(cc) = true;

  // One notice per shape touched, in the order they were touched.
  Ref<Walker> self = &cc;
  Vec3 move_dir = len > 0 ? motion / len : Vec3(0);
  std::vector<WalkerHit> hits;
  std::vector<uint64_t> seen;
  for (const Touch& touch : r.touches) {
    if (std::find(seen.begin(), seen.end(), touch.id) != seen.end() || !touch.shape) continue;
    seen.push_back(touch.id);
    WalkerHit h;
    h.walker = self;
    h.shape = touch.shape;
    h.sceneObject = touch.shape->sceneObject();
    h.body = touch.body;
    h.point = touch.point;
    h.normal = touch.normal;
    h.moveDirection = move_dir;
    h.moveLength = touch.travelled;
    hits.push_back(h);
  }
  MoveFlags flags = r.flags;
  Ref<SceneObject> object = cc.sceneObject();
  for (const WalkerHit& h : hits) {
    if (!self || !object) break;  // a handler destroyed the walker
    world.ForEachComponentOf(object.Get(), [&](Component& c) { c.OnWalkerHit(h); });
  }
  return flags;
}

}  // namespace eng
