// Collider components and their Bullet shapes.
//
// A collider joins the physics world while it is enabled on an active object
// and leaves when it stops being so (or is destroyed); the world builds its
// shape lazily. Shapes take the object's lossy scale (absolute values: a
// mirrored object collides like the unmirrored one): boxes per axis, spheres
// by the largest axis, capsules by the largest cross axis for the radius and
// their own axis for the height. Mesh colliders bake the scale into a copy of
// their triangles. A shape that cannot be built (a size that is not a number,
// a zero radius, an index past the vertices) is logged with the object's path
// and left out of the world; nothing else changes.
#include "physics/internal.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace eng {

using namespace physics_detail;

// ---------------------------------------------------------------------------
// Collider

Collider::~Collider() {
  // The world must not keep a pointer to a destroyed collider, even if OnDisable did not run
  // first.
  if (physics_) physics_->Unregister(this);
}

void Collider::OnEnable() { world().GetService<PhysicsWorld>().Register(this); }

void Collider::OnDisable() {
  if (physics_) physics_->Unregister(this);
}

// Default for shapes without triangles. The returned string is an error message, and an empty one
// means that both pointers are set.
std::string Collider::MeshData(const std::vector<Vec3>*& v, const std::vector<int>*& i) const {
  v = nullptr;
  i = nullptr;
  return "is not a mesh collider";
}

// Character controllers and mesh colliders never report a body. A registered collider answers from
// its entry after a Flush, and an entry without a body means null, with no further search.
// Otherwise the walk goes from the collider's own object up through its parents and takes the
// first active, enabled Rigidbody.
Rigidbody* Collider::attachedRigidbody() const {
  if (dynamic_cast<const CharacterController*>(this) || dynamic_cast<const MeshCollider*>(this)) return nullptr;
  if (physics_) {
    physics_->Flush();
    if (const ColliderEntry* e = PhysicsAccess::Entry(*this)) return e->body ? e->body->rb : nullptr;
  }
  for (GameObject* o = gameObject(); o; o = o->parent())
    for (Rigidbody* rb : o->GetComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

// The description holds the raw fields in the object's local space; BuildShape validates them and
// applies the scale.
ShapeDesc BoxCollider::Shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Box;
  d.center = center;
  d.size = size;
  return d;
}

ShapeDesc SphereCollider::Shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Sphere;
  d.center = center;
  d.radius = radius;
  return d;
}

ShapeDesc CapsuleCollider::Shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Capsule;
  d.center = center;
  d.radius = radius;
  d.height = height;
  d.direction = direction;
  return d;
}

// Carries only the kind. BuildShape fetches the triangles through MeshData, and edits to them are
// noticed through shapeRevision.
ShapeDesc MeshCollider::Shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Mesh;
  return d;
}

// The counter makes shapeRevision change even when the new arrays have the same sizes as the old
// ones.
void MeshCollider::SetMesh(std::vector<Vec3> new_vertices, std::vector<int> new_indices) {
  vertices = std::move(new_vertices);
  indices = std::move(new_indices);
  ++revision_;
}

// Combines the SetMesh counter with the array sizes, buffer addresses and the mesh text.
// Overwriting a vertex inside the existing buffer changes none of these, so such an edit should go
// through SetMesh to be noticed.
uint64_t MeshCollider::shapeRevision() const {
  // Cheap signs of an edit made straight to the fields.
  uint64_t h = revision_;
  // Multiplying before each XOR makes the order count, so 3 vertices with 6 indices mix
  // differently from 6 with 3.
  auto mix = [&h](uint64_t v) { h = h * 1099511628211ull ^ v; };
  mix(vertices.size());
  mix(indices.size());
  mix(reinterpret_cast<uintptr_t>(vertices.data()));
  mix(reinterpret_cast<uintptr_t>(indices.data()));
  mix(std::hash<std::string>{}(mesh));
  return h;
}

// Explicit arrays take priority over the mesh description. With all three empty this still
// succeeds and hands out empty arrays, which BuildShape then reports as having no triangles. The
// pointers refer to this collider's own storage, so they must not be kept past its next change.
std::string MeshCollider::MeshData(const std::vector<Vec3>*& v, const std::vector<int>*& i) const {
  if (!vertices.empty() || !indices.empty() || mesh.empty()) {
    v = &vertices;
    i = &indices;
    return "";
  }
  // Generates again when the text changes or nothing has been generated yet. An error is cached
  // too, so a bad description is parsed once and not on every call.
  if (generated_from_ != mesh || (generated_vertices_.empty() && generated_error_.empty())) {
    generated_from_ = mesh;
    generated_error_ = GenerateMesh(mesh, generated_vertices_, generated_indices_);
  }
  v = &generated_vertices_;
  i = &generated_indices_;
  return generated_error_;
}

ShapeDesc CharacterController::Shape() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Capsule;
  d.center = center;
  d.radius = radius;
  d.height = height;
  // The capsule always stands along the y axis.
  d.direction = 1;
  return d;
}

CharacterController::~CharacterController() = default;

// ---------------------------------------------------------------------------
// Generated meshes

namespace {

// Appends a triangle turned so that its front (corners clockwise seen from
// the front, as the renderer draws them) faces away from `inside`.
void AddTriangle(std::vector<Vec3>& v, std::vector<int>& idx, int a, int b, int c, Vec3 inside) {
  // The normal's sign against the direction away from inside decides the winding, and swapping two
  // corners reverses it. The inside point must lie off the triangle's plane, or the product is 0
  // and the given order stays.
  Vec3 n = glm::cross(v[b] - v[a], v[c] - v[a]);
  Vec3 mid = (v[a] + v[b] + v[c]) / 3.0f;
  if (glm::dot(n, mid - inside) < 0) std::swap(b, c);
  idx.insert(idx.end(), {a, b, c});
}

}  // namespace

// Reads a shape name followed by numbers, such as "box 1 2 3". Returns an empty string on success;
// on failure it returns the message and leaves both outputs empty, because they are cleared first
// and filled only after the checks. Numbers are parsed before the name is checked, so "cone tall"
// complains about "tall".
std::string GenerateMesh(const std::string& description, std::vector<Vec3>& vertices, std::vector<int>& indices) {
  vertices.clear();
  indices.clear();
  std::istringstream in(description);
  std::string kind;
  in >> kind;
  std::vector<float> nums;
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    float f = std::strtof(word.c_str(), &end);
    // Rejects a word with anything left after the number, such as "2x", and also the "inf" and
    // "nan" that strtof accepts.
    if (end == word.c_str() || *end != '\0' || !std::isfinite(f))
      return "mesh '" + description + "': '" + word + "' is not a number";
    nums.push_back(f);
  }
  // Demands the exact count, so surplus numbers are refused too, and each must be above 0.
  auto need = [&](size_t n, const char* names) -> std::string {
    if (nums.size() != n)
      return "mesh '" + description + "': " + kind + " needs " + std::to_string(n) + " numbers (" + names + "), got " +
             std::to_string(nums.size());
    for (float f : nums)
      if (!(f > 0)) return "mesh '" + description + "': the sizes of a " + kind + " must be above 0";
    return "";
  };
  if (kind == "plane") {
    if (auto e = need(2, "width, depth"); !e.empty()) return e;
    float w = nums[0] / 2, d = nums[1] / 2;
    vertices = {{-w, 0, -d}, {w, 0, -d}, {w, 0, d}, {-w, 0, d}};
    // A reference point under the sheet makes both triangles face up. "plane 10 4" spans x from -5
    // to 5 and z from -2 to 2 at height 0.
    Vec3 below{0, -1, 0};
    AddTriangle(vertices, indices, 0, 2, 1, below);
    AddTriangle(vertices, indices, 0, 3, 2, below);
    return "";
  }
  if (kind == "box") {
    if (auto e = need(3, "width, height, depth"); !e.empty()) return e;
    float x = nums[0] / 2, y = nums[1] / 2, z = nums[2] / 2;
    // The bits of i pick the sides: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is therefore
    // (x, -y, z).
    for (int i = 0; i < 8; ++i) vertices.push_back({i & 1 ? x : -x, i & 2 ? y : -y, i & 4 ? z : -z});
    // Corners run around the edge of each face, so splitting along the first and third gives two
    // triangles that cover it. Their turning direction does not matter, as AddTriangle fixes it.
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (auto& q : quads) {
      AddTriangle(vertices, indices, q[0], q[1], q[2], Vec3(0));
      AddTriangle(vertices, indices, q[0], q[2], q[3], Vec3(0));
    }
    return "";
  }
  if (kind == "ramp") {
    if (auto e = need(3, "width, length, angle"); !e.empty()) return e;
    // The tangent used for the height grows without bound towards 90 degrees and turns negative
    // beyond it.
    if (nums[2] >= 90) return "mesh '" + description + "': a ramp's angle must be below 90 degrees";
    float w = nums[0] / 2, l = nums[1];
    // The slope rises along +z from the object's origin: "ramp 2 4 45" is 2 wide and 4 long, and
    // reaches a height of about 4 at z = 4.
    float h = l * std::tan(glm::radians(nums[2]));
    vertices = {{-w, 0, 0}, {w, 0, 0}, {-w, 0, l}, {w, 0, l}, {-w, h, l}, {w, h, l}};
    // The centroid of the wedge, which lies strictly within it, so each face can be turned
    // outward.
    Vec3 inside{0, h / 3, l * 2 / 3};
    const int tris[8][3] = {{0, 4, 5}, {0, 5, 1}, {0, 1, 3}, {0, 3, 2}, {2, 3, 5}, {2, 5, 4}, {0, 2, 4}, {1, 5, 3}};
    for (auto& t : tris) AddTriangle(vertices, indices, t[0], t[1], t[2], inside);
    return "";
  }
  if (kind.empty()) return "mesh '': empty description (expected plane, box or ramp)";
  return "mesh '" + description + "': unknown shape '" + kind + "' (expected plane, box or ramp)";
}

// ---------------------------------------------------------------------------
// Building shapes (PhysicsWorld::Impl)

namespace {
const char* KindName(const Collider& c) {
  if (dynamic_cast<const BoxCollider*>(&c)) return "BoxCollider";
  if (dynamic_cast<const SphereCollider*>(&c)) return "SphereCollider";
  if (dynamic_cast<const CapsuleCollider*>(&c)) return "CapsuleCollider";
  if (dynamic_cast<const MeshCollider*>(&c)) return "MeshCollider";
  if (dynamic_cast<const CharacterController*>(&c)) return "CharacterController";
  return "Collider";
}
}  // namespace

// Rebuilds the entry's shape from the description and the object's scale. The inputs are recorded
// before any check, so a failed build also remembers what it was tried with. Returns false with no
// shape after a failure.
bool PhysicsWorld::Impl::BuildShape(ColliderEntry& e, const ShapeDesc& d, Vec3 scale) {
  const Collider& c = *e.collider;
  // Released from the user down to the data: the shape points to the mesh arrays, which point into
  // the two vectors.
  e.shape.reset();
  e.mesh_arrays.reset();
  e.mesh_vertices.clear();
  e.mesh_indices.clear();
  e.built = true;
  e.desc = d;
  e.scale = scale;
  e.revision = c.shapeRevision();
  e.offset = btTransform::getIdentity();

  std::string err;
  Vec3 s = glm::abs(scale);
  // Only records the message; the code after the switch does the logging and returns.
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
        // Bullet takes half extents. The lower limit keeps a flat box usable: size (2, 0, 4) at
        // scale 1 gives (1, 0.0001, 2).
        Vec3 half = glm::max(glm::abs(d.size) * s * 0.5f, Vec3(1e-4f));
        e.shape = std::make_unique<btBoxShape>(ToBt(half));
        break;
      }
      case ShapeDesc::Kind::Sphere: {
        // A Bullet sphere cannot be stretched, so radius 0.5 at scale (1, 3, 2) becomes 1.5.
        float r = d.radius * std::max({s.x, s.y, s.z});
        if (!(r > 0) || !std::isfinite(r)) {
          fail("radius must be a number above 0 (got " + FloatText(d.radius) + ")");
          break;
        }
        e.shape = std::make_unique<btSphereShape>(r);
        break;
      }
      case ShapeDesc::Kind::Capsule: {
        if (d.direction < 0 || d.direction > 2) {
          fail("direction must be 0 (x), 1 (y) or 2 (z) (got " + std::to_string(d.direction) + ")");
          break;
        }
        float along = d.direction == 0 ? s.x : d.direction == 1 ? s.y : s.z;
        float across = d.direction == 0 ? std::max(s.y, s.z) : d.direction == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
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
        // The height field includes the round caps, but Bullet's excludes them. Radius 0.5 and
        // height 2 leave a cylinder of 1; a height below twice the radius gives 0, which is a
        // sphere.
        float cyl = std::max(0.0f, h - 2 * r);
        if (d.direction == 0) e.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (d.direction == 1) e.shape = std::make_unique<btCapsuleShape>(r, cyl);
        else e.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        break;
      }
      case ShapeDesc::Kind::Mesh: {
        const std::vector<Vec3>* verts = nullptr;
        const std::vector<int>* idx = nullptr;
        std::string mesh_err = c.MeshData(verts, idx);
        if (!mesh_err.empty()) {
          fail(mesh_err);
          break;
        }
        if (idx->empty()) {
          fail("has no triangles (set vertices and indices, or mesh)");
          break;
        }
        // Checked before the count is divided by 3 below, where a remainder would be lost.
        if (idx->size() % 3 != 0) {
          fail(std::to_string(idx->size()) + " indices is not a whole number of triangles");
          break;
        }
        // Both loops stop at the first error. The index check has to come before Bullet sees the
        // data, because it reads vertices by index without testing the range.
        for (size_t i = 0; i < verts->size() && err.empty(); ++i)
          if (!Finite((*verts)[i])) fail("vertex " + std::to_string(i) + " is not finite");
        for (size_t i = 0; i < idx->size() && err.empty(); ++i) {
          int k = (*idx)[i];
          if (k < 0 || k >= static_cast<int>(verts->size()))
            fail("index " + std::to_string(i) + " is " + std::to_string(k) + ", outside the " +
                 std::to_string(verts->size()) + " vertices");
        }
        if (!err.empty()) break;
        e.mesh_vertices.reserve(verts->size() * 3);
        for (Vec3 v : *verts) {
          Vec3 w = v * s;
          e.mesh_vertices.insert(e.mesh_vertices.end(), {w.x, w.y, w.z});
        }
        e.mesh_indices = *idx;
        // Bullet keeps these pointers and does not copy the data, so the entry's vectors must stay
        // unchanged for as long as the shape lives.
        e.mesh_arrays = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(e.mesh_indices.size() / 3), e.mesh_indices.data(), 3 * sizeof(int),
            static_cast<int>(verts->size()), e.mesh_vertices.data(), 3 * sizeof(btScalar));
        e.shape = std::make_unique<btBvhTriangleMeshShape>(e.mesh_arrays.get(), true);
        break;
      }
    }
  }
  if (!err.empty()) {
    // A message equal to the last one is not logged again, so repeated builds of the same bad
    // collider stay quiet.
    if (err != e.error) Log(err);
    e.error = err;
    return false;
  }
  e.error.clear();
  // Uses the signed scale, unlike the sizes, so a mirrored object has its centre on the mirrored
  // side: centre x 1 at scale -2 gives -2. Mesh shapes keep the identity offset.
  if (d.kind != ShapeDesc::Kind::Mesh) e.offset.setOrigin(ToBt(d.center * scale));
  return true;
}

// Builds two upright capsules, one of the plain radius and one widened by the skin, and a
// collision object that carries the wider one. On bad input all three stay null and the reason is
// logged once until it changes.
void PhysicsWorld::Impl::BuildControllerShapes(ColliderEntry& e) {
  CharacterController& cc = *e.controller;
  Vec3 scale = ReadPose(cc.transform()).scale;
  e.shape.reset();
  e.sweep_shape.reset();
  e.probe.reset();
  e.built = true;
  e.desc = cc.Shape();
  e.scale = scale;
  e.revision = cc.shapeRevision();
  // The skin width is not part of the shape description, so it is recorded separately.
  e.controller_key[0] = cc.skinWidth;
  e.offset = btTransform::getIdentity();

  Vec3 s = glm::abs(scale);
  float r = cc.radius * std::max(s.x, s.z);
  float h = cc.height * s.y;
  float skin = cc.skinWidth;
  std::string err;
  if (!Finite(s)) err = "its object's scale is not finite";
  else if (!(r > 0) || !std::isfinite(r)) err = "radius must be a number above 0 (got " + FloatText(cc.radius) + ")";
  else if (!std::isfinite(h)) err = "height is not finite";
  else if (!(skin >= 0) || !std::isfinite(skin)) err = "skinWidth must be a number of at least 0 (got " + FloatText(skin) + ")";
  else if (!Finite(cc.center)) err = "center is not finite";
  if (!err.empty()) {
    err = "CharacterController on " + Where(cc) + ": " + err + "; it does not collide";
    if (err != e.error) Log(err);
    e.error = err;
    return;
  }
  e.error.clear();
  float cyl = std::max(0.0f, h - 2 * r);
  e.shape = std::make_unique<btCapsuleShape>(r, cyl);
  // Only the radius grows, which also adds the skin at both ends: radius 0.5, height 2 and skin
  // 0.08 give a total height of 2.16.
  e.sweep_shape = std::make_unique<btCapsuleShape>(r + skin, cyl);
  e.probe = std::make_unique<btCollisionObject>();
  // The probe stores a raw pointer, so sweep_shape must outlive its use and the two have to be
  // replaced together.
  e.probe->setCollisionShape(e.sweep_shape.get());
}

// ---------------------------------------------------------------------------
// Registration

namespace {

// isTrigger belongs to Collider, so its member pointer is cast to the concrete type that the
// builder works with. CharacterController does not call this and so does not register the field.
template <class T>
void ColliderFields(ClassBuilder<T>& c) {
  c.Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger));
}

// The lambda runs during static initialisation and registers the concrete collider types; the
// returned true only gives the constant a value.
const bool kRegistered = [] {
  RegisterComponent<BoxCollider>("BoxCollider", [](auto& c) {
    ColliderFields(c);
    c.Field("center", &BoxCollider::center);
    c.Field("size", &BoxCollider::size);
  });
  RegisterComponent<SphereCollider>("SphereCollider", [](auto& c) {
    ColliderFields(c);
    c.Field("center", &SphereCollider::center);
    c.Field("radius", &SphereCollider::radius);
  });
  RegisterComponent<CapsuleCollider>("CapsuleCollider", [](auto& c) {
    ColliderFields(c);
    c.Field("center", &CapsuleCollider::center);
    c.Field("radius", &CapsuleCollider::radius);
    c.Field("height", &CapsuleCollider::height);
    c.Field("direction", &CapsuleCollider::direction);
  });
  RegisterComponent<MeshCollider>("MeshCollider", [](auto& c) {
    ColliderFields(c);
    c.Field("vertices", &MeshCollider::vertices);
    c.Field("indices", &MeshCollider::indices);
    c.Field("mesh", &MeshCollider::mesh);
  });
  RegisterComponent<CharacterController>("CharacterController", [](auto& c) {
    c.Field("center", &CharacterController::center);
    c.Field("radius", &CharacterController::radius);
    c.Field("height", &CharacterController::height);
    c.Field("slopeLimit", &CharacterController::slopeLimit);
    c.Field("stepOffset", &CharacterController::stepOffset);
    c.Field("skinWidth", &CharacterController::skinWidth);
    c.Field("minMoveDistance", &CharacterController::minMoveDistance);
  });
  return true;
}();

}  // namespace

}  // namespace eng
