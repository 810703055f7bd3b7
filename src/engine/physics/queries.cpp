// Ray casts, sphere casts and overlaps against the physics world, and the
// camera ray helper.
//
// Queries see the world as of the last step (plus whatever joined since:
// they flush first). A layer mask is tested against each shape's own
// object layer, so a body's parts on different layers are told apart. Rays
// report the shape they hit, with the surface normal turned towards the
// ray's origin; a ray that starts inside a convex shape does not report
// that shape. An infinite distance is cut at the far side of everything
// in the world.
#include <algorithm>
#include <cmath>

#include "physics/internal.h"

namespace eng {

using namespace physics_detail;

namespace {

// The `& 31` keeps the shift within the 32 bits of the mask. Mask 5 has bits 0 and 2 set, so it
// admits layers 0 and 2 and refuses layer 1; mask -1 admits every layer.
bool InMask(int mask, int layer) { return (mask >> (layer & 31)) & 1; }

// Is `p` strictly inside a box, sphere or capsule placed at `t`? (Rays
// that start inside one do not hit it.)
bool InsideConvex(const btCollisionShape* bt_shape, const btTransform& t, const btVector3& p) {
  // Working in the shape's own frame turns each test below into plain comparisons along its axes,
  // however the shape is rotated.
  btVector3 l = t.invXform(p);
  switch (bt_shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<const btBoxShape*>(bt_shape)->getHalfExtentsWithMargin();
      // The comparisons are strict, so a point exactly on a face counts as outside and the ray may
      // still hit the box.
      return std::fabs(l.x()) < h.x() && std::fabs(l.y()) < h.y() && std::fabs(l.z()) < h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE:
      return l.length() < static_cast<const btSphereShape*>(bt_shape)->getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* c = static_cast<const btCapsuleShape*>(bt_shape);
      int axis = c->getUpAxis();
      btScalar half = c->getHalfHeight();
      btVector3 q(0, 0, 0);  // nearest point of the capsule's core segment
      // Clamping along the up axis finds the nearest core point, which covers the caps and the
      // cylinder with one distance test. With half 1 and radius 0.5, a point 1.3 up the axis
      // clamps to 1, lies 0.3 away and is inside.
      q[axis] = std::clamp(l[axis], -half, half);
      return (l - q).length() < c->getRadius();
    }
    default:
      // Meshes and other shape types are never treated as containing the origin, so their hits
      // pass through unfiltered.
      return false;
  }
}

// Filters shared by the ray callbacks.
struct QueryFilter {
  const PhysicsWorld::Impl* impl;
  int mask;
  bool zones;
  Vec3 origin;

  // This runs per Bullet object, before any shape is known. The layer mask can't be tested here
  // because one body object may hold shapes on several layers; Accept tests it per shape.
  bool Wants(const btCollisionObject* o) const {
    const ObjectInfo* info = InfoOf(o);
    if (!info) return false;
    if (info->zone && !zones) return false;
    return true;
  }
  // The shape a ray result is about, or null to skip it.
  ShapeEntry* Accept(const btCollisionWorld::LocalRayResult& r) const {
    const ObjectInfo* info = InfoOf(r.m_collisionObject);
    // For a compound, Bullet passes the child's number in m_triangleIndex; -1 stands for a result
    // without local shape info. Resolve turns object and index into the entry.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ShapeEntry* e = impl->Resolve(info, child);
    if (!e || !e->bt_shape) return nullptr;
    if (!InMask(mask, e->layer)) return nullptr;
    // A body's object carries the pose of the whole body, so the shape's local offset must be
    // applied to place it. Other objects belong to a single shape and are already at its pose.
    btTransform t = info->role == Role::Body ? r.m_collisionObject->getWorldTransform() * e->local
                                             : r.m_collisionObject->getWorldTransform();
    if (InsideConvex(e->bt_shape.get(), t, ToBt(origin))) return nullptr;
    return e;
  }
};

// Keeps `entry` in step with the base class's closest hit. Bullet reports a hit only when it is
// nearer than m_closestHitFraction, so the last accepted entry is the nearest one.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  QueryFilter filter;
  ShapeEntry* entry = nullptr;
  ClosestRay(const btVector3& from, const btVector3& to, QueryFilter f)
      : ClosestRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Wants(static_cast<btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    ShapeEntry* e = filter.Accept(r);
    // Returning the fraction unchanged leaves the ray at its present length, so a refused shape
    // does not hide what lies behind it.
    if (!e) return m_closestHitFraction;
    entry = e;
    return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
  }
};

// Collects every accepted shape by never lowering m_closestHitFraction, which makes Bullet search
// the full length of the ray. Hits arrive in no useful order; RaycastImpl sorts them afterwards.
struct AllRays : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  btVector3 from, to;
  struct Hit {
    ShapeEntry* entry;
    btScalar fraction;
    btVector3 normal;
  };
  std::vector<Hit> hits;
  AllRays(const btVector3& f, const btVector3& t, QueryFilter q) : filter(q), from(f), to(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Wants(static_cast<btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    ShapeEntry* e = filter.Accept(r);
    if (!e) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    // The normal may come in the object's space; rotating it by the object's basis here means each
    // stored hit has a world normal, as MakeHit expects.
    btVector3 n =
        normal_in_world ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // One hit per shape: the nearest (a mesh reports every triangle crossed).
    for (Hit& h : hits)
      if (h.entry == e) {
        // Triangles may be reported in any order. A mesh crossed at fractions 0.7 and then 0.4
        // ends with the hit at 0.4 and that triangle's normal.
        if (r.m_hitFraction < h.fraction) h = {e, r.m_hitFraction, n};
        return m_closestHitFraction;
      }
    hits.push_back({e, r.m_hitFraction, n});
    return m_closestHitFraction;  // keep looking
  }
};

// `dir` must be of unit length and `distance` in world units, or the point will be off the
// surface.
RayHit MakeHit(ShapeEntry* e, Vec3 origin, Vec3 dir, float distance, btVector3 normal) {
  RayHit h;
  h.shape = e->shape;
  h.distance = distance;
  h.point = origin + dir * distance;
  // A zero normal is left as it is, since normalizing it would divide by zero.
  if (normal.length2() > 0) normal.normalize();
  Vec3 n = FromBt(normal);
  // A mesh triangle can be hit from behind. With the ray along (0, 0, 1) and a normal of (0, 0, 1)
  // the dot product is 1, so the normal becomes (0, 0, -1).
  if (glm::dot(n, dir) > 0) n = -n;  // towards the ray's origin
  h.normal = n;
  return h;
}

}  // namespace

// These three answer null when the hit holds no shape, so a RayHit can be asked without checking
// it first.
SceneObject* RayHit::sceneObject() const { return shape ? shape->sceneObject() : nullptr; }
Transform* RayHit::transform() const { return shape ? &shape->transform() : nullptr; }
Body* RayHit::body() const { return shape ? shape->body() : nullptr; }

// The caller's explicit choice wins; any value other than Skip or Report falls back to the world's
// raysHitZones setting.
bool PhysicsWorld::Impl::HitsZones(ZoneHits q) const {
  if (q == ZoneHits::Skip) return false;
  if (q == ZoneHits::Report) return true;
  return owner.settings_.raysHitZones;
}

// A finite distance is returned untouched. Otherwise `dir` must be of unit length, because the dot
// products below are taken as world distances. Callers refuse NaN beforehand and flush first, so
// that newly joined shapes widen the box.
float PhysicsWorld::Impl::RayLength(Vec3 origin, Vec3 dir, float max_distance) {
  if (std::isfinite(max_distance)) return max_distance;
  // Far enough to leave everything in the world behind.
  btVector3 lo, hi;
  broadphase.getBroadphaseAabb(lo, hi);
  float far = 0;
  for (int i = 0; i < 8; ++i) {
    // The three low bits of `i` pick low or high per axis, giving all eight corners: i = 5 takes
    // high x, low y and high z.
    Vec3 corner{i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z()};
    far = std::max(far, glm::dot(corner - origin, dir));
  }
  // The clamp covers a box lying wholly behind the origin, and the extra 1 keeps the ray longer
  // than zero. From the origin along x, with a box reaching x = 50, the result is 51.
  return std::max(far, 0.0f) + 1.0f;
}

// Shared by CastRay, CastRayAll and CastSegment. A non-null `all` selects the collecting callback
// and `hit` is then ignored; otherwise only the nearest hit is sought.
bool PhysicsWorld::Impl::RaycastImpl(Vec3 origin, Vec3 direction, float max_distance, int mask, ZoneHits q, RayHit* hit,
                                     std::vector<RayHit>* all) {
  // Only NaN is refused for max_distance, since infinity is a legal request that RayLength cuts
  // down.
  if (!Finite(origin) || !Finite(direction) || std::isnan(max_distance)) {
    Log("physics: CastRay from " + VecText(origin) + " along " + VecText(direction) + " up to " +
        FloatText(max_distance) + ": the numbers must be finite; nothing is hit");
    return false;
  }
  float len = glm::length(direction);
  // Must come before the division by `len`. Written as `!(x > 0)` so that a NaN fails as well.
  if (!(len > 0) || !(max_distance > 0)) return false;
  Flush();
  // Normalizing makes max_distance a length in world units whatever the caller's vector: direction
  // (0, 0, 2) with a distance of 10 reaches 10 units, not 20.
  Vec3 dir = direction / len;
  float reach = RayLength(origin, dir, max_distance);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
  QueryFilter filter{this, mask, HitsZones(q), origin};
  if (all) {
    AllRays cb(from, to, filter);
    dynamics.rayTest(from, to, cb);
    // Equal fractions are ordered by id, so shapes hit at the same distance come out in a
    // repeatable order.
    std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& x, const auto& y) {
      return x.fraction != y.fraction ? x.fraction < y.fraction : x.entry->id < y.entry->id;
    });
    // Fractions run from 0 to 1 along the ray, so 0.25 of a reach of 40 is a distance of 10.
    for (auto& h : cb.hits) all->push_back(MakeHit(h.entry, origin, dir, h.fraction * reach, h.normal));
    return !cb.hits.empty();
  }
  ClosestRay cb(from, to, filter);
  dynamics.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.entry) return false;
  // Written only on success: a miss leaves the caller's RayHit as it was, and null is fine for a
  // yes or no question.
  if (hit) *hit = MakeHit(cb.entry, origin, dir, cb.m_closestHitFraction * reach, cb.m_hitNormalWorld);
  return true;
}

bool PhysicsWorld::CastRay(Vec3 origin, Vec3 direction, float max_distance, int mask, RayHit* hit, ZoneHits q) {
  return impl_->RaycastImpl(origin, direction, max_distance, mask, q, hit, nullptr);
}

// The result is sorted from near to far and is empty both on a miss and on refused input.
std::vector<RayHit> PhysicsWorld::CastRayAll(Vec3 origin, Vec3 direction, float max_distance, int mask, ZoneHits q) {
  std::vector<RayHit> out;
  impl_->RaycastImpl(origin, direction, max_distance, mask, q, nullptr, &out);
  return out;
}

// `d` goes in unnormalized with its own length as the limit, so the ray stops exactly at `end`.
// From (0, 0, 0) to (0, 3, 4) that is 5 units along (0, 0.6, 0.8). Equal points return false.
bool PhysicsWorld::CastSegment(Vec3 start, Vec3 end, RayHit* hit, int mask, ZoneHits q) {
  Vec3 d = end - start;
  float len = glm::length(d);
  if (!(len > 0)) return false;
  return impl_->RaycastImpl(start, d, len, mask, q, hit, nullptr);
}

bool PhysicsWorld::CastBall(Vec3 origin, float radius, Vec3 direction, RayHit* hit, float max_distance, int mask,
                            ZoneHits q) {
  Impl& m = *impl_;
  if (!Finite(origin) || !Finite(direction) || !std::isfinite(radius) || std::isnan(max_distance)) {
    m.Log("physics: CastBall from " + VecText(origin) + " along " + VecText(direction) +
          ": the numbers must be finite; nothing is hit");
    return false;
  }
  float len = glm::length(direction);
  // Checked before the flush and the division below; a ball without a positive radius hits nothing
  // rather than acting as a ray.
  if (!(len > 0) || !(radius > 0) || !(max_distance > 0)) return false;
  m.Flush();
  Vec3 dir = direction / len;
  float reach = m.RayLength(origin, dir, max_distance);
  btSphereShape sphere(radius);
  // Both ends have the same rotation, so the sweep is a pure translation of the ball's centre.
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * reach));

  // The sweep's counterpart of ClosestRay: zones are refused per object, layers per resolved
  // shape. Unlike the ray callbacks it has no InsideConvex test, so a ball starting inside a shape
  // is not filtered out here.
  struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
    const Impl* impl;
    int mask;
    bool zones;
    ShapeEntry* entry = nullptr;
    Sweep(const btVector3& a, const btVector3& b, const Impl* i, int m, bool t)
        : ClosestConvexResultCallback(a, b), impl(i), mask(m), zones(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const ObjectInfo* info = InfoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
      return info && (zones || !info->zone);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ShapeEntry* e = impl->Resolve(InfoOf(r.m_hitCollisionObject), child);
      if (!e || !InMask(mask, e->layer)) return m_closestHitFraction;
      entry = e;
      return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
    }
  } cb(from.getOrigin(), to.getOrigin(), &m, mask, m.HitsZones(q));
  m.dynamics.convexSweepTest(&sphere, from, to, cb);
  if (!cb.hasHit() || !cb.entry) return false;
  if (hit) {
    // `distance` is how far the ball's centre travels, so the point MakeHit derives is that centre
    // and is replaced by the contact point. A ball of radius 0.5 moving along z to a wall at z =
    // 10 gives distance 9.5 and a point at z = 10.
    RayHit h = MakeHit(cb.entry, origin, dir, cb.m_closestHitFraction * reach, cb.m_hitNormalWorld);
    h.point = FromBt(cb.m_hitPointWorld);
    *hit = h;
  }
  return true;
}

// Returns each touching shape once, in id order, which is the order the shapes joined.
std::vector<Shape*> PhysicsWorld::ShapesInBall(Vec3 center, float radius, int mask, ZoneHits q) {
  Impl& m = *impl_;
  std::vector<Shape*> out;
  if (!Finite(center) || !std::isfinite(radius)) {
    m.Log("physics: ShapesInBall at " + VecText(center) + " with radius " + FloatText(radius) +
          ": the numbers must be finite; nothing is found");
    return out;
  }
  if (!(radius > 0)) return out;
  m.Flush();
  btSphereShape sphere(radius);
  // The probe lives on the stack and is never added to the world, so nothing has to be removed
  // afterwards. It must outlive the contactTest call, as must the sphere it points to.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));

  struct Touch : btCollisionWorld::ContactResultCallback {
    const Impl* impl;
    int mask;
    bool zones;
    const btCollisionObject* probe;
    std::vector<ShapeEntry*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const ObjectInfo* info = InfoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
      return info && (zones || !info->zone);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      // A positive distance means a gap between the surfaces; only touching or overlapping shapes
      // count.
      if (cp.getDistance() > 0) return 0;
      // The probe may be on either side of the pair, and the child index must be taken from the
      // same side as the other object or Resolve would get the wrong part.
      bool first_is_probe = w0->getCollisionObject() == probe;
      const btCollisionObject* other = first_is_probe ? w1->getCollisionObject() : w0->getCollisionObject();
      int child = first_is_probe ? index1 : index0;
      ShapeEntry* e = impl->Resolve(InfoOf(other), child);
      // One shape can yield several contact points, hence the search before adding.
      if (e && InMask(mask, e->layer) && std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
      return 0;
    }
  } cb;
  cb.impl = &m;
  cb.mask = mask;
  cb.zones = m.HitsZones(q);
  cb.probe = &probe;
  m.dynamics.contactTest(&probe, cb);
  std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
  for (ShapeEntry* e : cb.found) out.push_back(e->shape);
  return out;
}

// ---------------------------------------------------------------------------
// One shape

namespace {
// Where a shape's shape sits in the world now, or false when it has none.
bool ShapePlace(const ShapeEntry* e, btTransform& t) {
  if (!e || !e->bt_shape) return false;
  // A shape with its own object in the world, such as a carried zone, is read from that object
  // directly.
  if (e->object && e->in_world) {
    t = e->object->getWorldTransform();
    return true;
  }
  // A solid part of a body is placed through the body's pose and its local offset. Zones are
  // excluded because they are not part of the body's Bullet shape.
  if (e->body && e->body->body && !e->zone) {
    t = e->body->body->getWorldTransform() * e->local;
    return true;
  }
  return false;
}
}  // namespace

WorldBox Shape::bounds() const {
  // Flush comes before the entry is used, because it may build the Bullet shape and place it.
  if (physics_) physics_->Flush();
  const ShapeEntry* e = PhysicsAccess::Entry(*this);
  btTransform t;
  // A shape with no place in the world, for example one that is not registered, gives a box of
  // zero size at its transform's position.
  if (!ShapePlace(e, t)) return WorldBox{transform().position(), Vec3(0)};
  btVector3 lo, hi;
  e->bt_shape->getAabb(t, lo, hi);
  Vec3 a = FromBt(lo), b = FromBt(hi);
  // WorldBox takes a centre and half sizes: corners at 2 and 6 on an axis become centre 4 and
  // extent 2.
  return WorldBox{(a + b) * 0.5f, (b - a) * 0.5f};
}

// Tests this shape alone, with no layer mask and no zone filter, so a zone can be hit here
// whatever raysHitZones says. Bad numbers give false without a log line, and `hit` is written only
// on success.
bool Shape::CastRay(const Ray& ray, RayHit& hit, float max_distance) const {
  if (!Finite(ray.origin) || !Finite(ray.direction) || std::isnan(max_distance)) return false;
  float len = glm::length(ray.direction);
  if (!(len > 0) || !(max_distance > 0)) return false;
  if (physics_) physics_->Flush();
  const ShapeEntry* e = PhysicsAccess::Entry(*this);
  btTransform t;
  if (!ShapePlace(e, t)) return false;
  Vec3 dir = ray.direction / len;
  float reach = max_distance;
  if (!std::isfinite(reach)) {
    WorldBox b = bounds();
    // The distance to the centre plus the half diagonal reaches past every point of the box in any
    // direction. A centre 10 away with extents (1, 2, 2) gives 10 + 3 + 1 = 14.
    reach = glm::length(b.center - ray.origin) + glm::length(b.extents) + 1;
  }
  if (InsideConvex(e->bt_shape.get(), t, ToBt(ray.origin))) return false;
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * reach);
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  // Mirrors the choice in ShapePlace: when the shape has no object of its own in the world,
  // success there proves that the body and its Bullet body exist. Keep the two conditions alike,
  // or this may dereference null.
  btCollisionObject* owner = e->object && e->in_world ? e->object.get() : e->body->body.get();
  // Passing this shape's own Bullet shape and pose, not those of the owner, keeps a body's other
  // parts out of the test.
  btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), owner, e->bt_shape.get(), t, cb);
  if (!cb.hasHit()) return false;
  // The const_cast only satisfies MakeHit's signature; it reads the entry's shape pointer and
  // changes nothing.
  hit = MakeHit(const_cast<ShapeEntry*>(e), ray.origin, dir, cb.m_closestHitFraction * reach, cb.m_hitNormalWorld);
  return true;
}

// ---------------------------------------------------------------------------
// Camera rays and shortcuts

Ray RayThroughPixel(const CameraPose& cam, Vec2 pixel) {
  Vec3 forward = cam.rotation * kForward;
  // A view without size or with an angle outside 0 to 180 would divide by zero or break the
  // tangent, so the ray goes straight ahead from the camera's position. NaN ends up here too.
  if (!(cam.width > 0) || !(cam.height > 0) || !(cam.fieldOfView > 0) || !(cam.fieldOfView < 180))
    return Ray{cam.position, Normalized(forward)};
  // Half the height of the view at depth 1, with fieldOfView as the vertical angle in degrees: 90
  // gives t = 1.
  float t = std::tan(glm::radians(cam.fieldOfView) * 0.5f);
  float aspect = cam.width / cam.height;
  // Pixels count from the top left, so y is flipped. In an 800 by 600 view at 90 degrees, pixel
  // (400, 300) gives (0, 0) and pixel (800, 0) gives about (1.33, 1).
  float x = (2.0f * pixel.x / cam.width - 1.0f) * t * aspect;
  float y = (1.0f - 2.0f * pixel.y / cam.height) * t;
  Vec3 local{x, y, 1};
  Vec3 dir = glm::normalize(cam.rotation * glm::normalize(local));
  // Scaling the unnormalized `local`, whose z is 1, puts the origin at a depth of exactly nearClip
  // for every pixel. Using the unit direction instead would curve the near plane into a sphere.
  Vec3 origin = cam.position + cam.rotation * (local * cam.nearClip);
  return Ray{origin, dir};
}

namespace Physics {

// These shortcuts fetch the given World's own PhysicsWorld on each call and pass the arguments on
// unchanged, so the same flushing and input checks apply.
bool CastRay(World& world, Vec3 origin, Vec3 direction, float max_distance, int mask, RayHit* hit, ZoneHits q) {
  return world.GetService<PhysicsWorld>().CastRay(origin, direction, max_distance, mask, hit, q);
}

std::vector<RayHit> CastRayAll(World& world, Vec3 origin, Vec3 direction, float max_distance, int mask, ZoneHits q) {
  return world.GetService<PhysicsWorld>().CastRayAll(origin, direction, max_distance, mask, q);
}

}  // namespace Physics

}  // namespace eng
