// Meshes: the built-in shapes, checks, normals, and the lazy GL upload.
//
// Front faces run clockwise as seen by a viewer: cross(b - a, c - a) points
// out of the front (the renderer sets glFrontFace(GL_CW) to match, since our
// x right / y up / z forward space reaches the screen without a mirror).
// Shapes are built from quads and "lathe" rows (rings round the y axis); each
// triangle is turned to face along its vertices' normals, and degenerate
// ones at the poles are dropped. GL buffers are interleaved position, normal,
// uv (8 floats), with 32-bit indices.
#include <cmath>
#include <map>

#include "engine/model.h"
#include "engine/render.h"
#include "render/gl.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Appends to a mesh it does not own. Add pushes to all three arrays, which keeps them equally
// long, and returns the new vertex's index for use in Triangle and Quad.
struct Builder {
  Mesh& m;
  uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uv.push_back(uv);
    return static_cast<uint32_t>(m.vertices.size() - 1);
  }
  // Adds a triangle facing its vertices' normals; drops it if it has no area.
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    // The length of the cross product is twice the triangle's area. On a sphere's top row the
    // radius is 0, so two corners of each quad coincide and one of its two triangles is dropped
    // here.
    Vec3 cr = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    if (glm::length(cr) < 1e-9f) return;
    Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
    // Swapping two corners reverses the winding. Callers may therefore list corners in either
    // direction, as long as the normals are right.
    if (glm::dot(cr, n) < 0) std::swap(b, c);
    m.triangles.insert(m.triangles.end(), {a, b, c});
  }
  // Corners go round the edge; the split runs along the diagonal from a to c.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // A flat face: centre, outward normal, the face's up, its half sizes.
  void Face(Vec3 centre, Vec3 n, Vec3 up, Vec2 half) {
    // n and up must be unit length and at right angles, or the face changes size. For n = (0, 0,
    // -1) and up = (0, 1, 0) the result is (1, 0, 0), so u grows towards +x.
    Vec3 right = glm::cross(n, up);  // the right of a viewer facing the front
    uint32_t a = Add(centre - right * half.x - up * half.y, n, {0, 0});
    uint32_t b = Add(centre + right * half.x - up * half.y, n, {1, 0});
    uint32_t c = Add(centre + right * half.x + up * half.y, n, {1, 1});
    uint32_t d = Add(centre - right * half.x + up * half.y, n, {0, 1});
    Quad(a, b, c, d);
  }
  struct Row {
    float radius, y;
    Vec2 normal;  // (outward from the axis, up)
    float v;
  };
  // Rings round the y axis, top row first, joined by quads.
  void Lathe(const std::vector<Row>& rows, int segments) {
    // Indices are counted from here, so a lathe can be added to a mesh that already has vertices.
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (const Row& r : rows)
      for (int s = 0; s <= segments; ++s) {
        // s runs up to and including `segments`: the last vertex repeats the first one's place but
        // has u = 1, so the texture closes at the seam instead of running backwards over the last
        // strip.
        float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        Vec3 out{std::sin(phi), 0, std::cos(phi)};  // starts facing forward
        Vec3 n = Normalized(out * r.normal.x + Vec3(0, r.normal.y, 0));
        Add(out * r.radius + Vec3(0, r.y, 0), n, {static_cast<float>(s) / static_cast<float>(segments), r.v});
      }
    uint32_t stride = static_cast<uint32_t>(segments + 1);
    // Writing i + 1 < size keeps an empty row list from wrapping below zero. With 24 segments the
    // stride is 25, so from first = 0, row 1 and segment 2 give a = 27 and the quad 27, 28, 53,
    // 52.
    for (size_t i = 0; i + 1 < rows.size(); ++i)
      for (int s = 0; s < segments; ++s) {
        uint32_t a = first + static_cast<uint32_t>(i) * stride + static_cast<uint32_t>(s);
        Quad(a, a + 1, a + 1 + stride, a + stride);
      }
  }
  // A flat disc at height y facing up (+1) or down (-1).
  void Disc(float radius, float y, float facing, int segments) {
    // The disc has its own rim vertices, because its normals differ from those of the side it
    // closes.
    Vec3 n{0, facing, 0};
    uint32_t centre = Add({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
      float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      Add({std::sin(phi) * radius, y, std::cos(phi) * radius}, n,
          {0.5f + 0.5f * std::sin(phi), 0.5f + 0.5f * std::cos(phi)});
    }
    // The order is the same for both facings; Triangle turns it to match the normal.
    for (int s = 0; s < segments; ++s)
      Triangle(centre, first + static_cast<uint32_t>(s), first + static_cast<uint32_t>(s) + 1);
  }
};

// kRings has to stay even, because the capsule splits it in half and needs a row exactly on the
// equator.
constexpr int kSegments = 24;
constexpr int kRings = 12;

// Fills the name, vertices and triangles only. Bounds and revision are left to MarkChanged(),
// which Mesh::Build calls afterwards.
void BuildShape(BuiltinMesh type, Mesh& m) {
  Builder b{m};
  switch (type) {
    case BuiltinMesh::Box: {
      m.name = "Box";
      const Vec3 up{0, 1, 0}, fwd{0, 0, 1};
      for (Vec3 n : {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, -1)})
        b.Face(n * 0.5f, n, up, {0.5f, 0.5f});
      // The top and bottom take the z axis as their up, since the y axis is parallel to their
      // normals and the cross product in Face would be zero.
      b.Face({0, 0.5f, 0}, {0, 1, 0}, fwd, {0.5f, 0.5f});
      b.Face({0, -0.5f, 0}, {0, -1, 0}, -fwd, {0.5f, 0.5f});
      break;
    }
    case BuiltinMesh::Quad:
      m.name = "Quad";
      // The front looks towards -z, so it is seen by a viewer looking along +z.
      b.Face({0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0.5f, 0.5f});
      break;
    case BuiltinMesh::Plane: {
      m.name = "Plane";
      const int cells = 10;
      // 11 x 11 = 121 vertices span -5 to 5 on x and z, one unit apart. For i = 3, x is -2 and u
      // is 0.3.
      for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
          b.Add({-5.0f + static_cast<float>(i), 0, -5.0f + static_cast<float>(j)}, {0, 1, 0},
                {static_cast<float>(i) / cells, static_cast<float>(j) / cells});
      for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
          // Each row has cells + 1 = 11 vertices. For j = 1 and i = 2, a is 13 and the quad is 13,
          // 14, 25, 24.
          uint32_t a = static_cast<uint32_t>(j * (cells + 1) + i);
          b.Quad(a, a + 1, a + 1 + cells + 1, a + cells + 1);
        }
      break;
    }
    case BuiltinMesh::Sphere: {
      m.name = "Sphere";
      std::vector<Builder::Row> rows;
      for (int r = 0; r <= kRings; ++r) {
        // theta is the angle down from the top pole. Row 3 of 12 is at 45 degrees: radius and
        // height are both 0.354 and v is 0.75.
        float theta = kPi * static_cast<float>(r) / kRings;
        rows.push_back({0.5f * std::sin(theta),
                        0.5f * std::cos(theta),
                        {std::sin(theta), std::cos(theta)},
                        1.0f - static_cast<float>(r) / kRings});
      }
      b.Lathe(rows, kSegments);
      break;
    }
    case BuiltinMesh::Capsule: {
      m.name = "Capsule";
      std::vector<Builder::Row> rows;
      const int half = kRings / 2;
      for (int r = 0; r <= kRings + 1; ++r) {
        // Rows 0..half are the top cap, half+1..kRings+1 the bottom; the two
        // equator rows make the straight middle.
        int k = r <= half ? r : r - 1;
        // Rows 6 and 7 both get k = 6, which is 90 degrees, with y = 0.5 and y = -0.5. Those give
        // v = 0.75 and 0.25, so the texture spreads evenly over the height and the middle covers
        // half of it.
        float theta = kPi * static_cast<float>(k) / kRings;
        float y = 0.5f * std::cos(theta) + (r <= half ? 0.5f : -0.5f);
        rows.push_back({0.5f * std::sin(theta), y, {std::sin(theta), std::cos(theta)}, (y + 1.0f) / 2.0f});
      }
      b.Lathe(rows, kSegments);
      break;
    }
    case BuiltinMesh::Cylinder:
      m.name = "Cylinder";
      // Two rows with normals straight outward make the side, from y = -1 to 1. The caps are
      // separate discs, which keeps the rims sharp.
      b.Lathe({{0.5f, 1, {1, 0}, 1}, {0.5f, -1, {1, 0}, 0}}, kSegments);
      b.Disc(0.5f, 1, 1, kSegments);
      b.Disc(0.5f, -1, -1, kSegments);
      break;
  }
}

// Order matters: saving takes the first name that matches, so a box is written as "Box", while
// loading accepts "Cube" as well.
const std::vector<std::pair<std::string, BuiltinMesh>>& PrimitiveNames() {
  static const std::vector<std::pair<std::string, BuiltinMesh>> names = {
      {"Box", BuiltinMesh::Box},         {"Cube", BuiltinMesh::Box},          {"Sphere", BuiltinMesh::Sphere},
      {"Capsule", BuiltinMesh::Capsule}, {"Cylinder", BuiltinMesh::Cylinder}, {"Plane", BuiltinMesh::Plane},
      {"Quad", BuiltinMesh::Quad}};
  return names;
}

// Face normals are added before being normalized, so a triangle counts by its area: one of area 2
// pulls four times as hard as one of area 0.5. Indices are not checked here; both callers run
// Validate() first.
std::vector<Vec3> SmoothNormals(const Mesh& m) {
  std::vector<Vec3> n(m.vertices.size(), Vec3(0));
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
    Vec3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    n[a] += face;
    n[b] += face;
    n[c] += face;
  }
  for (auto& v : n) v = Normalized(v);
  return n;
}

}  // namespace

// Also works after the window has closed, because ReleaseGpu makes GL delete calls only for the
// current generation.
Mesh::~Mesh() { ReleaseGpu(); }

// One mesh per shape, made on first request and then kept by the static map. An edit to it shows
// in everything that uses the shape; Build() gives a separate mesh for that. The primitive marks
// let the codec save it by name.
std::shared_ptr<Mesh> Mesh::Primitive(BuiltinMesh type) {
  static std::map<BuiltinMesh, std::shared_ptr<Mesh>> shared;
  auto& slot = shared[type];
  if (!slot) {
    slot = std::shared_ptr<Mesh>(Build(type).release());
    slot->primitive_ = true;
    slot->primitive_type_ = type;
  }
  return slot;
}

std::unique_ptr<Mesh> Mesh::Build(BuiltinMesh type) {
  auto m = std::make_unique<Mesh>();
  BuildShape(type, *m);
  // Must come after the shape is filled in, because the bounds are computed from the vertices.
  m->MarkChanged();
  return m;
}

// Returns the first problem found, or an empty string. Normals, uvs, colours and skin data may be
// absent, but when present they need one entry per vertex. A mesh with no vertices and no
// triangles passes.
std::string Mesh::Validate() const {
  std::string who = "mesh '" + (name.empty() ? std::string("(unnamed)") : name) + "': ";
  if (triangles.size() % 3 != 0)
    return who + std::to_string(triangles.size()) + " triangle indices is not a multiple of 3";
  if (!normals.empty() && normals.size() != vertices.size())
    return who + std::to_string(normals.size()) + " normals for " + std::to_string(vertices.size()) + " vertices";
  if (!uv.empty() && uv.size() != vertices.size())
    return who + std::to_string(uv.size()) + " uvs for " + std::to_string(vertices.size()) + " vertices";
  if (!colors.empty() && colors.size() != vertices.size())
    return who + std::to_string(colors.size()) + " colours for " + std::to_string(vertices.size()) + " vertices";
  if (joints.size() != weights.size())
    return who + std::to_string(joints.size()) + " joint sets but " + std::to_string(weights.size()) + " weight sets";
  if (!joints.empty() && joints.size() != vertices.size())
    return who + std::to_string(joints.size()) + " joint sets for " + std::to_string(vertices.size()) + " vertices";
  // SmoothNormals and the GPU use these indices directly, so one past the end would read outside
  // the arrays.
  for (size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i] >= vertices.size())
      return who + "triangle index " + std::to_string(i) + " is " + std::to_string(triangles[i]) + " but there are " +
             std::to_string(vertices.size()) + " vertices";
  for (size_t i = 0; i < vertices.size(); ++i)
    if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y) || !std::isfinite(vertices[i].z))
      return who + "vertex " + std::to_string(i) + " is not a finite number";
  return "";
}

// A mesh that fails validation keeps its old normals but is still marked as changed.
void Mesh::RecalculateNormals() {
  if (Validate().empty()) normals = SmoothNormals(*this);
  MarkChanged();
}

// Call this after editing the arrays. BindForDraw uploads again only when the revision differs,
// and worldBoundingSphere() reads the bounds computed here.
void Mesh::MarkChanged() {
  ++revision_;
  if (vertices.empty()) {
    bounds_min_ = bounds_max_ = Vec3(0);
    return;
  }
  // Starts from a real vertex; starting from zero would stretch the box of a mesh lying between 10
  // and 12 back to the origin.
  bounds_min_ = bounds_max_ = vertices[0];
  for (const Vec3& v : vertices) {
    bounds_min_ = glm::min(bounds_min_, v);
    bounds_max_ = glm::max(bounds_max_, v);
  }
}

void Mesh::ReleaseGpu() {
  // In another generation the same numbers could name another object's buffers, so they are just
  // forgotten.
  if (gpu_generation_ && gpu_generation_ == gl::Generation()) {
    glDeleteVertexArrays(1, &gpu_layout_);
    glDeleteBuffers(1, &gpu_vertices_);
    glDeleteBuffers(1, &gpu_indices_);
  }
  gpu_layout_ = gpu_vertices_ = gpu_indices_ = 0;
  gpu_generation_ = gpu_revision_ = 0;
  gpu_count_ = 0;
}

// Leaves the mesh's vertex array bound and returns the number of indices to draw, or 0 when there
// is nothing to draw. Data is uploaded only if the context or the revision has changed since the
// last upload.
int Mesh::BindForDraw(std::string* error) {
  if (!gl::Ready()) return 0;
  if (gpu_generation_ != gl::Generation()) {
    gpu_layout_ = gpu_vertices_ = gpu_indices_ = 0;
    gpu_generation_ = gpu_revision_ = 0;
  }
  if (gpu_revision_ != revision_) {
    std::string why = Validate();
    if (!why.empty()) {
      if (error) *error = why;
      // Recording the bad revision means the error is given once. Later calls find a count of 0
      // and return early until MarkChanged() raises the revision.
      gpu_count_ = 0;
      gpu_revision_ = revision_;
      return 0;
    }
    // A second upload in the same context reuses the existing names and only replaces the
    // contents.
    if (!gpu_layout_) {
      glGenVertexArrays(1, &gpu_layout_);
      glGenBuffers(1, &gpu_vertices_);
      glGenBuffers(1, &gpu_indices_);
      gpu_generation_ = gl::Generation();
    }
    std::vector<Vec3> computed;
    const std::vector<Vec3>* n = &normals;
    // The computed normals stay local: the mesh's own array remains empty, so saving does not
    // write them and the next upload works them out afresh.
    if (normals.empty()) {
      computed = SmoothNormals(*this);
      n = &computed;
    }
    // Position, normal, uv; then colour and joints + weights when the mesh has them.
    const bool has_colors = !colors.empty(), has_skin = !joints.empty();
    // 8, 12, 16 or 20 floats per vertex; with both colours and skin that is 80 bytes.
    const int floats = 8 + (has_colors ? 4 : 0) + (has_skin ? 8 : 0);
    std::vector<float> data;
    data.reserve(vertices.size() * floats);
    for (size_t i = 0; i < vertices.size(); ++i) {
      Vec2 t = uv.empty() ? Vec2(0) : uv[i];
      data.insert(data.end(), {vertices[i].x, vertices[i].y, vertices[i].z, (*n)[i].x, (*n)[i].y, (*n)[i].z, t.x, t.y});
      if (has_colors) data.insert(data.end(), {colors[i].r, colors[i].g, colors[i].b, colors[i].a});
      if (has_skin) {
        const glm::uvec4& j = joints[i];
        // Joint indices travel as floats so that the whole vertex fits one float array; whole
        // numbers this small convert exactly.
        data.insert(data.end(), {float(j.x), float(j.y), float(j.z), float(j.w)});
        data.insert(data.end(), {weights[i].x, weights[i].y, weights[i].z, weights[i].w});
      }
    }
    // Bound before the buffers and attributes, because it records the index buffer and the
    // pointers set below. That is why a later draw only needs to bind it.
    glBindVertexArray(gpu_layout_);
    glBindBuffer(GL_ARRAY_BUFFER, gpu_vertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu_indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(uint32_t)),
                 triangles.data(), GL_STATIC_DRAW);
    const GLsizei stride = floats * sizeof(float);
    auto at = [](int f) { return reinterpret_cast<void*>(static_cast<size_t>(f) * sizeof(float)); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(3));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(6));
    // Without an array an attribute reads the renderer's constant (white, no joints).
    int next = 8;
    // `next` moves on only past data that exists: joints and weights start at floats 12 and 16
    // with colours, and at 8 and 12 without.
    if (has_colors) {
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(next));
      next += 4;
    } else {
      // Needed because the vertex array may be reused from an earlier revision that did have
      // colours.
      glDisableVertexAttribArray(3);
    }
    for (int a : {4, 5}) {
      if (has_skin) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, stride, at(next));
        next += 4;
      } else {
        glDisableVertexAttribArray(a);
      }
    }
    gpu_count_ = static_cast<int>(triangles.size());
    gpu_revision_ = revision_;
    return gpu_count_;
  }
  if (gpu_count_ == 0) return 0;
  glBindVertexArray(gpu_layout_);
  return gpu_count_;
}

// ---------------------------------------------------------------------------

Json FieldCodec<std::shared_ptr<Mesh>>::Save(const std::shared_ptr<Mesh>& v) {
  if (!v) return nullptr;
  // The shortest form wins: the source the mesh came from, then a built-in shape's name, then the
  // data itself.
  if (!v->source.empty()) return v->source;
  if (const BuiltinMesh* p = v->primitive())
    for (auto& [name, type] : PrimitiveNames())
      if (type == *p) return name;
  Json out = Json::object();
  out["vertices"] = FieldCodec<std::vector<Vec3>>::Save(v->vertices);
  out["triangles"] = v->triangles;
  if (!v->normals.empty()) out["normals"] = FieldCodec<std::vector<Vec3>>::Save(v->normals);
  if (!v->uv.empty()) out["uv"] = FieldCodec<std::vector<Vec2>>::Save(v->uv);
  if (!v->name.empty()) out["name"] = v->name;
  return out;
}

std::string FieldCodec<std::shared_ptr<Mesh>>::Load(std::shared_ptr<Mesh>& v, const Json& j, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return "";
  }
  // rfind with position 0 only tests whether the text starts with the prefix.
  if (j.is_string() && j.get<std::string>().rfind("model:", 0) == 0) {
    std::string error;
    auto mesh = ModelMeshByName(ctx.ContentRoot(), j.get<std::string>(), &error);
    if (!mesh) return error;
    v = std::move(mesh);
    return "";
  }
  if (j.is_string()) {
    for (auto& [name, type] : PrimitiveNames())
      if (name == j.get<std::string>()) {
        v = Mesh::Primitive(type);
        return "";
      }
    std::string list;
    for (auto& [name, type] : PrimitiveNames()) list += (list.empty() ? "" : ", ") + name;
    return "unknown mesh '" + j.get<std::string>() + "' (expected one of " + list +
           ", a model's mesh as model:NAME, or mesh data)";
  }
  if (!j.is_object()) return "expected a mesh name or {\"vertices\": ..., \"triangles\": ...}";
  // Unknown keys are refused before anything is read, so a misspelt "normals" is reported instead
  // of being silently ignored.
  for (auto& [key, value] : j.items())
    if (key != "vertices" && key != "triangles" && key != "normals" && key != "uv" && key != "name")
      return "mesh: unknown key '" + key + "'";
  if (!j.contains("vertices") || !j.contains("triangles")) return "mesh: needs \"vertices\" and \"triangles\"";
  auto mesh = std::make_shared<Mesh>();
  std::string err = FieldCodec<std::vector<Vec3>>::Load(mesh->vertices, j["vertices"], ctx);
  if (!err.empty()) return "mesh vertices: " + err;
  // Read as signed numbers so a negative index can be reported; cast straight away, -1 would
  // become 4294967295.
  std::vector<int> tris;
  err = FieldCodec<std::vector<int>>::Load(tris, j["triangles"], ctx);
  if (!err.empty()) return "mesh triangles: " + err;
  for (size_t i = 0; i < tris.size(); ++i) {
    if (tris[i] < 0) return "mesh triangles: item " + std::to_string(i) + " is negative";
    mesh->triangles.push_back(static_cast<uint32_t>(tris[i]));
  }
  if (j.contains("normals")) {
    err = FieldCodec<std::vector<Vec3>>::Load(mesh->normals, j["normals"], ctx);
    if (!err.empty()) return "mesh normals: " + err;
  }
  if (j.contains("uv")) {
    err = FieldCodec<std::vector<Vec2>>::Load(mesh->uv, j["uv"], ctx);
    if (!err.empty()) return "mesh uv: " + err;
  }
  if (j.contains("name")) {
    if (!j["name"].is_string()) return "mesh name: expected a string";
    mesh->name = j["name"].get<std::string>();
  }
  // Catches what the separate loads cannot see, such as 3 normals for 4 vertices. v is assigned
  // only after this, so a failed load leaves it unchanged.
  err = mesh->Validate();
  if (!err.empty()) return err;
  mesh->MarkChanged();
  v = std::move(mesh);
  return "";
}

}  // namespace eng
