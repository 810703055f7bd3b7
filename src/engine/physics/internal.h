// What the physics sources share: the Bullet side of each shape and body,
// the pair books for notices, and conversions. Not part of the public header
// so that game code never sees Bullet.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/joints.h"
#include "engine/physics.h"

namespace eng {

// Reaches the private links between components and the world.
struct PhysicsAccess {
  static PhysicsWorld*& World(Shape& c) { return c.physics_; }
  static physics_detail::ShapeEntry*& Entry(Shape& c) { return c.entry_; }
  static physics_detail::ShapeEntry* Entry(const Shape& c) { return c.entry_; }
  static PhysicsWorld*& World(Body& b) { return b.physics_; }
  static physics_detail::BodyEntry*& Entry(Body& b) { return b.entry_; }
  static physics_detail::BodyEntry* Entry(const Body& b) { return b.entry_; }
  static MoveFlags& Flags(Walker& c) { return c.move_flags_; }
  static Vec3& Velocity(Walker& c) { return c.velocity_; }
  static float& FallSpeed(Walker& c) { return c.fall_speed_; }
  static bool& HasMoved(Walker& c) { return c.has_moved_; }
  static Vec3& KeptVelocity(Body& b) { return b.kept_velocity_; }
  static Vec3& KeptAngularVelocity(Body& b) { return b.kept_angular_velocity_; }
  static PhysicsWorld::Impl& Of(PhysicsWorld& w) { return *w.impl_; }
};

namespace physics_detail {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

bool Finite(Vec3 v);
bool Finite(Quat q);
// "'Root/Child'" of a component's object, for messages.
std::string Where(const Component& c);
// "(x, y, z)", for messages.
std::string VecText(Vec3 v);

// What a Bullet collision object stands for (its user pointer).
enum class Role { Static, Body, CarriedZone, Walker };
struct ObjectInfo {
  Role role = Role::Static;
  ShapeEntry* shape = nullptr;  // Static, CarriedZone, Walker
  BodyEntry* body = nullptr;    // Body, CarriedZone
  int layer = 0;
  bool zone = false;
  bool moving = false;                   // a body of any kind, or a walker
  bool dynamic = false;                  // a body moved by forces
  BodyEntry* mesh_under_body = nullptr;  // a mesh shape's Body up its hierarchy (they never meet)
};

struct Pose {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  bool operator==(const Pose& o) const { return position == o.position && rotation == o.rotation && scale == o.scale; }
};
Pose ReadPose(const Transform& t);

struct ShapeEntry {
  uint64_t id = 0;  // order of joining the world; sorts notices
  size_t slot = 0;  // index in the world's list
  Shape* shape = nullptr;
  Ref<Shape> ref;
  Walker* walker = nullptr;
  bool is_mesh = false;
  BodyEntry* body = nullptr;  // the Body this is part of (solid) or follows (zone)
  bool dirty = true;          // attachment or shape to be looked at

  // Shape, as last built.
  ShapeDesc desc;
  Vec3 scale{1, 1, 1};
  uint64_t revision = ~0ull;
  bool zone = false;
  bool built = false;
  std::string error;  // why there is no shape (logged once per change)
  std::unique_ptr<btCollisionShape> bt_shape;
  std::vector<btScalar> mesh_vertices;
  std::vector<int> mesh_indices;
  std::unique_ptr<btTriangleIndexVertexArray> mesh_arrays;
  btTransform offset = btTransform::getIdentity();  // shape relative to the object's pivot (scaled centre)
  // Walkers: the capsule widened by contactGap, swept by Move.
  std::unique_ptr<btConvexShape> sweep_shape;
  std::unique_ptr<btCollisionObject> probe;  // the wide capsule, for overlap recovery
  float walker_key[6] = {0, 0, 0, 0, 0, 0};

  // Its own Bullet object (static shapes, zones following a body, walkers).
  std::unique_ptr<btCollisionObject> object;
  bool in_world = false;
  ObjectInfo info;
  Pose pose;  // last pose read from the scene
  bool pose_known = false;
  btTransform local = btTransform::getIdentity();  // relative to the body's object (attached shapes)
  int layer = 0;
  SceneObject* parent = nullptr;  // its object's parent when attached (a new parent may mean a new body)

  std::vector<uint64_t> partners;  // ids of shapes it has a zone or contact pair with
};

struct BodyEntry {
  uint64_t id = 0;
  size_t slot = 0;
  Body* rb = nullptr;
  Ref<Body> ref;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<ShapeEntry*> parts;        // solid shapes forming the body
  std::vector<ShapeEntry*> shape_parts;  // parts with a shape, in child order
  std::vector<ShapeEntry*> zones;        // zones carried along
  bool shape_dirty = true;
  bool in_world = false;
  bool holds_meshes = false;  // some mesh shape below it keeps clear of it
  ObjectInfo info;

  // Properties as last applied.
  bool applied = false;
  float mass = 1, linearDamping = 0, angular_drag = 0;
  bool kinematic = false, gravity = true;
  BodyLocks locks = BodyLocks::None;
  SweepMode detection = SweepMode::Discrete;
  int layer = 0;
  std::string mass_error;

  // Poses.
  Vec3 written_position{0, 0, 0};  // what the scene object holds since the last step
  Quat written_rotation{1, 0, 0, 0};
  bool has_move_position = false, has_move_rotation = false;
  Vec3 move_position{0, 0, 0};
  Quat move_rotation{1, 0, 0, 0};
  btTransform kinematic_from, kinematic_to;
  bool kinematic_travel = false;
  bool write_kinematic = false;  // MoveTo/TurnTo: the scene follows the body
  Vec3 velocity_before{0, 0, 0};
  btTransform before_step;                               // for frozen axes
  Vec3 saved_velocity{0, 0, 0}, saved_angular{0, 0, 0};  // kept while out of the world
};

// A joint's Bullet side: the constraint while it holds two bodies that are
// both in the world (joints.cpp).
struct JointEntry {
  BodyJoint* joint = nullptr;
  btDiscreteDynamicsWorld* dynamics = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;  // null while not holding
  const btRigidBody* a = nullptr;                 // the joint's own body
  const btRigidBody* b = nullptr;                 // the partner's, null when held to the world
  bool had_partner = false;                       // a partner was seen: once it is gone the joint holds nothing
  ~JointEntry();
  void Release();  // takes the constraint out of the world and drops it
};

struct PairKey {
  uint64_t a = 0, b = 0;  // a < b
  auto operator<=>(const PairKey&) const = default;
};
inline PairKey MakeKey(uint64_t x, uint64_t y) { return x < y ? PairKey{x, y} : PairKey{y, x}; }

struct RawContact {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};  // towards the shape with the lower id
  float separation = 0;
};
struct ContactSet {
  std::vector<RawContact> points;
  Vec3 impulse{0, 0, 0};  // on the shape with the lower id
};

struct PairState {
  Ref<Shape> a, b;                                // a has the lower id
  Ref<SceneObject> body_object_a, body_object_b;  // a Body's object when not the shape's own
  bool announced = false;                         // the enter notice went out
};

// The pairs of one kind that touch now (zone pairs or contact pairs): a flat
// list, swept once a step for the pairs that stopped touching, and an index by
// key (open addressing: a key's slot is found by probing on from its hash, and
// a removal shifts the probe run back, so no slot is ever left dead). Nothing
// is kept in key order; the notices of a step are sorted by key when they go
// out, and they are few.
class PairBook {
 public:
  struct Entry {
    PairKey key;
    PairState state;
    uint64_t seen = 0;  // the last step that found it touching
  };
  Entry* Find(const PairKey& key) {
    const size_t slot = SlotOf(key);
    return slot == kNone ? nullptr : &entries_[index_[slot].entry];
  }
  bool Has(const PairKey& key) const { return SlotOf(key) != kNone; }
  // Adds a pair that is not in the book.
  Entry& Add(const PairKey& key, const PairState& state, uint64_t seen) {
    if ((entries_.size() + 1) * 2 > index_.size()) Grow();
    size_t slot = Home(key);
    while (index_[slot].key.a != 0) slot = (slot + 1) & (index_.size() - 1);
    index_[slot] = {key, entries_.size()};
    entries_.push_back({key, state, seen});
    return entries_.back();
  }
  // Takes the pair out (the last entry moves into its place).
  bool Remove(const PairKey& key) {
    size_t slot = SlotOf(key);
    if (slot == kNone) return false;
    const size_t at = index_[slot].entry;
    EmptySlot(slot);
    if (at + 1 != entries_.size()) {
      entries_[at] = std::move(entries_.back());
      index_[SlotOf(entries_[at].key)].entry = at;
    }
    entries_.pop_back();
    return true;
  }
  template <class F>
  void RemoveIf(F&& drop) {
    for (size_t i = 0; i < entries_.size();)
      if (drop(entries_[i].state))
        Remove(entries_[i].key);
      else
        ++i;
  }
  size_t size() const { return entries_.size(); }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  static constexpr size_t kNone = ~size_t{0};
  struct Slot {
    PairKey key;  // a == 0: empty (ids start at 1)
    size_t entry = 0;
  };
  size_t Home(const PairKey& k) const {
    uint64_t h = (k.a * 0x9E3779B97F4A7C15ull) ^ (k.b * 0xC2B2AE3D27D4EB4Full);
    return static_cast<size_t>(h ^ (h >> 29)) & (index_.size() - 1);
  }
  size_t SlotOf(const PairKey& key) const {
    if (index_.empty()) return kNone;
    for (size_t slot = Home(key);; slot = (slot + 1) & (index_.size() - 1)) {
      if (index_[slot].key.a == 0) return kNone;
      if (index_[slot].key == key) return slot;
    }
  }
  // Empties `slot` and moves later keys of its probe run back into the hole.
  void EmptySlot(size_t slot) {
    const size_t mask = index_.size() - 1;
    size_t hole = slot;
    for (size_t next = (hole + 1) & mask; index_[next].key.a != 0; next = (next + 1) & mask) {
      const size_t home = Home(index_[next].key);
      // Movable when its home is not within (hole, next], cyclically.
      const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
      if (stays) continue;
      index_[hole] = index_[next];
      hole = next;
    }
    index_[hole] = Slot{};
  }
  void Grow() {
    std::vector<Slot> old = std::move(index_);
    index_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (s.key.a == 0) continue;
      size_t slot = Home(s.key);
      while (index_[slot].key.a != 0) slot = (slot + 1) & (index_.size() - 1);
      index_[slot] = s;
    }
  }
  std::vector<Entry> entries_;
  std::vector<Slot> index_;
};

// A notice waiting to go out once the world's books are straight.
struct Notice {
  enum class Kind { ZoneEnter, ZoneExit, ContactStart, ContactEnd } kind;
  PairKey key;
  PairState pair;
  ContactSet contacts;
  Vec3 velocity_a{0, 0, 0}, velocity_b{0, 0, 0};
  Ref<Body> body_a, body_b;
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner);
  ~Impl();

  PhysicsWorld& owner;
  World& world;

  struct Filter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  Filter filter;

  uint32_t ignore[kLayerCount] = {};  // bit b of ignore[a]: layers a and b do not meet

  uint64_t next_id = 1;
  std::vector<std::unique_ptr<physics_detail::ShapeEntry>> shapes;  // id order
  std::vector<std::unique_ptr<physics_detail::BodyEntry>> bodies;   // id order
  const std::vector<std::unique_ptr<physics_detail::ShapeEntry>> no_shapes;
  std::unordered_map<uint64_t, physics_detail::ShapeEntry*> by_id;
  bool dirty = false;  // something registered or changed since the last flush
  bool holes = false;  // entries left the lists; compacted by the flush

  physics_detail::PairBook zone_pairs;
  physics_detail::PairBook contact_pairs;
  uint64_t pair_step = 0;  // steps whose pairs were brought up to date

  double accumulator = 0;
  bool warned_dt = false;

  // This step's touching points of pairs not in the books yet, and the pairs
  // that ended (kept to save allocations).
  struct Touching {
    physics_detail::PairKey key;
    bool zone = false;
    physics_detail::ShapeEntry* x = nullptr;
    physics_detail::ShapeEntry* y = nullptr;
    physics_detail::RawContact point;
    Vec3 impulse{0, 0, 0};
  };
  std::vector<Touching> begun;
  std::vector<physics_detail::PairKey> ended;

  // ---- books ----
  physics_detail::ShapeEntry* AddShape(Shape* c);
  void RemoveShape(physics_detail::ShapeEntry* e, std::vector<physics_detail::Notice>& out);
  physics_detail::BodyEntry* AddBody(Body* rb);
  void RemoveBody(physics_detail::BodyEntry* b);
  physics_detail::BodyEntry* FindBodyFor(const Shape* c) const;
  void MarkSubtreeDirty(SceneObject* root);

  // ---- building ----
  void Flush();
  void RebuildShape(physics_detail::ShapeEntry& e);
  bool BuildShape(physics_detail::ShapeEntry& e, const ShapeDesc& d, Vec3 scale);
  void BuildWalkerShapes(physics_detail::ShapeEntry& e);
  void PlaceOwnObject(physics_detail::ShapeEntry& e);
  void RemoveOwnObject(physics_detail::ShapeEntry& e);
  void ReleaseBodyShape(physics_detail::BodyEntry& b);
  void DropBodyShape(physics_detail::BodyEntry& b);
  void RebuildBody(physics_detail::BodyEntry& b);
  void ApplyBodyProperties(physics_detail::BodyEntry& b, bool force);
  void AddBodyToWorld(physics_detail::BodyEntry& b);
  void RemoveBodyFromWorld(physics_detail::BodyEntry& b);
  void ReaddObject(physics_detail::ShapeEntry& e);
  bool ShapeChanged(const physics_detail::ShapeEntry& e) const;
  btTransform ShapeWorldTransform(const physics_detail::ShapeEntry& e) const;

  // ---- stepping ----
  void SyncFromScene();
  void StepOnce(int index, int count);
  void WriteBack();
  void UpdatePairs(std::vector<physics_detail::Notice>& out);
  void Deliver(std::vector<physics_detail::Notice>& notices);
  void ForTargets(const Ref<Shape>& c, const Ref<SceneObject>& body_object, const std::function<void(Component&)>& fn);
  physics_detail::ShapeEntry* Resolve(const physics_detail::ObjectInfo* info, int child) const;
  void AddPartner(physics_detail::ShapeEntry* e, uint64_t other);
  void DropPartner(uint64_t id, uint64_t other);
  physics_detail::PairState MakePair(physics_detail::ShapeEntry* x, physics_detail::ShapeEntry* y) const;
  bool Meets(int layer_a, int layer_b) const { return !(ignore[layer_a & 31] & (1u << (layer_b & 31))); }
  void RefilterAll();

  // ---- queries ----
  bool RaycastImpl(Vec3 origin, Vec3 direction, float max_distance, int mask, ZoneHits q, RayHit* hit,
                   std::vector<RayHit>* all);
  bool HitsZones(ZoneHits q) const;
  float RayLength(Vec3 origin, Vec3 direction, float max_distance);
  void Log(const std::string& text) { world.log.Line(text); }

  // ---- walker ----
  MoveFlags Move(physics_detail::ShapeEntry& e, Vec3 motion);

  // ---- joints (joints.cpp) ----
  // Declared last, so they go before the bodies they hold.
  std::vector<std::unique_ptr<physics_detail::JointEntry>> joints;
  // Builds the constraints of joints whose bodies are both in the world and
  // one of them moves under physics; drops those that cannot hold now.
  void SyncJoints();
  // Before a body leaves the Bullet world: its joints let go.
  void DropJointsOf(const btRigidBody* body);
};

// The Bullet user pointer of a collision object as our info (null for foreign objects).
inline const physics_detail::ObjectInfo* InfoOf(const btCollisionObject* o) {
  return o ? static_cast<const physics_detail::ObjectInfo*>(o->getUserPointer()) : nullptr;
}

}  // namespace eng
