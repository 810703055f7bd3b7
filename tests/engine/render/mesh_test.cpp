// Meshes: the built-in shapes' sizes, winding and normals, checks on
// generated meshes, and mesh fields in scene files.
#include "render_fixture.h"

using eng::BuiltinMesh;
using eng::Mesh;
using eng::Vec3;

namespace {

struct Shape {
  BuiltinMesh type;
  const char* name;
  Vec3 size;
  bool closed;  // every face points away from the centre
};
// Capsule and cylinder are twice as tall as wide. Plane and quad are flat and pass through their
// own centre, so "away from the centre" means nothing for them; the inward test would give zero
// and count all their triangles.
const Shape kShapes[] = {
    {BuiltinMesh::Box, "Box", {1, 1, 1}, true},         {BuiltinMesh::Sphere, "Sphere", {1, 1, 1}, true},
    {BuiltinMesh::Capsule, "Capsule", {1, 2, 1}, true}, {BuiltinMesh::Cylinder, "Cylinder", {1, 2, 1}, true},
    {BuiltinMesh::Plane, "Plane", {10, 0, 10}, false},  {BuiltinMesh::Quad, "Quad", {1, 1, 0}, false},
};

}  // namespace

TEST(MeshShapes, SizesNormalsAndFrontFacesPointOutwards) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    auto m = Mesh::Primitive(s.type);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Validate(), "");
    ASSERT_TRUE(m->primitive());
    EXPECT_EQ(*m->primitive(), s.type);
    Vec3 size = m->boundsMax() - m->boundsMin();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], s.size[i], 1e-4f) << "axis " << i;
    Vec3 centre = (m->boundsMax() + m->boundsMin()) * 0.5f;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i], 0, 1e-4f);
    ASSERT_EQ(m->normals.size(), m->vertices.size());
    ASSERT_EQ(m->uv.size(), m->vertices.size());
    for (const Vec3& n : m->normals) EXPECT_NEAR(glm::length(n), 1, 1e-4f);
    ASSERT_FALSE(m->triangles.empty());
    int wrong_way = 0, inward = 0;
    for (size_t t = 0; t < m->triangles.size(); t += 3) {
      Vec3 a = m->vertices[m->triangles[t]], b = m->vertices[m->triangles[t + 1]], c = m->vertices[m->triangles[t + 2]];
      // The order of the corners decides the front: for (0,0,0), (0,1,0), (1,0,0) the cross
      // product is (0,0,-1), so that triangle faces -z.
      Vec3 front = glm::cross(b - a, c - a);
      // Corner normals differ on curved shapes, so their sum stands for the face. It needs no
      // dividing, as only the sign of the dot product is used.
      Vec3 n = m->normals[m->triangles[t]] + m->normals[m->triangles[t + 1]] + m->normals[m->triangles[t + 2]];
      if (glm::dot(front, n) <= 0) ++wrong_way;
      // The centre was shown above to be at the origin, so the triangle's midpoint is itself the
      // outward direction. A triangle without area gives zero and counts as wrong too.
      if (s.closed && glm::dot(front, (a + b + c) / 3.0f) <= 0) ++inward;
    }
    EXPECT_EQ(wrong_way, 0) << "triangles whose front disagrees with their normals";
    EXPECT_EQ(inward, 0) << "triangles facing into the shape";
  }
  // The plane faces up and the quad faces -z (towards a camera looking along +z).
  EXPECT_EQ(Mesh::Primitive(BuiltinMesh::Plane)->normals[0], Vec3(0, 1, 0));
  EXPECT_EQ(Mesh::Primitive(BuiltinMesh::Quad)->normals[0], Vec3(0, 0, -1));
}

TEST(MeshShapes, PrimitivesAreSharedAndBuildGivesAnOwnCopy) {
  // This compares pointers: both calls must return the same mesh.
  EXPECT_EQ(Mesh::Primitive(BuiltinMesh::Sphere), Mesh::Primitive(BuiltinMesh::Sphere));
  auto own = Mesh::Build(BuiltinMesh::Sphere);
  // A built mesh no longer reports a shape, since its data can be changed freely.
  EXPECT_FALSE(own->primitive());
  EXPECT_EQ(own->vertices.size(), Mesh::Primitive(BuiltinMesh::Sphere)->vertices.size());
  own->vertices[0].y += 5;
  // Bounds have to follow edits made directly to the vertices, and MarkChanged is the step that
  // tells the mesh about them. The shared sphere must keep its top at 0.5.
  own->MarkChanged();
  EXPECT_GT(own->boundsMax().y, 5);
  EXPECT_NEAR(Mesh::Primitive(BuiltinMesh::Sphere)->boundsMax().y, 0.5f, 1e-4f);
}

TEST(MeshChecks, GeneratedMeshesAreCheckedBeforeDrawing) {
  // Each call gives a fresh valid triangle, so one case's damage cannot reach the next. It has no
  // normals or uvs, and the "good" case shows that leaving them empty is allowed.
  auto base = [] {
    auto m = std::make_unique<Mesh>();
    m->name = "ramp";
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m->triangles = {0, 2, 1};
    return m;
  };
  struct Case {
    const char* what;
    std::function<void(Mesh&)> spoil;
    const char* why;  // "" for a good mesh
  } cases[] = {
      {"good", [](Mesh&) {}, ""},
      {"index out of range", [](Mesh& m) { m.triangles[1] = 3; }, "index 1 is 3"},
      {"loose indices", [](Mesh& m) { m.triangles.push_back(0); }, "multiple of 3"},
      {"normals count",
       [](Mesh& m) {
         m.normals = {{0, 0, 1}};
       },
       "1 normals for 3 vertices"},
      {"uv count",
       [](Mesh& m) {
         m.uv = {{0, 0}, {1, 1}};
       },
       "2 uvs for 3 vertices"},
      {"not finite", [](Mesh& m) { m.vertices[2].x = NAN; }, "vertex 2"},
  };
  for (const Case& c : cases) {
    auto m = base();
    // For example, writing 3 into position 1 of the indices points past the last of three
    // vertices, numbered 0 to 2, and the error must give both the position and the value.
    c.spoil(*m);
    std::string err = m->Validate();
    if (std::string(c.why).empty()) {
      EXPECT_EQ(err, "") << c.what;
    } else {
      EXPECT_NE(err.find(c.why), std::string::npos) << c.what << ": " << err;
      // The error must also carry the mesh's name, so that a bad mesh can be found among many.
      EXPECT_NE(err.find("ramp"), std::string::npos) << err;
    }
  }
  auto m = base();
  m->RecalculateNormals();
  ASSERT_EQ(m->normals.size(), 3u);
  // Corners (0,0,0) -> (0,1,0) -> (1,0,0) run clockwise seen from -z, so the front faces -z.
  EXPECT_NEAR(m->normals[0].z, -1, 1e-5f);
}

TEST(MeshFields, SceneFilesNameAShapeOrGiveTheData) {
  eng::World world;
  render_test::TestContext ctx(world, ".");
  auto* r = world.CreateObject("thing")->Attach<eng::MeshView>();
  for (const char* name : {"Box", "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"}) {
    EXPECT_EQ(render_test::LoadField(*r, "mesh", name, ctx), "") << name;
    ASSERT_TRUE(r->mesh && r->mesh->primitive()) << name;
    eng::Json saved = render_test::SaveField(*r, "mesh");
    // "Cube" is a second name for the box: it loads the same shape but is saved as "Box".
    EXPECT_EQ(saved, std::string(name) == "Cube" ? eng::Json("Box") : eng::Json(name));
  }

  eng::Json data = {{"vertices", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {"triangles", {0, 2, 1}}, {"name", "ramp"}};
  ASSERT_EQ(render_test::LoadField(*r, "mesh", data, ctx), "");
  ASSERT_TRUE(r->mesh);
  // Loaded data is not tied to a built-in shape, so saving must write out vertices and triangles
  // where a shape would give just its name.
  EXPECT_FALSE(r->mesh->primitive());
  EXPECT_EQ(r->mesh->vertices.size(), 3u);
  EXPECT_NEAR(r->mesh->boundsMax().x, 1, 1e-6f) << "bounds follow the loaded data";
  eng::Json saved = render_test::SaveField(*r, "mesh");
  EXPECT_EQ(saved["triangles"], data["triangles"]);
  EXPECT_EQ(saved["vertices"].size(), 3u);

  auto keep = r->mesh;
  // The cases go from the wrong kind of value, through missing keys, to bad contents. With a
  // single vertex only index 0 is valid, so 5 is out of range, and -1 must be refused as negative
  // and not wrap round to a huge index.
  struct Bad {
    eng::Json value;
    const char* why;
  } bad[] = {
      {"Teapot", "unknown mesh 'Teapot'"},
      {42, "expected a mesh name"},
      {{{"vertices", {{0, 0, 0}}}}, "needs \"vertices\" and \"triangles\""},
      {{{"vertices", {{0, 0, 0}}}, {"triangles", {0, 0, 5}}}, "index 2 is 5"},
      {{{"vertices", {{0, 0, 0}}}, {"triangles", {0, 0, -1}}}, "negative"},
      {{{"vertices", {"x"}}, {"triangles", {0, 0, 0}}}, "mesh vertices"},
      {{{"vertices", {{0, 0, 0}}}, {"triangles", {0, 0, 0}}, {"colour", 1}}, "unknown key 'colour'"},
  };
  for (const Bad& c : bad) {
    std::string err = render_test::LoadField(*r, "mesh", c.value, ctx);
    EXPECT_NE(err.find(c.why), std::string::npos) << c.value.dump() << ": " << err;
    EXPECT_EQ(r->mesh, keep) << "a failed load leaves the field alone";
  }
}
