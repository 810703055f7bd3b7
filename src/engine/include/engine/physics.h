// Physics: colliders, rigid bodies and the character controller on scene
// objects, stepped by Bullet inside the PhysicsWorld service.
//
//   * A collider without a Rigidbody (on its object or a parent) is static.
//     It may still be moved by its transform; static and kinematic poses are
//     read from the scene before each internal step.
//   * A Rigidbody gathers the solid colliders of its object and children into
//     one body; dynamic bodies write their pose back after each step.
//   * The world steps on the frame's scaled time in fixed steps (1/50 s, at
//     most 5 per frame); a frame time of 0 moves nothing.
//   * Notices (OnTriggerEnter/Exit, OnCollisionEnter/Exit) go to every
//     component of both objects concerned after each internal step. A pair is
//     only watched when one side has a Rigidbody or is a CharacterController
//     (two static colliders never meet), as on the runtime the game was made
//     with. Disabling or destroying one side ends its pairs at once with exit
//     notices.
//   * Layers are GameObject::layer (0..31); layer 2 is left out of ray casts
//     by default. IgnoreLayerCollision takes pairs of layers out of contacts,
//     triggers and controller sweeps.
//
// Angles are degrees, except angular velocity, which is radians per second
// (torques and spins, as the designer's runtime has them).
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/reflect.h"
#include "engine/world.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Collider;
class Rigidbody;
class CharacterController;
class PhysicsWorld;

namespace physics_detail {
struct ColliderEntry;
struct BodyEntry;
}  // namespace physics_detail

inline constexpr int kLayerCount = 32;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kAllLayers = ~0;
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------------------
// Enums

// How AddForce reads its vector: Force (newtons, over one step), Acceleration
// (m/s², over one step, mass ignored), Impulse (N·s, at once), VelocityChange
// (m/s, at once, mass ignored).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
// The names scene files use, for ClassBuilder::Enum on a game field.
const std::vector<std::pair<std::string, ForceMode>>& ForceModeNames();

// Whether a query reports triggers: as the world's setting, never, always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Axes a Rigidbody may not move along or turn about (bit values as the
// designer's runtime writes them, so converted scenes may give the number).
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
// True when every bit of `flag` is set in `c`.
constexpr bool HasConstraint(RigidbodyConstraints c, RigidbodyConstraints flag) {
  return (static_cast<int>(c) & static_cast<int>(flag)) == static_cast<int>(flag);
}

enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Where the last CharacterController::Move touched something: Sides (walls
// and slopes too steep to walk), Above (a ceiling while rising), Below
// (anything under the capsule, a steep slope too, which is Sides as well).
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool Any(CollisionFlags f) { return static_cast<int>(f) != 0; }

// ---------------------------------------------------------------------------
// Query and notice data

// An axis-aligned box in world space.
struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};  // half the size
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool Contains(Vec3 p) const;
  bool Intersects(const Bounds& o) const;
};

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
  Ref<Collider> collider;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};  // of the surface hit, facing the ray's origin
  float distance = 0;
  GameObject* gameObject() const;
  Transform* transform() const;
  Rigidbody* rigidbody() const;
};

struct ContactPoint {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};  // pointing from the other collider towards this one
  float separation = 0;  // negative when the shapes overlap
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

// What OnCollisionEnter/Exit receive; describes the *other* side.
struct Collision {
  Ref<Collider> collider;
  Ref<GameObject> gameObject;
  Ref<Rigidbody> rigidbody;  // the other's body, null for a static collider
  std::vector<ContactPoint> contacts;  // empty on exit
  // Velocity of the other side relative to this one (other minus this),
  // measured just before the step in which they met.
  Vec3 relativeVelocity{0, 0, 0};
  Vec3 impulse{0, 0, 0};  // total contact impulse of the step, on this side
};

// What OnControllerColliderHit receives for each collider a Move touched.
struct ControllerColliderHit {
  Ref<CharacterController> controller;
  Ref<Collider> collider;
  Ref<GameObject> gameObject;
  Ref<Rigidbody> rigidbody;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};         // of the surface touched, facing the controller
  Vec3 moveDirection{0, 0, 0};  // unit direction of the requested move
  float moveLength = 0;         // how far the controller had travelled when it touched
};

// ---------------------------------------------------------------------------
// Colliders

// What a collider's shape is, in its object's local space before scale.
struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // capsule axis: 0 x, 1 y, 2 z
};

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;

  // The Rigidbody this collider is part of (on its object or a parent), or null.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the shape; empty (at the object) while the
  // collider is not in the world.
  Bounds bounds() const;
  // Casts a ray against this collider only (triggers included).
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  void OnEnable() override;
  void OnDisable() override;

  // ---- used by the physics world ----
  virtual ShapeDesc Shape() const = 0;
  // For mesh colliders: the triangles in local space; "" or what is wrong.
  virtual std::string MeshData(const std::vector<Vec3>*& vertices, const std::vector<int>*& indices) const;
  // Bumped when the shape's data changes in a way Shape() does not show.
  virtual uint64_t shapeRevision() const { return 0; }

 private:
  friend class PhysicsWorld;
  friend struct PhysicsAccess;
  PhysicsWorld* physics_ = nullptr;
  physics_detail::ColliderEntry* entry_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  ShapeDesc Shape() const override;
};

class SphereCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  float radius = 0.5f;
  ShapeDesc Shape() const override;
};

class CapsuleCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  float radius = 0.5f;
  float height = 2;   // end to end, caps included
  int direction = 1;  // 0 x, 1 y, 2 z
  ShapeDesc Shape() const override;
};

// A static triangle mesh: `vertices` and `indices` (three per triangle), or a
// generated shape described by `mesh` (see GenerateMesh). Always static: under
// a Rigidbody it stays where its transform puts it and is not part of the body.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  std::string mesh;  // e.g. "ramp 4 6 30"; used when `vertices` is empty

  // Replaces the triangles (and makes the world rebuild the shape).
  void SetMesh(std::vector<Vec3> new_vertices, std::vector<int> new_indices);
  ShapeDesc Shape() const override;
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
// Rigidbody

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float mass = 1;
  float drag = 0;             // linear damping per second
  float angularDrag = 0.05f;  // angular damping per second
  bool useGravity = true;
  bool isKinematic = false;   // moved only by its transform or MovePosition/MoveRotation
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(Vec3 w);
  // The body's pose in the physics world (the scene object follows it after each step).
  Vec3 position() const;
  Quat rotation() const;

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Kinematic: travels there over the next step, pushing what is in the way.
  // Dynamic: moves there at once.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsAccess;
  PhysicsWorld* physics_ = nullptr;
  physics_detail::BodyEntry* entry_ = nullptr;
  // Kept while the body is out of the world (disabled), given back when it returns.
  Vec3 kept_velocity_{0, 0, 0};
  Vec3 kept_angular_velocity_{0, 0, 0};
};

// The bit names of RigidbodyConstraints, for scene files and dumps.
const std::vector<std::pair<std::string, RigidbodyConstraints>>& RigidbodyConstraintNames();

// In scene files: a name ("FreezeRotation"), a list of names
// (["FreezePositionY", "FreezeRotation"]) or the bit number (112).
template <>
struct FieldCodec<RigidbodyConstraints> {
  static Json Save(const RigidbodyConstraints& v);
  static std::string Load(RigidbodyConstraints& v, const Json& j, LoadContext& ctx);
  static void Copy(const RigidbodyConstraints& src, RigidbodyConstraints& dst, const CloneMap&) { dst = src; }
};

// ---------------------------------------------------------------------------
// Character controller

// An upright capsule moved by Move() with collide-and-slide: it climbs steps
// up to stepOffset, walks up slopes up to slopeLimit and treats steeper ones
// as walls, slides along what it touches and keeps skinWidth away from it.
// It takes part in triggers like any collider, blocks dynamic bodies that
// fall on it, but does not push them by walking into them.
class CharacterController : public Collider {
 public:
  ~CharacterController() override;

  Vec3 center{0, 0, 0};  // of the capsule, in the object's local space
  float radius = 0.5f;
  float height = 2;      // end to end, caps included
  float slopeLimit = 45;   // degrees
  float stepOffset = 0.3f;
  float skinWidth = 0.08f;
  float minMoveDistance = 0.001f;

  // Moves by `motion` (world space) and returns where it touched. Notices
  // (OnControllerColliderHit) go to every component of this object, once per
  // collider touched, after the move.
  CollisionFlags Move(Vec3 motion);
  // Moves at `speed` (m/s, y ignored) for this frame's time, with gravity.
  // Returns isGrounded().
  bool SimpleMove(Vec3 speed);

  // True when the last move touched something under the capsule: walkable
  // ground, a step's edge, or a slope steeper than slopeLimit (which it
  // cannot walk up; the game's motor slides the cat off such ground).
  bool isGrounded() const { return Any(collision_flags_ & CollisionFlags::Below); }
  CollisionFlags collisionFlags() const { return collision_flags_; }
  // How fast the last move went (its distance over the frame time).
  Vec3 velocity() const { return velocity_; }

  ShapeDesc Shape() const override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsAccess;
  CollisionFlags collision_flags_ = CollisionFlags::None;
  Vec3 velocity_{0, 0, 0};
  float fall_speed_ = 0;      // SimpleMove's gravity
  bool has_moved_ = false;    // no move yet: stepping is allowed at once
  bool warned_inactive_ = false;
};

// ---------------------------------------------------------------------------
// The physics world

struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};
  float fixedTimeStep = 0.02f;  // seconds per internal step
  int maxSubSteps = 5;          // internal steps per frame at most; the rest of the time is dropped
  bool queriesHitTriggers = true;
  int solverIterations = 10;
};
PhysicsSettings DefaultPhysicsSettings();

// A camera for ScreenPointToRay: its pose, vertical field of view in degrees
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
Ray ScreenPointToRay(const CameraPose& camera, Vec2 pixel);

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

  // Takes contacts, triggers and controller sweeps between two layers out (or back in).
  void IgnoreLayerCollision(int layer_a, int layer_b, bool ignore = true);
  bool GetIgnoreLayerCollision(int layer_a, int layer_b) const;

  void OnPhysics(float dt) override;
  void OnSceneUnloaded() override;

  // Brings colliders and bodies that joined, left or changed into the Bullet
  // world now (queries and body accessors do this themselves).
  void Flush();
  // Reads static and kinematic poses and shape changes from the scene now
  // (the step does this itself; queries see the poses of the last step).
  void SyncTransforms();

  // ---- queries ----
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
               RaycastHit* hit = nullptr, QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
               int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return Raycast(origin, direction, maxDistance, layerMask, &hit, triggers);
  }
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, &hit, triggers);
  }
  // Every collider along the ray, nearest first.
  std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                     int layerMask = kDefaultRaycastLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // True when anything lies on the segment from `start` to `end`.
  bool Linecast(Vec3 start, Vec3 end, RaycastHit* hit = nullptr, int layerMask = kDefaultRaycastLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Sweeps a sphere; the hit point is on the surface touched.
  bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit, float maxDistance = kInfinity,
                  int layerMask = kDefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders touching or inside the sphere, in the order they joined the world.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, int layerMask = kAllLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // ---- counts, for tools and tests ----
  size_t colliderCount() const;   // colliders in the world (controllers included)
  size_t bodyCount() const;       // rigid bodies in the world
  size_t triggerPairCount() const;
  size_t contactPairCount() const;
  uint64_t stepCount() const { return step_count_; }

  // ---- used by the components ----
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);
  CollisionFlags MoveController(CharacterController& cc, Vec3 motion);
  // Brings the world up to date and applies the body's edited fields (mass,
  // isKinematic, constraints...) before a call on it.
  void Refresh(Rigidbody& rb);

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
bool Raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
             int layerMask = kDefaultRaycastLayers, RaycastHit* hit = nullptr,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<RaycastHit> RaycastAll(World& world, Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                   int layerMask = kDefaultRaycastLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
}  // namespace Physics

}  // namespace eng
