// Shape components: joining and leaving the physics world, their
// descriptions, and the generated meshes of MeshShape.
//
// A shape joins the physics world while it is enabled on an active object
// and leaves when it stops being so (or is destroyed); the world builds its
// shape lazily (shape_building.cpp).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "engine/number_text.h"
#include "physics/internal.h"

namespace eng {

using namespace physics_detail;

// ---------------------------------------------------------------------------
// Shape

Shape::~Shape() {
  // Covers a shape destroyed while still registered; one that is not registered has a null
  // physics_.
  if (physics_) physics_->Unregister(this);
}

void Shape::OnSwitchOn() { world().GetService<PhysicsWorld>().Register(this); }

void Shape::OnSwitchOff() {
  if (physics_) physics_->Unregister(this);
}

// Default for shapes without triangles: the pointers are nulled and the returned text tells the
// caller not to use them.
std::string Shape::MeshData(const std::vector<Vec3>*& v, const std::vector<int>*& i) const {
  v = nullptr;
  i = nullptr;
  return "is not a mesh shape";
}

// Walkers and meshes do not become parts of a body, so they answer null even beneath one.
Body* Shape::body() const {
  if (dynamic_cast<const Walker*>(this) || dynamic_cast<const MeshShape*>(this)) return nullptr;
  if (physics_) {
    // The entry's body is assigned during a rebuild, so pending changes are flushed before it is
    // read.
    physics_->Flush();
    if (const ShapeEntry* e = PhysicsAccess::Entry(*this)) return e->body ? e->body->rb : nullptr;
  }
  // Outside the physics world there is no entry to ask, so the nearest live Body is searched for,
  // starting with the shape's own object.
  for (SceneObject* o = sceneObject(); o; o = o->parent())
    for (Body* rb : o->GetAll<Body>())
      if (rb->isLive()) return rb;
  return nullptr;
}

// Fields a kind does not use keep their defaults in these factories, so comparing two descriptions
// of one kind reacts to relevant fields only.
ShapeDesc ShapeDesc::Box(Vec3 center, Vec3 size) {
  ShapeDesc d;
  d.kind = Kind::Box;
  d.center = center;
  d.size = size;
  return d;
}

ShapeDesc ShapeDesc::Ball(Vec3 center, float radius) {
  ShapeDesc d;
  d.kind = Kind::Sphere;
  d.center = center;
  d.radius = radius;
  return d;
}

ShapeDesc ShapeDesc::Capsule(Vec3 center, float radius, float height, int direction) {
  ShapeDesc d;
  d.kind = Kind::Capsule;
  d.center = center;
  d.radius = radius;
  d.height = height;
  d.direction = direction;
  return d;
}

ShapeDesc ShapeDesc::Mesh() {
  ShapeDesc d;
  d.kind = Kind::Mesh;
  return d;
}

ShapeDesc BoxShape::Describe() const { return ShapeDesc::Box(center, size); }
ShapeDesc BallShape::Describe() const { return ShapeDesc::Ball(center, radius); }
ShapeDesc CapsuleShape::Describe() const { return ShapeDesc::Capsule(center, radius, height, direction); }
ShapeDesc MeshShape::Describe() const { return ShapeDesc::Mesh(); }

// Raising the revision makes the change visible even if the new data has the same sizes and
// addresses. The data is not checked here; BuildShape does that.
void MeshShape::SetMesh(std::vector<Vec3> new_vertices, std::vector<int> new_indices) {
  vertices = std::move(new_vertices);
  indices = std::move(new_indices);
  ++revision_;
}

// Writing a single vertex or index in place changes none of the mixed values, so such an edit goes
// unnoticed; use SetMesh for it.
uint64_t MeshShape::shapeRevision() const {
  // Cheap signs of an edit made straight to the fields.
  uint64_t h = revision_;
  // Multiplies first and then xors, so the result depends on the order of the values as well as on
  // the values.
  auto mix = [&h](uint64_t v) { h = h * 1099511628211ull ^ v; };
  mix(vertices.size());
  mix(indices.size());
  mix(reinterpret_cast<uintptr_t>(vertices.data()));
  mix(reinterpret_cast<uintptr_t>(indices.data()));
  mix(std::hash<std::string>{}(mesh));
  return h;
}

// Explicit vertices or indices take precedence over the mesh text. With nothing set, the empty
// vectors are returned as a success and BuildShape reports the missing triangles.
std::string MeshShape::MeshData(const std::vector<Vec3>*& v, const std::vector<int>*& i) const {
  if (!vertices.empty() || !indices.empty() || mesh.empty()) {
    v = &vertices;
    i = &indices;
    return "";
  }
  // The result is cached per description. A stored error counts as a result too, so a bad
  // description is not parsed again until it changes.
  if (generated_from_ != mesh || (generated_vertices_.empty() && generated_error_.empty())) {
    generated_from_ = mesh;
    generated_error_ = GenerateMesh(mesh, generated_vertices_, generated_indices_);
  }
  v = &generated_vertices_;
  i = &generated_indices_;
  return generated_error_;
}

// Always upright.
ShapeDesc Walker::Describe() const { return ShapeDesc::Capsule(center, radius, height, 1); }

Walker::~Walker() = default;

// ---------------------------------------------------------------------------
// Generated meshes

namespace {

// Appends a triangle turned so that its front (corners clockwise seen from
// the front, as the renderer draws them) faces away from `inside`.
void AddTriangle(std::vector<Vec3>& v, std::vector<int>& idx, int a, int b, int c, Vec3 inside) {
  Vec3 n = glm::cross(v[b] - v[a], v[c] - v[a]);
  Vec3 mid = (v[a] + v[b] + v[c]) / 3.0f;
  // For a 2 by 2 plane, corners 0, 2, 1 give the normal (0, 4, 0), which points away from the
  // point below, so nothing is swapped.
  if (glm::dot(n, mid - inside) < 0) std::swap(b, c);
  idx.insert(idx.end(), {a, b, c});
}

}  // namespace

// Returns an empty string on success or a message on failure. Both outputs are cleared first and
// filled after the checks, so an error leaves them empty.
std::string GenerateMesh(const std::string& description, std::vector<Vec3>& vertices, std::vector<int>& indices) {
  vertices.clear();
  indices.clear();
  std::istringstream in(description);
  std::string kind;
  in >> kind;
  std::vector<float> nums;
  std::string word;
  while (in >> word) {
    float f = 0;
    if (!ParseNumber(word, f)) return "mesh '" + description + "': '" + word + "' is not a number";
    nums.push_back(f);
  }
  auto need = [&](size_t n, const char* names) -> std::string {
    if (nums.size() != n)
      return "mesh '" + description + "': " + kind + " needs " + std::to_string(n) + " numbers (" + names + "), got " +
             std::to_string(nums.size());
    // The negated comparison rejects NaN along with zero and negative sizes.
    for (float f : nums)
      if (!(f > 0)) return "mesh '" + description + "': the sizes of a " + kind + " must be above 0";
    return "";
  };
  if (kind == "plane") {
    if (auto e = need(2, "width, depth"); !e.empty()) return e;
    float w = nums[0] / 2, d = nums[1] / 2;
    vertices = {{-w, 0, -d}, {w, 0, -d}, {w, 0, d}, {-w, 0, d}};
    // A flat plane has no interior, so a point beneath it serves as one and both triangles face
    // up.
    Vec3 below{0, -1, 0};
    AddTriangle(vertices, indices, 0, 2, 1, below);
    AddTriangle(vertices, indices, 0, 3, 2, below);
    return "";
  }
  if (kind == "box") {
    if (auto e = need(3, "width, height, depth"); !e.empty()) return e;
    float x = nums[0] / 2, y = nums[1] / 2, z = nums[2] / 2;
    // The bits of i choose the sides for x, y and z: i = 5 is binary 101 and gives (x, -y, z).
    for (int i = 0; i < 8; ++i) vertices.push_back({i & 1 ? x : -x, i & 2 ? y : -y, i & 4 ? z : -z});
    // Corners run around the edge of a face, so splitting along q[0] to q[2] gives two triangles
    // that do not overlap. The direction is free, since AddTriangle turns them outward.
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (auto& q : quads) {
      AddTriangle(vertices, indices, q[0], q[1], q[2], Vec3(0));
      AddTriangle(vertices, indices, q[0], q[2], q[3], Vec3(0));
    }
    return "";
  }
  if (kind == "ramp") {
    if (auto e = need(3, "width, length, angle"); !e.empty()) return e;
    if (nums[2] >= 90) return "mesh '" + description + "': a ramp's angle must be below 90 degrees";
    float w = nums[0] / 2, l = nums[1];
    // Length 4 at 45 degrees rises to a height of 4; towards 90 degrees the tangent grows without
    // bound, hence the limit above.
    float h = l * std::tan(glm::radians(nums[2]));
    vertices = {{-w, 0, 0}, {w, 0, 0}, {-w, 0, l}, {w, 0, l}, {-w, h, l}, {w, h, l}};
    // The centroid of the triangular cross-section, which lies inside the wedge for any accepted
    // size.
    Vec3 inside{0, h / 3, l * 2 / 3};
    // In order: two triangles each for the slope, the bottom and the back, then one for either
    // side.
    const int tris[8][3] = {{0, 4, 5}, {0, 5, 1}, {0, 1, 3}, {0, 3, 2}, {2, 3, 5}, {2, 5, 4}, {0, 2, 4}, {1, 5, 3}};
    for (auto& t : tris) AddTriangle(vertices, indices, t[0], t[1], t[2], inside);
    return "";
  }
  if (kind.empty()) return "mesh '': empty description (expected plane, box or ramp)";
  return "mesh '" + description + "': unknown shape '" + kind + "' (expected plane, box or ramp)";
}

// ---------------------------------------------------------------------------
// Registration

namespace {

// isZone belongs to Shape, so its member pointer is cast to one of T to match the builder's type.
template <class T>
void ShapeFields(ClassBuilder<T>& c) {
  c.Field("isZone", static_cast<bool T::*>(&Shape::isZone));
}

// Initialising this constant runs the registrations during static initialisation.
const bool kRegistered = [] {
  RegisterComponent<BoxShape>("BoxShape", [](auto& c) {
    ShapeFields(c);
    c.Field("center", &BoxShape::center);
    c.Field("size", &BoxShape::size);
  });
  RegisterComponent<BallShape>("BallShape", [](auto& c) {
    ShapeFields(c);
    c.Field("center", &BallShape::center);
    c.Field("radius", &BallShape::radius);
  });
  RegisterComponent<CapsuleShape>("CapsuleShape", [](auto& c) {
    ShapeFields(c);
    c.Field("center", &CapsuleShape::center);
    c.Field("radius", &CapsuleShape::radius);
    c.Field("height", &CapsuleShape::height);
    c.Field("direction", &CapsuleShape::direction);
  });
  RegisterComponent<MeshShape>("MeshShape", [](auto& c) {
    ShapeFields(c);
    c.Field("vertices", &MeshShape::vertices);
    c.Field("indices", &MeshShape::indices);
    c.Field("mesh", &MeshShape::mesh);
  });
  // isZone is not offered here, and RebuildShape ignores it for walkers.
  RegisterComponent<Walker>("Walker", [](auto& c) {
    c.Field("center", &Walker::center);
    c.Field("radius", &Walker::radius);
    c.Field("height", &Walker::height);
    c.Field("maxSlope", &Walker::maxSlope);
    c.Field("stepHeight", &Walker::stepHeight);
    c.Field("contactGap", &Walker::contactGap);
    c.Field("minMove", &Walker::minMove);
  });
  return true;
}();

}  // namespace

}  // namespace eng
