// Shape shapes: scale, edits at run time, bad mesh data, generated
// meshes, bounds, and the world emptying when a scene goes.

#include "physics_fixture.h"

namespace {

using eng::RayHit;
using eng::Vec3;
using physics_test::PhysicsFixture;
using physics_test::Recorder;

// ---------------------------------------------------------------------------
// Scale

struct ScaleCase {
  const char* name;
  int kind;  // 0 box 1x1x1, 1 sphere r 0.5, 2 capsule r 0.5 h 2
  Vec3 scale;
  // In the object's own space, so the scale applies to it as well as to the size.
  Vec3 center;
  float top;   // highest point a ray from above finds, object at the origin
  float side;  // extent along +x
};

class ScaledShapes : public PhysicsFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaledShapes, TakeTheObjectsScale) {
  const ScaleCase& c = GetParam();
  eng::SceneObject* o = world.CreateObject("Thing");
  o->transform().localScale = c.scale;
  // The shapes keep their default sizes; just the centre and the object's scale vary between
  // cases.
  if (c.kind == 0) o->Attach<eng::BoxShape>()->center = c.center;
  if (c.kind == 1) o->Attach<eng::BallShape>()->center = c.center;
  if (c.kind == 2) o->Attach<eng::CapsuleShape>()->center = c.center;
  RayHit hit;
  ASSERT_TRUE(physics().CastRay({0.001f, 20, 0.001f}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, c.top, 2e-3f);
  // The ray's height follows the scaled centre. In BoxOffCentre the centre is at 1 * 2 = 2 and the
  // box spans y = 1 to 3, so a ray at y = 0 would pass under it.
  ASSERT_TRUE(physics().CastRay({20, c.center.y * c.scale.y, 0}, {-1, 0, 0}, hit));
  EXPECT_NEAR(hit.point.x, c.side, 2e-3f);
  // Asking for the base type finds whichever of the three shapes was attached.
  eng::WorldBox b = o->Get<eng::Shape>()->bounds();
  EXPECT_NEAR(b.max().y, c.top, 0.05f);  // boxes around shapes carry a small margin
  EXPECT_NEAR(b.max().x, c.side, 0.05f);
}

// A box scales per axis and a mirrored axis counts by its size, so -3 gives the same 1.5 as 3. A
// sphere grows by its largest axis: 0.5 * 3 = 1.5 all round. A capsule takes its height from y and
// its radius from the sideways scale, so CapsuleTall is 4 high with radius 0.5, and CapsuleWide
// has radius 1 in a height of 2, which is a ball.
INSTANTIATE_TEST_SUITE_P(Cases, ScaledShapes,
                         ::testing::Values(ScaleCase{"Box", 0, {1, 1, 1}, {0, 0, 0}, 0.5f, 0.5f},
                                           ScaleCase{"BoxScaled", 0, {3, 2, 1}, {0, 0, 0}, 1.0f, 1.5f},
                                           ScaleCase{"BoxMirrored", 0, {-3, 2, 1}, {0, 0, 0}, 1.0f, 1.5f},
                                           ScaleCase{"BoxOffCentre", 0, {1, 2, 1}, {0, 1, 0}, 3.0f, 0.5f},
                                           ScaleCase{"SphereByLargestAxis", 1, {1, 3, 1}, {0, 0, 0}, 1.5f, 1.5f},
                                           ScaleCase{"Capsule", 2, {1, 1, 1}, {0, 0, 0}, 1.0f, 0.5f},
                                           ScaleCase{"CapsuleTall", 2, {1, 2, 1}, {0, 0, 0}, 2.0f, 0.5f},
                                           ScaleCase{"CapsuleWide", 2, {2, 1, 1}, {0, 0, 0}, 1.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, EditsAtRunTimeReshapeTheShape) {
  eng::SceneObject* o = Box("Crate", {0, 0, 0}, {1, 1, 1});
  auto* box = o->Get<eng::BoxShape>();
  RayHit hit;
  ASSERT_TRUE(physics().CastRay({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  box->size = {1, 4, 1};
  // The edit is a plain field write, and the frame gives the physics world its chance to rebuild
  // the shape before the next cast. The crate has no Body, so it stays where it is.
  world.Frame(0.02f);
  ASSERT_TRUE(physics().CastRay({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
  o->transform().localScale = {1, 0.5f, 1};
  world.Frame(0.02f);
  ASSERT_TRUE(physics().CastRay({0, 10, 0}, {0, -1, 0}, hit));
  // Size and scale multiply: 4 * 0.5 = 2 high, so the top is at 1.
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  o->layer = eng::kRayBlindLayer;
  world.Frame(0.02f);
  // The cast uses the default mask, which leaves the ray-blind layer out.
  EXPECT_FALSE(physics().CastRay({0, 10, 0}, {0, -1, 0}));
}

TEST_F(PhysicsFixture, TurningASolidIntoAZoneLetsBodiesThrough) {
  eng::SceneObject* floor = Ground();
  // The recorder sits on the floor, so the notices name the crate.
  auto* rec = floor->Attach<Recorder>();
  eng::SceneObject* crate = Box("Crate", {0, 2, 0}, {1, 1, 1});
  crate->Attach<eng::Body>();
  Frames(60);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
  floor->Get<eng::BoxShape>()->isZone = true;
  Frames(30);
  EXPECT_LT(crate->transform().position().y, 0.0f);
  // The exact text fixes the order as well as the set: the solid contact ends before the zone is
  // entered, and neither notice comes twice.
  EXPECT_EQ(rec->All(), "[ContactStart Crate, ContactEnd Crate, ZoneEnter Crate]");
}

TEST_F(PhysicsFixture, ADisabledShapeIsOutOfTheWorldUntilEnabled) {
  eng::SceneObject* floor = Ground();
  eng::SceneObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
  crate->Attach<eng::Body>();
  auto* rec = crate->Attach<Recorder>();
  Frames(10);
  floor->Get<eng::BoxShape>()->SetEnabled(false);
  // No frame has run since the shape was disabled, so the end of contact must be sent from within
  // SetEnabled.
  EXPECT_EQ(rec->All(), "[ContactStart Ground, ContactEnd Ground]");
  // At (5, 5) the ray is well clear of the crate, so the floor is the one thing it could hit.
  EXPECT_FALSE(physics().CastRay({5, 10, 5}, {0, -1, 0}));
  Frames(10);
  // Ten frames of 0.02 make 0.2 seconds of falling, roughly 0.2 down from 0.5. The limit is close,
  // so fewer or shorter frames would fail it.
  EXPECT_LT(crate->transform().position().y, 0.3f);
  floor->Get<eng::BoxShape>()->SetEnabled(true);
  EXPECT_TRUE(physics().CastRay({5, 10, 5}, {0, -1, 0}));
}

// ---------------------------------------------------------------------------
// Mesh shapes

struct MeshCase {
  const char* name;
  // A case gives its mesh either as vertices and indices or as a text description in `mesh`.
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  const char* mesh;
  const char* error;  // part of the logged error
};

class BadMeshes : public PhysicsFixture, public ::testing::WithParamInterface<MeshCase> {};

// Each bad mesh must be logged with its object's path and kept out of the world without harming
// the rest. The same component is then given good data and must join, so one failure may not shut
// it out for good.
TEST_P(BadMeshes, AreLoggedWithTheObjectAndLeftOut) {
  const MeshCase& c = GetParam();
  eng::SceneObject* level = world.CreateObject("Level");
  // The parent is there to show that the log gives the full path, 'Level/Street', and not just the
  // object's own name.
  eng::SceneObject* o = world.CreateObject("Street", level);
  auto* mc = o->Attach<eng::MeshShape>();
  mc->vertices = c.vertices;
  mc->indices = c.indices;
  mc->mesh = c.mesh;
  // Its top is at y = -4.5, under the place where the bad mesh would be, so a ray reaching it
  // shows that nothing was left above.
  Box("Below", {0, -5, 0}, {10, 1, 10});
  Frames(2);
  std::string want = std::string("MeshShape on 'Level/Street': ") + c.error;
  EXPECT_TRUE(Logged(want)) << "wanted: " << want << "\n" << LogText();
  EXPECT_TRUE(Logged("left out of the physics world"));
  RayHit hit;
  ASSERT_TRUE(physics().CastRay({0.1f, 10, 0.1f}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.sceneObject()->name, "Below");
  // Fixed, it joins.
  mc->SetMesh({{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}, {0, 1, 2});
  // The description cases still hold their bad text here; clearing it leaves the vertices passed
  // to SetMesh as the only source. The ray at (0.1, 0.1) falls inside that triangle, which is 0.45
  // wide to each side at z = 0.1.
  mc->mesh.clear();
  world.Frame(0.02f);
  ASSERT_TRUE(physics().CastRay({0.1f, 10, 0.1f}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.sceneObject(), o);
}

// A sound triangle with vertices 0 to 2, so the cases that use it fail through their indices
// alone.
const std::vector<Vec3> kTri = {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}};

// In the messages the first number is a place in the list and the second the value found there: in
// {0, 1, 3} index 2 is 3, one past the last vertex. Indices are signed, so -1 is reported as
// written.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMeshes,
    ::testing::Values(
        MeshCase{"Empty", {}, {}, "", "has no triangles"},
        MeshCase{"IndicesNotInThrees", kTri, {0, 1}, "", "2 indices is not a whole number of triangles"},
        MeshCase{"IndexPastTheEnd", kTri, {0, 1, 3}, "", "index 2 is 3, outside the 3 vertices"},
        MeshCase{"NegativeIndex", kTri, {0, -1, 2}, "", "index 1 is -1, outside the 3 vertices"},
        MeshCase{"VertexNotANumber", {{0, 0, 0}, {1, NAN, 0}, {0, 0, 1}}, {0, 1, 2}, "", "vertex 1 is not finite"},
        MeshCase{"DescriptionWithAWord", {}, {}, "ramp 4 x 30", "mesh 'ramp 4 x 30': 'x' is not a number"},
        MeshCase{"DescriptionShort", {}, {}, "plane 4", "mesh 'plane 4': plane needs 2 numbers (width, depth), got 1"},
        MeshCase{"DescriptionUnknown",
                 {},
                 {},
                 "cone 1 2",
                 "mesh 'cone 1 2': unknown shape 'cone' (expected plane, box or ramp)"},
        MeshCase{"RampTooSteep", {}, {}, "ramp 4 4 90", "mesh 'ramp 4 4 90': a ramp's angle must be below 90 degrees"},
        MeshCase{"NegativeSize", {}, {}, "box 1 -1 1", "mesh 'box 1 -1 1': the sizes of a box must be above 0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct GeneratedCase {
  const char* description;
  size_t triangles;
  Vec3 inside;     // a point inside the closed shape, or the side behind a plane
  float top_at_1;  // surface height under a ray down at (0.5, z = 1)
};

class GeneratedMeshes : public PhysicsFixture, public ::testing::WithParamInterface<GeneratedCase> {};

// A triangle faces outwards when its normal points away from a point inside, which the dot product
// with the line from that point to the triangle's centre shows. This holds because the shapes are
// convex; the plane has no inside, so a point below it stands in and the front must be the upper
// side.
TEST_P(GeneratedMeshes, FaceOutwardsAndCollideWhereExpected) {
  const GeneratedCase& c = GetParam();
  std::vector<Vec3> v;
  std::vector<int> idx;
  ASSERT_EQ(eng::GenerateMesh(c.description, v, idx), "");
  // Three indices make a triangle, and the loop below reads them in threes, so a wrong count has
  // to stop the test here.
  ASSERT_EQ(idx.size(), c.triangles * 3);
  for (size_t t = 0; t < idx.size(); t += 3) {
    Vec3 a = v[idx[t]], b = v[idx[t + 1]], d = v[idx[t + 2]];
    Vec3 n = glm::cross(b - a, d - a);  // the front, as the renderer sees it
    EXPECT_GT(glm::dot(n, (a + b + d) / 3.0f - c.inside), 0) << "triangle " << t / 3 << " faces inwards";
  }
  eng::SceneObject* o = world.CreateObject("Shape");
  o->Attach<eng::MeshShape>()->mesh = c.description;
  RayHit hit;
  ASSERT_TRUE(physics().CastRay({0.5f, 10, 1}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, c.top_at_1, 1e-3f);
  EXPECT_GT(hit.normal.y, 0);
}

// A box has 6 faces of 2 triangles, 12 in all; a ramp has 3 four-sided faces and 2 triangular
// ends, 8 in all. The 45 degree ramp starts at z = 0, so at z = 1 it is 1 high, and its inside
// point at z = 2 lies below a surface 2 high.
INSTANTIATE_TEST_SUITE_P(Cases, GeneratedMeshes,
                         ::testing::Values(GeneratedCase{"plane 10 10", 2, {0, -1, 0}, 0},
                                           GeneratedCase{"box 4 2 4", 12, {0, 0, 0}, 1},
                                           GeneratedCase{"ramp 4 3 45", 8, {0, 0.5f, 2}, 1}));

TEST_F(PhysicsFixture, AMeshUnderABodyIsReportedAndKeepsClearOfIt) {
  Ground();
  eng::SceneObject* cart = Box("Cart", {0, 1, 0}, {1, 0.5f, 1});
  cart->Attach<eng::Body>();
  eng::SceneObject* deck = world.CreateObject("Deck", cart);
  deck->Attach<eng::MeshShape>()->mesh = "box 0.8 0.4 0.8";  // inside the cart's box
  Frames(60);
  // The mesh belongs to a falling body, and the log must name both the mesh's object and the
  // object that holds the Body.
  EXPECT_TRUE(Logged("MeshShape on 'Cart/Deck': under the Body on 'Cart'")) << LogText();
  // Dropped and settled on its box, not pushed about by its own mesh.
  EXPECT_NEAR(cart->transform().position().y, 0.25f, 0.02f);
  // A mesh that collided with the box around it would push the cart sideways, so any drift in x or
  // z gives that away.
  EXPECT_NEAR(cart->transform().position().x, 0, 1e-3f);
  EXPECT_NEAR(cart->transform().position().z, 0, 1e-3f);
}

// ---------------------------------------------------------------------------
// Scenes

TEST_F(PhysicsFixture, ASceneLoadEmptiesTheWorldOfTheOldScene) {
  ASSERT_EQ(world.SetBuildList({{0, "Street", ""}, {1, "Park", ""}}), "");
  // The loader fills the world for whichever scene is asked for. It uses the fixture's helpers,
  // which build in the same `world`.
  world.SetSceneFileLoader([this](eng::World& w, const eng::SceneEntry& s) {
    if (s.name == "Street") {
      Ground();
      for (int i = 0; i < 3; ++i) {
        // The crates stand at x = 0, 2 and 4 and are 1 wide, so they touch the ground but not each
        // other.
        eng::SceneObject* c = Box("Crate" + std::to_string(i), {2.0f * i, 0.5f, 0}, {1, 1, 1});
        c->Attach<eng::Body>();
      }
      eng::SceneObject* zone = Box("Zone", {0, 0.5f, 5}, {2, 2, 2});
      zone->Get<eng::BoxShape>()->isZone = true;
    } else {
      Box("Bench", {0, 0.5f, 20}, {2, 1, 1});
    }
    (void)w;
    return std::string();
  });
  ASSERT_EQ(world.SwitchSceneNow(*world.FindScene("Street")), "");
  // The cat is kept across loads; she stands in the street's zone.
  eng::SceneObject* cat = world.CreateObject("Cat");
  cat->transform().localPosition = {0, 1.1f, 5};
  cat->Attach<eng::Walker>();
  auto* rec = cat->Attach<Recorder>();
  // Without this the cat would go with the street, and there would be no recorder left to check
  // for the zone's exit.
  world.KeepAcrossLoads(cat);
  Frames(3);
  // Ground, three crates, the zone and the cat make 6 shapes. Her walker counts as a shape but not
  // as a body, so the bodies are just the 3 crates.
  EXPECT_EQ(physics().shapeCount(), 6u);
  EXPECT_EQ(physics().bodyCount(), 3u);
  EXPECT_EQ(rec->All(), "[ZoneEnter Zone]");

  world.SwitchScene("Park");
  // SwitchScene names the next scene and this frame carries out the load, unlike SwitchSceneNow
  // above, whose scene is in place when it returns.
  world.Frame(0.02f);
  EXPECT_EQ(world.activeSceneName(), "Park");
  EXPECT_EQ(physics().shapeCount(), 2u);  // the bench and the cat
  EXPECT_EQ(physics().bodyCount(), 0u);
  EXPECT_EQ(physics().zonePairCount(), 0u);
  EXPECT_EQ(physics().contactPairCount(), 0u);
  // The zone vanished around the cat instead of her walking out, and she must still be told once
  // that she left it.
  EXPECT_EQ(rec->All(), "[ZoneEnter Zone, ZoneExit Zone]");
  EXPECT_FALSE(Logged("still in the world")) << LogText();
  // The cat stands at z = 5 and the bench at z = 20, so only the old ground or the first crate
  // could stop this ray.
  EXPECT_FALSE(physics().CastRay({0, 10, 0}, {0, -1, 0}));  // the street's ground is gone
  EXPECT_TRUE(physics().CastRay({0, 10, 20}, {0, -1, 0}));
}

}  // namespace
