// Ray casts, sphere casts, overlaps and camera rays.

#include "physics_fixture.h"

namespace {

using eng::RayHit;
using eng::Vec3;
using eng::ZoneHits;
using physics_test::PhysicsFixture;

// ---------------------------------------------------------------------------
// Slopes

class RayOnRamp : public PhysicsFixture, public ::testing::WithParamInterface<bool> {};

// The same slope is built as a tilted box and as a mesh, and both must give the same answers. The
// foot lies at z = 2, so at z = 3 the surface is 1 * tan(60) = 1.732 high and the ray from y = 10
// travels 8.268. The normal leans back towards the foot: (0, 0.5, -0.866).
TEST_P(RayOnRamp, ReportsTheSlopesNormal) {
  Ground();
  eng::SceneObject* ramp = Ramp(60, 2, GetParam());
  float z = 3;
  float surface = (z - 2) * std::tan(glm::radians(60.0f));
  RayHit hit;
  ASSERT_TRUE(physics().CastRay({0, 10, z}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.sceneObject(), ramp);
  EXPECT_NEAR(hit.normal.y, std::cos(glm::radians(60.0f)), 1e-4f);
  EXPECT_NEAR(hit.normal.z, -std::sin(glm::radians(60.0f)), 1e-4f);
  EXPECT_NEAR(hit.normal.x, 0, 1e-5f);
  EXPECT_NEAR(hit.point.y, surface, 1e-3f);
  EXPECT_NEAR(hit.distance, 10 - surface, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RayOnRamp, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mesh" : "TiltedBox"; });

// ---------------------------------------------------------------------------
// Layers: a blocker in front of a back wall, each ray along +z.

struct LayerCase {
  const char* name;
  // A layer number, while `mask` holds one bit per layer: layer 8 is matched by 1 << 8, which is
  // 256.
  int blocker_layer;
  int mask;
  const char* expect;  // name of what is hit, "" for nothing
};

class RayLayers : public PhysicsFixture, public ::testing::WithParamInterface<LayerCase> {};

// The blocker's front face is at z = 2.9 and the back wall's at 7.9. The back wall keeps the
// default layer 0, so a mask that skips the blocker still finds it unless bit 0 is clear too.
TEST_P(RayLayers, SkipWhatTheMaskLeavesOut) {
  const LayerCase& c = GetParam();
  Box("Blocker", {0, 0, 3}, {2, 2, 0.2f})->layer = c.blocker_layer;
  Box("Back", {0, 0, 8}, {2, 2, 0.2f});
  RayHit hit;
  bool any = physics().CastRay({0, 0, 0}, {0, 0, 1}, eng::kInfinity, c.mask, &hit);
  // This reads the first character of the expected name, so it asks whether a name was given, not
  // whether the pointer is null.
  EXPECT_EQ(any, *c.expect != 0);
  // `hit` is read only after a hit; on a miss there is no object whose name could be compared.
  if (any) {
    EXPECT_EQ(hit.sceneObject()->name, c.expect);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RayLayers,
    ::testing::Values(LayerCase{"DefaultHitsDefault", 0, eng::kRayLayers, "Blocker"},
                      LayerCase{"IgnoreRaycastIsSkipped", eng::kRayBlindLayer, eng::kRayLayers, "Back"},
                      LayerCase{"IgnoreRaycastWhenAsked", eng::kRayBlindLayer, eng::kAllLayers, "Blocker"},
                      LayerCase{"LayerLeftOut", 8, ~(1 << 8), "Back"}, LayerCase{"OnlyThatLayer", 8, 1 << 8, "Blocker"},
                      LayerCase{"NothingInTheMask", 8, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Zones, distance, and where rays start

TEST_F(PhysicsFixture, RaysHitZonesUnlessToldNot) {
  // No frame runs between these edits and the casts, so the test also needs queries to see new
  // shapes and a changed zone flag straight away.
  eng::SceneObject* zone = Box("Zone", {0, 0, 3}, {2, 2, 0.2f});
  zone->Get<eng::BoxShape>()->isZone = true;
  Box("Back", {0, 0, 8}, {2, 2, 0.2f});
  RayHit hit;
  ASSERT_TRUE(physics().CastRay({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.sceneObject(), zone);
  // An explicit ZoneHits argument decides for this one cast, whatever the world's setting says.
  ASSERT_TRUE(physics().CastRay({0, 0, 0}, {0, 0, 1}, hit, eng::kInfinity, eng::kRayLayers, ZoneHits::Skip));
  EXPECT_EQ(hit.sceneObject()->name, "Back");

  // The settings are copied, changed in one field and handed back whole, so the other fields go in
  // with the values they had.
  eng::PhysicsSettings s = physics().settings();
  s.raysHitZones = false;
  ASSERT_EQ(physics().SetSettings(s), "");
  // Without a ZoneHits argument the cast follows the world's setting, which now skips zones; the
  // Report cast below overrides it the other way.
  ASSERT_TRUE(physics().CastRay({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.sceneObject()->name, "Back");
  ASSERT_TRUE(physics().CastRay({0, 0, 0}, {0, 0, 1}, hit, eng::kInfinity, eng::kRayLayers, ZoneHits::Report));
  EXPECT_EQ(hit.sceneObject(), zone);
}

TEST_F(PhysicsFixture, RaysStopAtTheirDistanceAndSkipWhatTheyStartIn) {
  // Near reaches from z = -1 to 1, so a ray starting at the origin begins inside it.
  eng::SceneObject* near = Box("Near", {0, 0, 0}, {2, 2, 2});
  Box("Far", {0, 0, 500}, {2, 2, 2});
  RayHit hit;
  // Starting inside Near: it is not reported.
  ASSERT_TRUE(physics().CastRay({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.sceneObject()->name, "Far");
  EXPECT_NEAR(hit.distance, 499, 1e-2f);
  EXPECT_NEAR(hit.point.z, 499, 1e-2f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
  // Far's front face is at 500 - 1 = 499. A limit of 498.9 falls just short of it and 499.1 just
  // reaches it.
  EXPECT_FALSE(physics().CastRay({0, 0, 0}, {0, 0, 1}, 498.9f));
  EXPECT_TRUE(physics().CastRay({0, 0, 0}, {0, 0, 1}, 499.1f));
  // The direction need not be unit length.
  ASSERT_TRUE(physics().CastRay({0, 0, -5}, {0, 0, 7}, hit));
  EXPECT_EQ(hit.sceneObject(), near);
  // Distance is in world units, not in multiples of the direction given: from z = -5 to Near's
  // face at -1 is 4, although the direction is 7 long.
  EXPECT_NEAR(hit.distance, 4, 1e-3f);
  // Nowhere to go.
  EXPECT_FALSE(physics().CastRay({0, 0, -5}, {0, 0, 0}));
}

// The wall stands in the path of the forward casts, so a bad limit that was merely ignored would
// show up as a hit. A bad start, limit or radius has to end in a plain miss or an empty list.
TEST_F(PhysicsFixture, RaysWithBadNumbersHitNothingAndSaySo) {
  Box("Wall", {0, 0, 3}, {2, 2, 0.2f});
  EXPECT_FALSE(physics().CastRay({0, std::nanf(""), 0}, {0, 0, 1}));
  EXPECT_TRUE(Logged("physics: CastRay from (0, NaN, 0) along (0, 0, 1)")) << LogText();
  EXPECT_FALSE(physics().CastRay({0, 0, 0}, {0, 0, 1}, std::nanf("")));
  EXPECT_FALSE(physics().CastRay({0, 0, 0}, {0, 0, 1}, -3));
  EXPECT_FALSE(physics().CastBall({0, 0, 0}, std::nanf(""), {0, 0, 1}, nullptr));
  EXPECT_TRUE(physics().ShapesInBall({std::numeric_limits<float>::infinity(), 0, 0}, 1).empty());
  EXPECT_TRUE(Logged("ShapesInBall at (Infinity, 0, 0)")) << LogText();
}

TEST_F(PhysicsFixture, CastRayAllListsEveryShapeNearestFirst) {
  // The boxes are made out of order on purpose of the check: a list in creation order would start
  // with C and fail, so only sorting by distance gives A, B, C.
  Box("C", {0, 0, 9}, {2, 2, 0.2f});
  Box("A", {0, 0, 3}, {2, 2, 0.2f});
  Box("B", {0, 0, 6}, {2, 2, 0.2f})->layer = eng::kRayBlindLayer;
  Box("D", {5, 0, 4}, {2, 2, 0.2f});  // off the ray
  std::vector<std::string> names;
  for (auto& h : physics().CastRayAll({0, 0, 0}, {0, 0, 1}, eng::kInfinity, eng::kAllLayers))
    names.push_back(h.sceneObject()->name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
  names.clear();
  // The static form is called with its default mask, which leaves out the ray-blind layer, so B
  // drops out of the list.
  for (auto& h : eng::Physics::CastRayAll(world, {0, 0, 0}, {0, 0, 1})) names.push_back(h.sceneObject()->name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "C"}));
}

TEST_F(PhysicsFixture, AShapeCanBeRayCastOnItsOwn) {
  Box("Front", {0, 0, 3}, {2, 2, 0.2f});
  eng::SceneObject* back = Box("Back", {0, 0, 8}, {2, 2, 0.2f});
  auto* shape = back->Get<eng::BoxShape>();
  RayHit hit;
  // Only this shape is tested, so Front does not block the ray. Back's near face is at 8 - 0.1 =
  // 7.9, which is why the limit of 5 below misses.
  ASSERT_TRUE(shape->CastRay({{0, 0, 0}, {0, 0, 1}}, hit, 100));
  EXPECT_EQ(hit.sceneObject(), back);
  EXPECT_NEAR(hit.distance, 7.9f, 1e-3f);
  EXPECT_FALSE(shape->CastRay({{0, 0, 0}, {0, 0, 1}}, hit, 5));
  // The ray runs at y = 5, above the box's top at y = 1, so even an endless ray misses.
  EXPECT_FALSE(shape->CastRay({{0, 5, 0}, {0, 0, 1}}, hit, eng::kInfinity));
  shape->SetEnabled(false);
  EXPECT_FALSE(shape->CastRay({{0, 0, 0}, {0, 0, 1}}, hit, 100));
}

TEST_F(PhysicsFixture, QueriesSeeShapesMovedSinceTheLastStepAfterTheNextStep) {
  eng::SceneObject* wall = Box("Wall", {0, 0, 3}, {2, 2, 0.2f});
  ASSERT_TRUE(physics().CastRay({0, 0, 0}, {0, 0, 1}));
  wall->transform().localPosition = {10, 0, 3};
  // ReadPlacements brings the moved transform into the physics world without running a frame. The
  // wall now spans x = 9 to 11, clear of the ray. The move back is picked up by a whole frame
  // instead.
  physics().ReadPlacements();
  EXPECT_FALSE(physics().CastRay({0, 0, 0}, {0, 0, 1}));
  wall->transform().localPosition = {0, 0, 3};
  world.Frame(0.02f);
  EXPECT_TRUE(physics().CastRay({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsFixture, SphereCastAndOverlapFindWhatIsAround) {
  Ground();
  eng::SceneObject* rat = world.CreateObject("Rat");
  rat->transform().localPosition = {0.5f, 0.2f, 4};
  rat->Attach<eng::BallShape>()->radius = 0.2f;
  rat->Attach<eng::Body>()->kinematic = true;
  RayHit hit;
  // A plain ray along z passes beside the rat; a fat one touches it.
  EXPECT_FALSE(physics().CastRay({0, 0.2f, 0}, {0, 0, 1}, hit, 10));
  // The ball's lowest point is 0.5 - 0.45 = 0.05 above the ground, so the ground is not hit first.
  // Its path passes the rat's centre at sqrt(0.5² + 0.3²) = 0.583, less than the radii's sum of
  // 0.65, and they touch after about 3.71.
  ASSERT_TRUE(physics().CastBall({0, 0.5f, 0}, 0.45f, {0, 0, 1}, &hit, 10));
  EXPECT_EQ(hit.sceneObject(), rat);
  EXPECT_GT(hit.distance, 3.0f);
  EXPECT_LT(hit.distance, 4.0f);

  std::vector<eng::Shape*> around = physics().ShapesInBall({0, 0.5f, 4}, 1.5f);
  // This must stop the test on a wrong count, because the next lines index the list. They also fix
  // the order, with the ground made first and listed first.
  ASSERT_EQ(around.size(), 2u);
  EXPECT_EQ(around[0]->sceneObject()->name, "Ground");
  EXPECT_EQ(around[1]->sceneObject(), rat);
  around = physics().ShapesInBall({0, 0.5f, 4}, 1.5f, ~1);  // layer 0 left out
  EXPECT_TRUE(around.empty());
}

// ---------------------------------------------------------------------------
// Camera rays

struct ScreenCase {
  const char* name;
  // Measured from the top left corner with y growing downwards: (400, 0) looks up and (800, 400)
  // looks down and to the right.
  eng::Vec2 pixel;
  float yaw;
  Vec3 expect;  // direction
};

class CameraRays : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CameraRays, GoThroughThePixel) {
  const ScreenCase& c = GetParam();
  eng::CameraPose cam;
  cam.position = {1, 2, 3};
  // A yaw of 90 turns the view from +z to +x, as CentreTurnedRight expects.
  cam.rotation = eng::Euler(0, c.yaw, 0);
  cam.fieldOfView = 90;
  cam.width = 800;
  cam.height = 400;
  eng::Ray r = eng::RayThroughPixel(cam, c.pixel);
  EXPECT_NEAR(glm::length(r.direction), 1, 1e-5f);
  EXPECT_NEAR(glm::length(r.direction - glm::normalize(c.expect)), 0, 1e-5f)
      << r.direction.x << " " << r.direction.y << " " << r.direction.z;
  // The near clip distance is left at its default here, and the ray is expected to start at the
  // camera itself.
  EXPECT_EQ(r.origin, cam.position);
}

// With a 90 degree field of view the screen's top edge is at 45 degrees up,
// and the side edges (twice as wide) at atan(2) sideways.
INSTANTIATE_TEST_SUITE_P(Cases, CameraRays,
                         ::testing::Values(ScreenCase{"Centre", {400, 200}, 0, {0, 0, 1}},
                                           ScreenCase{"TopCentre", {400, 0}, 0, {0, 1, 1}},
                                           ScreenCase{"BottomRight", {800, 400}, 0, {2, -1, 1}},
                                           ScreenCase{"LeftMiddle", {0, 200}, 0, {-2, 0, 1}},
                                           ScreenCase{"CentreTurnedRight", {400, 200}, 90, {1, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraRay, StartsOnTheNearPlaneAndHitsWhatThePixelShows) {
  eng::World world;
  eng::SceneObject* target = world.CreateObject("Target");
  target->transform().localPosition = {0, 0, 10};
  target->Attach<eng::BallShape>();
  eng::CameraPose cam;
  cam.nearClip = 0.3f;
  cam.width = 1280;
  cam.height = 720;
  // Half of 1280 by 720 is the exact centre, so the ray runs straight along +z to the ball at z =
  // 10. The corner ray at the end points far enough up and left to pass it.
  eng::Ray r = eng::RayThroughPixel(cam, {640, 360});
  EXPECT_NEAR(r.origin.z, 0.3f, 1e-6f);
  eng::RayHit hit;
  ASSERT_TRUE(world.GetService<eng::PhysicsWorld>().CastRay(r, hit));
  EXPECT_EQ(hit.sceneObject(), target);
  EXPECT_FALSE(world.GetService<eng::PhysicsWorld>().CastRay(eng::RayThroughPixel(cam, {0, 0}), hit));
}

}  // namespace
