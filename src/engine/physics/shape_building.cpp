// Building: each shape's Bullet shape from its description and its
// object's scale, its own Bullet object (static shapes, zones carried by a
// body, walkers), and each body's one rigid shape (a compound when it has
// several parts or one sits off the pivot). Flush rebuilds what joined,
// left or changed since the last one.
//
// Shapes take the object's lossy scale (absolute values: a mirrored object
// collides like the unmirrored one): boxes per axis, spheres by the largest
// axis, capsules by the largest cross axis for the radius and their own axis
// for the height. Mesh shapes bake the scale into a copy of their
// triangles. A shape that cannot be built (a size that is not a number, a
// zero radius, an index past the vertices) is logged with the object's path
// and left out of the world; nothing else changes.
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

#include "engine/number_text.h"
#include "physics/internal.h"

namespace eng {

using namespace physics_detail;

namespace {
// Tries the concrete types in turn and gives the name BuildShape puts in its log messages;
// anything else falls through to "Shape".
const char* KindName(const Shape& c) {
  if (dynamic_cast<const BoxShape*>(&c)) return "BoxShape";
  if (dynamic_cast<const BallShape*>(&c)) return "BallShape";
  if (dynamic_cast<const CapsuleShape*>(&c)) return "CapsuleShape";
  if (dynamic_cast<const MeshShape*>(&c)) return "MeshShape";
  if (dynamic_cast<const Walker*>(&c)) return "Walker";
  return "Shape";
}
}  // namespace

// Replaces whatever the entry held with a new Bullet shape and returns whether that worked. On
// failure bt_shape stays null, which PlaceOwnObject takes as "remove from the world" and
// RebuildBody as "skip this part".
bool PhysicsWorld::Impl::BuildShape(ShapeEntry& e, const ShapeDesc& d, Vec3 scale) {
  const Shape& c = *e.shape;
  // The order matters: a mesh shape points at mesh_arrays, which points into the two vectors, so
  // the shape goes first and the storage last.
  e.bt_shape.reset();
  e.mesh_arrays.reset();
  e.mesh_vertices.clear();
  e.mesh_indices.clear();
  // The inputs are recorded before they are checked, so ShapeChanged compares later edits with
  // this attempt even when it fails; failing is not in itself a reason to build again.
  e.built = true;
  e.desc = d;
  e.scale = scale;
  e.revision = c.shapeRevision();
  e.offset = btTransform::getIdentity();

  std::string err;
  Vec3 s = glm::abs(scale);
  // Only stores the message. The caller still has to leave its case with break, and the logging
  // happens once, after the switch.
  auto fail = [&](const std::string& what) {
    err = std::string(KindName(c)) + " on " + Where(c) + ": " + what + "; it is left out of the physics world";
  };
  if (!Finite(s)) {
    fail("its object's scale " + std::string("is not finite"));
  } else if (!Finite(d.center)) {
    fail("center is not finite");
  } else {
    switch (d.kind) {
      case ShapeDesc::Kind::Box: {
        if (!Finite(d.size)) {
          fail("size is not finite");
          break;
        }
        if (d.size.x < 0 || d.size.y < 0 || d.size.z < 0)
          Log(std::string(KindName(c)) + " on " + Where(c) + ": size (" + FloatText(d.size.x) + ", " +
              FloatText(d.size.y) + ", " + FloatText(d.size.z) + ") has a negative value; using its absolute value");
        // Bullet wants half extents: size (2, 1, 4) at scale (1, 3, 1) gives (1, 1.5, 2). The
        // lower bound keeps a box with a zero side as a very thin box instead of a degenerate one.
        Vec3 half = glm::max(glm::abs(d.size) * s * 0.5f, Vec3(1e-4f));
        e.bt_shape = std::make_unique<btBoxShape>(ToBt(half));
        break;
      }
      case ShapeDesc::Kind::Sphere: {
        float r = d.radius * std::max({s.x, s.y, s.z});
        // Written as !(r > 0) because a NaN fails every comparison and would slip past r <= 0. A
        // scale of zero on all axes also ends here.
        if (!(r > 0) || !std::isfinite(r)) {
          fail("radius must be a number above 0 (got " + FloatText(d.radius) + ")");
          break;
        }
        e.bt_shape = std::make_unique<btSphereShape>(r);
        break;
      }
      case ShapeDesc::Kind::Capsule: {
        if (d.direction < 0 || d.direction > 2) {
          fail("direction must be 0 (x), 1 (y) or 2 (z) (got " + std::to_string(d.direction) + ")");
          break;
        }
        // With direction 1 and scale (2, 3, 1), along is 3 and across is 2, so radius 0.5 and
        // height 2 become r = 1 and h = 6.
        float along = d.direction == 0 ? s.x : d.direction == 1 ? s.y : s.z;
        float across = d.direction == 0   ? std::max(s.y, s.z)
                       : d.direction == 1 ? std::max(s.x, s.z)
                                          : std::max(s.x, s.y);
        float r = d.radius * across;
        float h = d.height * along;
        if (!(r > 0) || !std::isfinite(r)) {
          fail("radius must be a number above 0 (got " + FloatText(d.radius) + ")");
          break;
        }
        if (!std::isfinite(h)) {
          fail("height is not finite");
          break;
        }
        // The described height includes the round caps, while Bullet's is the distance between the
        // cap centres: h = 6 and r = 1 leave 4. A height below two radii would go negative, so it
        // is clamped to 0 and the capsule becomes a sphere.
        float cyl = std::max(0.0f, h - 2 * r);
        if (d.direction == 0)
          e.bt_shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (d.direction == 1)
          e.bt_shape = std::make_unique<btCapsuleShape>(r, cyl);
        else
          e.bt_shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        break;
      }
      case ShapeDesc::Kind::Mesh: {
        const std::vector<Vec3>* verts = nullptr;
        const std::vector<int>* idx = nullptr;
        // An empty string means success. The pointers may still be null when there is an error, so
        // the text has to be tested before either is dereferenced.
        std::string mesh_err = c.MeshData(verts, idx);
        if (!mesh_err.empty()) {
          fail(mesh_err);
          break;
        }
        if (idx->empty()) {
          fail("has no triangles (set vertices and indices, or mesh)");
          break;
        }
        if (idx->size() % 3 != 0) {
          fail(std::to_string(idx->size()) + " indices is not a whole number of triangles");
          break;
        }
        // fail fills err, which ends this loop and keeps the next one from starting, so the first
        // bad element is the one reported.
        for (size_t i = 0; i < verts->size() && err.empty(); ++i)
          if (!Finite((*verts)[i])) fail("vertex " + std::to_string(i) + " is not finite");
        for (size_t i = 0; i < idx->size() && err.empty(); ++i) {
          // Bullet does not check indices against the vertex count, so one outside the range would
          // make it read past the vertex array.
          int k = (*idx)[i];
          if (k < 0 || k >= static_cast<int>(verts->size()))
            fail("index " + std::to_string(i) + " is " + std::to_string(k) + ", outside the " +
                 std::to_string(verts->size()) + " vertices");
        }
        if (!err.empty()) break;
        e.mesh_vertices.reserve(verts->size() * 3);
        for (Vec3 v : *verts) {
          // Scaled coordinates are stored as packed x, y, z scalars, matching the stride of three
          // btScalar given to Bullet below.
          Vec3 w = v * s;
          e.mesh_vertices.insert(e.mesh_vertices.end(), {w.x, w.y, w.z});
        }
        e.mesh_indices = *idx;
        // The array keeps pointers into mesh_vertices and mesh_indices, not copies. Neither vector
        // may be resized or reassigned while the shape lives, so both are filled completely before
        // this point.
        e.mesh_arrays = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(e.mesh_indices.size() / 3), e.mesh_indices.data(), 3 * sizeof(int),
            static_cast<int>(verts->size()), e.mesh_vertices.data(), 3 * sizeof(btScalar));
        e.bt_shape = std::make_unique<btBvhTriangleMeshShape>(e.mesh_arrays.get(), true);
        break;
      }
    }
  }
  if (!err.empty()) {
    // An entry rebuilt with the same problem stays quiet. A successful build clears the stored
    // text, so the same problem appearing again later is logged again.
    if (err != e.error) Log(err);
    e.error = err;
    return false;
  }
  e.error.clear();
  // Uses the signed scale, unlike the sizes: center (1, 0, 0) at scale (-2, 1, 1) lies at (-2, 0,
  // 0). Mesh vertices are already relative to the object, so a mesh keeps the identity offset.
  if (d.kind != ShapeDesc::Kind::Mesh) e.offset.setOrigin(ToBt(d.center * scale));
  return true;
}

// Builds two upright capsules: bt_shape for the walker's own collision object and a wider
// sweep_shape carried by the probe. After an error all three pointers stay null and PlaceOwnObject
// takes the walker out of the world.
void PhysicsWorld::Impl::BuildWalkerShapes(ShapeEntry& e) {
  Walker& cc = *e.walker;
  Vec3 scale = ReadPose(cc.transform()).scale;
  e.bt_shape.reset();
  e.sweep_shape.reset();
  e.probe.reset();
  e.built = true;
  e.desc = cc.Describe();
  e.scale = scale;
  e.revision = cc.shapeRevision();
  // contactGap is not part of the description, so it is remembered separately for ShapeChanged.
  e.walker_key[0] = cc.contactGap;
  e.offset = btTransform::getIdentity();

  Vec3 s = glm::abs(scale);
  // The capsule stands along y, so the larger of the x and z scales widens it and the y scale
  // stretches it.
  float r = cc.radius * std::max(s.x, s.z);
  float h = cc.height * s.y;
  float skin = cc.contactGap;
  std::string err;
  if (!Finite(s))
    err = "its object's scale is not finite";
  else if (!(r > 0) || !std::isfinite(r))
    err = "radius must be a number above 0 (got " + FloatText(cc.radius) + ")";
  else if (!std::isfinite(h))
    err = "height is not finite";
  else if (!(skin >= 0) || !std::isfinite(skin))
    err = "contactGap must be a number of at least 0 (got " + FloatText(skin) + ")";
  else if (!Finite(cc.center))
    err = "center is not finite";
  if (!err.empty()) {
    err = "Walker on " + Where(cc) + ": " + err + "; it does not collide";
    if (err != e.error) Log(err);
    e.error = err;
    return;
  }
  e.error.clear();
  float cyl = std::max(0.0f, h - 2 * r);
  e.bt_shape = std::make_unique<btCapsuleShape>(r, cyl);
  // The radius grows while the cylinder length stays, which pushes the surface out by contactGap
  // in every direction: radius 0.5 with a gap of 0.1 sweeps at 0.6.
  e.sweep_shape = std::make_unique<btCapsuleShape>(r + skin, cyl);
  e.probe = std::make_unique<btCollisionObject>();
  e.probe->setCollisionShape(e.sweep_shape.get());
}

// Compares the component with what the last build recorded. Scale is not looked at here;
// RebuildShape and SyncFromScene compare it themselves.
bool PhysicsWorld::Impl::ShapeChanged(const ShapeEntry& e) const {
  if (!e.built) return true;
  const Shape* c = e.shape;
  if (c->Describe() != e.desc) return true;
  // A mesh description holds no geometry, so an edited mesh shows up through its revision alone.
  if (c->shapeRevision() != e.revision) return true;
  if (e.walker && e.walker_key[0] != e.walker->contactGap) return true;
  return false;
}

// A carried zone follows the simulated body through its stored local transform; other shapes are
// read from the scene. The branch depends on info.role, so the role must be set before this is
// called.
btTransform PhysicsWorld::Impl::ShapeWorldTransform(const ShapeEntry& e) const {
  if (e.info.role == Role::CarriedZone && e.body && e.body->body) return e.body->body->getWorldTransform() * e.local;
  Pose p = ReadPose(e.shape->transform());
  if (e.walker) {
    // The centre follows the object's turn and scale even though the capsule itself does not tilt.
    Vec3 c = p.position + p.rotation * (e.walker->center * p.scale);
    return btTransform(btQuaternion::getIdentity(), ToBt(c));  // upright whatever the object's turn
  }
  return ToBt(p.position, p.rotation) * e.offset;
}

// Takes the object out of Bullet but keeps it allocated, so PlaceOwnObject can reuse it.
void PhysicsWorld::Impl::RemoveOwnObject(ShapeEntry& e) {
  if (e.object && e.in_world) dynamics.removeCollisionObject(e.object.get());
  e.in_world = false;
}

// Removing the object discards Bullet's cached pairs for it, and adding it back finds them afresh.
// Needed when something pair filtering depends on, such as the layer, has changed.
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
  // The object leaves the world before its shape and flags change, so that adding it again creates
  // a broadphase entry from the new bounds.
  if (was_in) {
    dynamics.removeCollisionObject(o);
    e.in_world = false;
  }
  o->setCollisionShape(e.bt_shape.get());
  e.info.shape = &e;
  e.info.body = e.body;
  // Solid parts of a body do not come here, so an entry with a body is a zone the body carries.
  e.info.role = e.walker ? Role::Walker : (e.body ? Role::CarriedZone : Role::Static);
  e.info.layer = e.layer;
  e.info.zone = e.zone;
  e.info.moving = e.info.role != Role::Static;
  e.info.dynamic = false;
  int flags =
      e.info.role == Role::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
  // Bullet still reports overlaps for such an object but does not push anything away from it.
  if (e.zone) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  o->setUserPointer(&e.info);
  o->setWorldTransform(ShapeWorldTransform(e));
  o->setInterpolationWorldTransform(o->getWorldTransform());
  dynamics.addCollisionObject(o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  // Static objects sleep so that sleeping bodies resting on them are left alone.
  // Static solids sleep; zones never do, or a body that came to rest inside
  // (or under) a zone would never be seen entering or leaving it.
  o->forceActivationState(e.info.role == Role::Static && !e.zone ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  e.in_world = true;
  // The pose just placed is remembered so that ReadPlacements and SyncFromScene skip this shape
  // until it moves.
  e.pose = ReadPose(e.shape->transform());
  e.pose_known = true;
}

// Moves the entry from its old body to its new one, rebuilds its geometry if needed, then decides
// whether it gets its own collision object. Bodies it touches are merely marked here; Flush
// rebuilds them after the shapes.
void PhysicsWorld::Impl::RebuildShape(ShapeEntry& e) {
  e.dirty = false;
  Shape* c = e.shape;
  BodyEntry* nb = FindBodyFor(c);
  bool zone = !e.walker && c->isZone;
  bool shape_change = ShapeChanged(e) || ReadPose(c->transform()).scale != e.scale;
  e.layer = c->sceneObject()->layer;
  e.parent = c->sceneObject()->parent();
  if (nb != e.body || zone != e.zone || shape_change) {
    if (BodyEntry* ob = e.body) {
      if (!e.zone) {
        // Must come before the build below: the body's collision shape or compound may point at
        // the bt_shape that the build destroys.
        ReleaseBodyShape(*ob);
        std::erase(ob->parts, &e);
      } else {
        std::erase(ob->zones, &e);
      }
    }
    RemoveOwnObject(e);
    if (shape_change) {
      if (e.walker)
        BuildWalkerShapes(e);
      else
        BuildShape(e, c->Describe(), ReadPose(c->transform()).scale);
    }
    e.body = nb;
    e.zone = zone;
    if (nb) {
      if (!zone) {
        nb->parts.push_back(&e);
        // Sorting by id makes the order of compound children independent of the order in which the
        // parts joined.
        std::sort(nb->parts.begin(), nb->parts.end(), [](auto* x, auto* y) { return x->id < y->id; });
        ReleaseBodyShape(*nb);
      } else {
        nb->zones.push_back(&e);
        ReleaseBodyShape(*nb);  // the rebuild works out where the zone sits on the body
      }
    }
  }
  if (e.is_mesh) {
    // Meshes are static; one under a body must at least not hit the body.
    BodyEntry* holder = nullptr;
    // Climbs from the shape's own object to the nearest Body that has an entry in the physics
    // world; Bodies without one are passed over.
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
  if (!e.body || e.zone) {
    // The zone's local transform is worked out in RebuildBody, which then places it; placing it
    // now would use an outdated one.
    if (e.body && e.body->shape_dirty) return;  // placed once its body is rebuilt
    PlaceOwnObject(e);
  } else {
    RemoveOwnObject(e);
  }
}

// Detaches in a fixed order: out of the world, onto the empty shape, and then the compound is
// destroyed, so the body is never left pointing at a freed shape.
void PhysicsWorld::Impl::DropBodyShape(BodyEntry& b) {
  if (b.in_world) RemoveBodyFromWorld(b);
  if (b.body) b.body->setCollisionShape(&b.empty);
  b.compound.reset();
  b.shape_parts.clear();
}

// Unlike DropBodyShape, this also asks the next Flush to rebuild the body.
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
  // Joints refer to the Bullet body, so they go before it does; Flush ends with SyncJoints once
  // the bodies are back.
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
  // Turns world poses into body space: for an unturned body at (10, 0, 0), a part at (11, 0, 0)
  // with offset (0, 1, 0) gets local (1, 1, 0).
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
    // A single part sitting on the pivot, within about a millionth of a unit, is used directly,
    // which saves the compound.
    bool plain = b.shape_parts.size() == 1 && l0.getOrigin().length2() < 1e-12f &&
                 l0.getRotation().angleShortestPath(btQuaternion::getIdentity()) < 1e-6f;
    if (plain) {
      bt_shape = b.shape_parts[0]->bt_shape.get();
    } else {
      b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.shape_parts.size()));
      for (size_t i = 0; i < b.shape_parts.size(); ++i)
        b.compound->addChildShape(locals[i], b.shape_parts[i]->bt_shape.get());
      bt_shape = b.compound.get();
    }
  }
  if (!b.body) {
    // No motion state is given; poses are exchanged explicitly by SyncFromScene and WriteBack.
    btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, bt_shape, btVector3(1, 1, 1));
    ci.m_startWorldTransform = body_t;
    b.body = std::make_unique<btRigidBody>(ci);
    // Velocities kept by the component are applied on creation. A later rebuild reuses the same
    // btRigidBody, which still has its own.
    b.body->setLinearVelocity(ToBt(PhysicsAccess::KeptVelocity(*rb)));
    b.body->setAngularVelocity(ToBt(PhysicsAccess::KeptAngularVelocity(*rb)));
    b.body->setSleepingThresholds(0.05f, 0.05f);
  } else {
    b.body->setCollisionShape(bt_shape);
    b.body->setWorldTransform(body_t);
    b.body->setInterpolationWorldTransform(body_t);
  }
  b.body->setUserPointer(&b.info);
  // Without this record SyncFromScene would take the pose for a move by game code and teleport the
  // body.
  b.written_position = bp.position;
  b.written_rotation = bp.rotation;
  ApplyBodyProperties(b, true);
  AddBodyToWorld(b);
  // Zones come last because their world transform is taken from the body placed above.
  for (ShapeEntry* t : b.zones) {
    Pose tp = ReadPose(t->shape->transform());
    t->local = inv * (ToBt(tp.position, tp.rotation) * t->offset);
    PlaceOwnObject(*t);
  }
}

// Shapes go before bodies because rebuilding a shape can mark its old and new body for rebuilding;
// joints follow once the bodies exist.
void PhysicsWorld::Impl::Flush() {
  if (!dirty) return;
  dirty = false;
  for (size_t i = 0; i < shapes.size(); ++i)
    if (auto& e = shapes[i]; e && e->dirty) RebuildShape(*e);
  for (auto& b : bodies)
    if (b && b->shape_dirty) RebuildBody(*b);
  if (holes) {
    holes = false;
    std::erase_if(shapes, [](const std::unique_ptr<ShapeEntry>& p) { return !p; });
    std::erase_if(bodies, [](const std::unique_ptr<BodyEntry>& p) { return !p; });
    // Erasing the empty entries shifts those behind them, so each stored slot is renumbered to
    // match its index again.
    for (size_t i = 0; i < shapes.size(); ++i) shapes[i]->slot = i;
    for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->slot = i;
  }
  if (!joints.empty()) SyncJoints();
}

}  // namespace eng
