// Physics: shapes, zones, bodies and the walker on scene objects, stepped by
// Bullet inside the PhysicsWorld service.
//
//   * A shape without a Body (on its object or a parent) is static.
//     It may still be moved by its transform; static and kinematic poses are
//     read from the scene before each internal step.
//   * A Body gathers the solid shapes of its object and children into
//     one body; dynamic bodies write their pose back after each step. A zone
//     (a shape with isZone) is passed through; a body carries its zones along.
//   * The world steps on the frame's scaled time in fixed steps (1/50 s, at
//     most 5 per frame); a frame time of 0 moves nothing.
//   * Notices (OnZoneEnter/Exit, OnContactStart/End) go to every
//     component of both objects concerned after each internal step. A pair is
//     only watched when one side has a Body or is a Walker (two static
//     shapes never meet: nothing would move them into each other, and the
//     level's walls would fill the pair lists). Switching off or destroying
//     one side ends its pairs at once with exit and end notices.
//   * Layers are SceneObject::layer (0..31); layer 2 is left out of ray casts
//     by default. SeparateLayers takes pairs of layers out of contacts,
//     zones and walker sweeps.
//
// Angles are degrees, except angular velocity, which is radians per second
// (torques and spins, as the scene files give them).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace eng {

class Shape;
class Body;
class Walker;
class PhysicsWorld;

namespace physics_detail {
struct ShapeEntry;
struct BodyEntry;
}  // namespace physics_detail

inline constexpr int kLayerCount = 32;
inline constexpr int kRayBlindLayer = 2;
inline constexpr int kAllLayers = ~0;
inline constexpr int kRayLayers = ~(1 << kRayBlindLayer);
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------------------
// Enums

// How Push reads its vector: Force (newtons, over one step), Acceleration
// (m/s², over one step, mass ignored), Impulse (N·s, at once), VelocityChange
// (m/s, at once, mass ignored).
enum class PushKind { Force, Acceleration, Impulse, VelocityChange };
// The names scene files use, for ClassBuilder::Enum on a game field.
const std::vector<std::pair<std::string, PushKind>>& PushKindNames();

// Whether a query reports zones: as the world's setting, never, always.
enum class ZoneHits { AsWorld, Skip, Report };

// Axes a Body may not move along or turn about. The bit values are fixed:
// scene files may give the number instead of the names.
enum class BodyLocks : int {
  None = 0,
  LockMoveX = 2,
  LockMoveY = 4,
  LockMoveZ = 8,
  LockTurnX = 16,
  LockTurnY = 32,
  LockTurnZ = 64,
  LockMove = 14,
  LockTurn = 112,
  LockAll = 126,
};
constexpr BodyLocks operator|(BodyLocks a, BodyLocks b) {
  return static_cast<BodyLocks>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr BodyLocks operator&(BodyLocks a, BodyLocks b) {
  return static_cast<BodyLocks>(static_cast<int>(a) & static_cast<int>(b));
}
// True when every bit of `flag` is set in `c`.
constexpr bool HasLock(BodyLocks c, BodyLocks flag) {
  return (static_cast<int>(c) & static_cast<int>(flag)) == static_cast<int>(flag);
}

enum class SweepMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Where the last Walker::Move touched something: Sides (walls
// and slopes too steep to walk), Above (a ceiling while rising), Below
// (anything under the capsule, a steep slope too, which is Sides as well).
enum class MoveFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr MoveFlags operator|(MoveFlags a, MoveFlags b) {
  return static_cast<MoveFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr MoveFlags operator&(MoveFlags a, MoveFlags b) {
  return static_cast<MoveFlags>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool Any(MoveFlags f) { return static_cast<int>(f) != 0; }

// ---------------------------------------------------------------------------
// Query and notice data

// An axis-aligned box in world space.
struct WorldBox {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};  // half the size
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool Contains(Vec3 p) const;
  bool Intersects(const WorldBox& o) const;
};

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RayHit {
  Ref<Shape> shape;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};  // of the surface hit, facing the ray's origin
  float distance = 0;
  SceneObject* sceneObject() const;
  Transform* transform() const;
  Body* body() const;
};

struct ContactSpot {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};  // pointing from the other shape towards this one
  float separation = 0;  // negative when the shapes overlap
  Ref<Shape> ownShape;
  Ref<Shape> otherShape;
};

// What OnContactStart/End receive; describes the *other* side.
struct Contact {
  Ref<Shape> shape;
  Ref<SceneObject> sceneObject;
  Ref<Body> body;                     // the other's body, null for a static shape
  std::vector<ContactSpot> contacts;  // empty on exit
  // Velocity of the other side relative to this one (other minus this),
  // measured just before the step in which they met.
  Vec3 relativeVelocity{0, 0, 0};
  Vec3 impulse{0, 0, 0};  // total contact impulse of the step, on this side
};

// What OnWalkerHit receives for each shape a Move touched.
struct WalkerHit {
  Ref<Walker> walker;
  Ref<Shape> shape;
  Ref<SceneObject> sceneObject;
  Ref<Body> body;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};         // of the surface touched, facing the walker
  Vec3 moveDirection{0, 0, 0};  // unit direction of the requested move
  float moveLength = 0;         // how far the walker had travelled when it touched
};

// ---------------------------------------------------------------------------
// Shapes

// What a shape's shape is, in its object's local space before scale.
struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // capsule axis: 0 x, 1 y, 2 z

  // Each kind with the fields it uses; the others keep their defaults.
  static ShapeDesc Box(Vec3 center, Vec3 size);
  static ShapeDesc Ball(Vec3 center, float radius);
  static ShapeDesc Capsule(Vec3 center, float radius, float height, int direction);
  static ShapeDesc Mesh();
  // The world rebuilds a shape whose description changed.
  bool operator==(const ShapeDesc&) const = default;
};

class Shape : public Component {
 public:
  ~Shape() override;

  bool isZone = false;

  // The Body this shape is part of (on its object or a parent), or null.
  Body* body() const;
  // World-space box around the shape; empty (at the object) while the
  // shape is not in the world.
  WorldBox bounds() const;
  // Casts a ray against this shape only (zones included).
  bool CastRay(const Ray& ray, RayHit& hit, float maxDistance) const;

  void OnSwitchOn() override;
  void OnSwitchOff() override;

  // ---- used by the physics world ----
  virtual ShapeDesc Describe() const = 0;
  // For mesh shapes: the triangles in local space; "" or what is wrong.
  virtual std::string MeshData(const std::vector<Vec3>*& vertices, const std::vector<int>*& indices) const;
  // Bumped when the shape's data changes in a way Describe() does not show.
  virtual uint64_t shapeRevision() const { return 0; }

 private:
  friend class PhysicsWorld;
  friend struct PhysicsAccess;
  PhysicsWorld* physics_ = nullptr;
  physics_detail::ShapeEntry* entry_ = nullptr;
};

class BoxShape : public Shape {
 public:
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  ShapeDesc Describe() const override;
};

class BallShape : public Shape {
 public:
  Vec3 center{0, 0, 0};
  float radius = 0.5f;
  ShapeDesc Describe() const override;
};

class CapsuleShape : public Shape {
 public:
  Vec3 center{0, 0, 0};
  float radius = 0.5f;
  float height = 2;   // end to end, caps included
  int direction = 1;  // 0 x, 1 y, 2 z
  ShapeDesc Describe() const override;
};

// A static triangle mesh: `vertices` and `indices` (three per triangle), or a
// generated shape described by `mesh` (see GenerateMesh). Always static: under
// a Body it stays where its transform puts it and is not part of the body.
class MeshShape : public Shape {
 public:
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  std::string mesh;  // e.g. "ramp 4 6 30"; used when `vertices` is empty

  // Replaces the triangles (and makes the world rebuild the shape).
  void SetMesh(std::vector<Vec3> new_vertices, std::vector<int> new_indices);
  ShapeDesc Describe() const override;
  std::string MeshData(const std::vector<Vec3>*& vertices, const std::vector<int>*& indices) const override;
  uint64_t shapeRevision() const override;

 private:
  uint64_t revision_ = 0;
  // The generated triangles for `mesh`, remembered with the text they came from.
  mutable std::string generated_from_;
  mutable std::string generated_error_;
  mutable std::vector<Vec3> generated_vertices_;
  mutable std::vector<int> generated_indices_;
};

// Builds triangles from a short description; returns "" or what is wrong.
//   "plane W D"          a W x D rectangle in x/z facing up, centred
//   "box W H D"          a closed box, centred
//   "ramp W L ANGLE"     a wedge W wide whose slope rises along +z at ANGLE
//                        degrees over L of ground (0 < ANGLE < 90); its low
//                        edge is on the origin's x axis
std::string GenerateMesh(const std::string& description, std::vector<Vec3>& vertices, std::vector<int>& indices);

// ---------------------------------------------------------------------------
// Body

class Body : public Component {
 public:
  ~Body() override;

  float mass = 1;
  float linearDamping = 0;       // linear damping per second
  float angularDamping = 0.05f;  // angular damping per second
  bool falls = true;
  bool kinematic = false;  // moved only by its transform or MoveTo/TurnTo
  BodyLocks locks = BodyLocks::None;
  SweepMode sweep = SweepMode::Discrete;

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(Vec3 w);
  // The body's pose in the physics world (the scene object follows it after each step).
  Vec3 position() const;
  Quat rotation() const;

  void Push(Vec3 force, PushKind mode = PushKind::Force);
  void PushAt(Vec3 force, Vec3 position, PushKind mode = PushKind::Force);
  void Twist(Vec3 torque, PushKind mode = PushKind::Force);
  // Kinematic: travels there over the next step, pushing what is in the way.
  // Dynamic: moves there at once.
  void MoveTo(Vec3 position);
  void TurnTo(Quat rotation);

  bool IsResting() const;
  void Rest();
  void Wake();

  void OnSwitchOn() override;
  void OnSwitchOff() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsAccess;
  PhysicsWorld* physics_ = nullptr;
  physics_detail::BodyEntry* entry_ = nullptr;
  // Kept while the body is out of the world (disabled), given back when it returns.
  Vec3 kept_velocity_{0, 0, 0};
  Vec3 kept_angular_velocity_{0, 0, 0};
};

// The bit names of BodyLocks, for scene files and dumps.
const std::vector<std::pair<std::string, BodyLocks>>& BodyLockNames();

// In scene files: a name ("LockTurn"), a list of names
// (["LockMoveY", "LockTurn"]) or the bit number (112).
template <>
struct FieldCodec<BodyLocks> {
  static Json Save(const BodyLocks& v);
  static std::string Load(BodyLocks& v, const Json& j, LoadContext& ctx);
  static void Copy(const BodyLocks& src, BodyLocks& dst, const CopyMap&) { dst = src; }
};

// ---------------------------------------------------------------------------
// The walker

// An upright capsule moved by Move() with collide-and-slide: it climbs steps
// up to stepHeight, walks up slopes up to maxSlope and treats steeper ones
// as walls, slides along what it touches and keeps contactGap away from it.
// It takes part in zones like any shape, blocks dynamic bodies that
// fall on it, but does not push them by walking into them.
class Walker : public Shape {
 public:
  ~Walker() override;

  Vec3 center{0, 0, 0};  // of the capsule, in the object's local space
  float radius = 0.5f;
  float height = 2;     // end to end, caps included
  float maxSlope = 45;  // degrees
  float stepHeight = 0.3f;
  float contactGap = 0.08f;
  float minMove = 0.001f;

  // Moves by `motion` (world space) and returns where it touched. Notices
  // (OnWalkerHit) go to every component of this object, once per
  // shape touched, after the move.
  MoveFlags Move(Vec3 motion);
  // Moves at `speed` (m/s, y ignored) for this frame's time, with gravity.
  // Returns onGround().
  bool Walk(Vec3 speed);

  // True when the last move touched something under the capsule: walkable
  // ground, a step's edge, or a slope steeper than maxSlope (which it
  // cannot walk up; the game's motor slides the cat off such ground).
  bool onGround() const { return Any(move_flags_ & MoveFlags::Below); }
  MoveFlags moveFlags() const { return move_flags_; }
  // How fast the last move went (its distance over the frame time).
  Vec3 velocity() const { return velocity_; }

  ShapeDesc Describe() const override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsAccess;
  MoveFlags move_flags_ = MoveFlags::None;
  Vec3 velocity_{0, 0, 0};
  float fall_speed_ = 0;    // Walk's gravity
  bool has_moved_ = false;  // no move yet: stepping is allowed at once
  bool warned_inactive_ = false;
};

// ---------------------------------------------------------------------------
// The physics world

struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};
  float stepSeconds = 0.02f;  // seconds per internal step
  int maxStepsPerFrame = 5;   // internal steps per frame at most; the rest of the time is dropped
  bool raysHitZones = true;
  int solverIterations = 10;
};
PhysicsSettings DefaultPhysicsSettings();

// A camera for RayThroughPixel: its pose, vertical field of view in degrees
// and screen size in pixels.
struct CameraPose {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  float fieldOfView = 60;
  float width = 1280;
  float height = 720;
  float nearClip = 0;  // the ray starts this far in front of the camera
};
// The ray through a pixel (x, y from the top-left corner of the screen).
Ray RayThroughPixel(const CameraPose& camera, Vec2 pixel);

class PhysicsWorld : public Service {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  World& world() const { return world_; }

  const PhysicsSettings& settings() const { return settings_; }
  // Checks the values; returns "" or what is wrong (nothing changes then).
  std::string SetSettings(const PhysicsSettings& s);
  Vec3 gravity() const { return settings_.gravity; }
  void SetGravity(Vec3 g);

  // Takes contacts, zones and walker sweeps between two layers out (or back in).
  void SeparateLayers(int layer_a, int layer_b, bool ignore = true);
  bool LayersSeparated(int layer_a, int layer_b) const;

  void OnPhysics(float dt) override;
  void OnSceneUnloaded() override;

  // Brings shapes and bodies that joined, left or changed into the Bullet
  // world now (queries and body accessors do this themselves).
  void Flush();
  // Reads static and kinematic poses and shape changes from the scene now
  // (the step does this itself; queries see the poses of the last step).
  void ReadPlacements();

  // ---- queries ----
  bool CastRay(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, int layerMask = kRayLayers,
               RayHit* hit = nullptr, ZoneHits zones = ZoneHits::AsWorld);
  bool CastRay(Vec3 origin, Vec3 direction, RayHit& hit, float maxDistance = kInfinity, int layerMask = kRayLayers,
               ZoneHits zones = ZoneHits::AsWorld) {
    return CastRay(origin, direction, maxDistance, layerMask, &hit, zones);
  }
  bool CastRay(const Ray& ray, RayHit& hit, float maxDistance = kInfinity, int layerMask = kRayLayers,
               ZoneHits zones = ZoneHits::AsWorld) {
    return CastRay(ray.origin, ray.direction, maxDistance, layerMask, &hit, zones);
  }
  // Every shape along the ray, nearest first.
  std::vector<RayHit> CastRayAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, int layerMask = kRayLayers,
                                 ZoneHits zones = ZoneHits::AsWorld);
  // True when anything lies on the segment from `start` to `end`.
  bool CastSegment(Vec3 start, Vec3 end, RayHit* hit = nullptr, int layerMask = kRayLayers,
                   ZoneHits zones = ZoneHits::AsWorld);
  // Sweeps a sphere; the hit point is on the surface touched.
  bool CastBall(Vec3 origin, float radius, Vec3 direction, RayHit* hit, float maxDistance = kInfinity,
                int layerMask = kRayLayers, ZoneHits zones = ZoneHits::AsWorld);
  // Shapes touching or inside the sphere, in the order they joined the world.
  std::vector<Shape*> ShapesInBall(Vec3 center, float radius, int layerMask = kAllLayers,
                                   ZoneHits zones = ZoneHits::AsWorld);

  // ---- counts, for tools and tests ----
  size_t shapeCount() const;  // shapes in the world (walkers included)
  size_t bodyCount() const;   // bodies in the world
  size_t zonePairCount() const;
  size_t contactPairCount() const;
  uint64_t stepCount() const { return step_count_; }

  // ---- used by the components ----
  void Register(Shape* c);
  void Unregister(Shape* c);
  void Register(Body* rb);
  void Unregister(Body* rb);
  MoveFlags MoveWalker(Walker& cc, Vec3 motion);
  // Brings the world up to date and applies the body's edited fields (mass,
  // kinematic, locks...) before a call on it.
  void Refresh(Body& rb);

  struct Impl;

 private:
  friend struct PhysicsAccess;  // joints (engine/joints.h) reach the Bullet world through it
  World& world_;
  PhysicsSettings settings_ = DefaultPhysicsSettings();
  uint64_t step_count_ = 0;
  std::unique_ptr<Impl> impl_;
};

// Shortcuts that find the world's physics service.
namespace Physics {
bool CastRay(World& world, Vec3 origin, Vec3 direction, float maxDistance = kInfinity, int layerMask = kRayLayers,
             RayHit* hit = nullptr, ZoneHits zones = ZoneHits::AsWorld);
std::vector<RayHit> CastRayAll(World& world, Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                               int layerMask = kRayLayers, ZoneHits zones = ZoneHits::AsWorld);
}  // namespace Physics

}  // namespace eng
