// Cameras without a window: rays through pixels and points onto pixels agree
// with each other and with the game's axes (right is right, up is up, the
// camera looks along its forward), and the main camera is found by its tag.
#include <cmath>

#include "render_fixture.h"

using eng::Camera;
using eng::Vec2;
using eng::Vec3;

namespace {

// One camera placement together with the screen it draws to. MakeCamera applies both, so width and
// height fix the aspect ratio: 1280x720 gives about 1.78 and 720x1280 gives 0.5625.
struct Pose {
  const char* name;
  Vec3 position;
  Vec3 euler;  // pitch, yaw, roll
  float fov;
  int width, height;
};

// The poses run from no rotation at all to yaw past 180 with roll, and a pitch one degree short of
// vertical. TheScreenSizeComesFromTheDevice also needs the first entry to be 1280 wide.
const Pose kPoses[] = {
    {"at origin", {0, 0, 0}, {0, 0, 0}, 60, 1280, 720},
    {"chase cam", {3, 4, -6}, {20, 35, 0}, 60, 1280, 720},
    {"looking back, rolled", {-10, 1.5f, 40}, {-10, 190, 15}, 75, 800, 600},
    {"phone portrait", {0, 30, 0}, {89, 0, 0}, 45, 720, 1280},
};

// The screen size goes to the world's device and not to the camera, so a second call in the same
// world would change what the first camera sees. The tests therefore build a new world for each
// pose.
Camera* MakeCamera(eng::World& world, const Pose& p) {
  world.device().SetScreenSize(p.width, p.height);
  auto* o = world.CreateObject(p.name);
  o->transform().localPosition = p.position;
  o->transform().localRotation = eng::Euler(p.euler);
  auto* c = o->Attach<Camera>();
  c->fieldOfView = p.fov;
  return c;
}

// Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN, so
// it is clamped first. Neither vector may have zero length, since normalizing would divide by
// zero.
float AngleDeg(Vec3 a, Vec3 b) {
  return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

}  // namespace

TEST(CameraRays, PixelToRayToPixelRoundTrips) {
  for (const Pose& p : kPoses) {
    SCOPED_TRACE(p.name);
    eng::World world;
    Camera* cam = MakeCamera(world, p);
    float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
    // The centre, the four corners and two uneven points. The corners use w and h themselves, the
    // outer edges of the screen, and the uneven points would show swapped or mirrored axes that
    // the centre hides.
    const Vec2 pixels[] = {{w / 2, h / 2}, {0, 0}, {w, h}, {w, 0}, {0, h}, {w * 0.3f, h * 0.8f}, {17, h - 3}};
    for (Vec2 px : pixels)
      for (float distance : {0.5f, 3.0f, 50.0f, 400.0f}) {
        eng::ScreenRay ray = cam->RayThroughPixel(px);
        EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
        // The distance counts from the ray's origin, which lies on the near plane and not at the
        // camera. The depth of this point is therefore a different number and is worked out
        // separately below.
        Vec3 world_point = ray.GetPoint(distance);
        Vec3 back = cam->ToScreen(world_point);
        EXPECT_NEAR(back.x, px.x, 0.05f) << "pixel " << px.x << "," << px.y << " at " << distance;
        EXPECT_NEAR(back.y, px.y, 0.05f) << "pixel " << px.x << "," << px.y << " at " << distance;
        // Depth is the part of the offset that lies along forward. For a corner pixel it is
        // shorter than the straight line from the camera to the point.
        float along = glm::dot(world_point - cam->transform().position(), cam->transform().forward());
        // The allowed error grows with depth, as float precision does: about 0.4 at depth 400, but
        // never less than 0.001.
        EXPECT_NEAR(back.z, along, 1e-3f * std::max(1.0f, along));
        // ToScreen's result goes back in whole: x and y are the pixel and z is the depth, so the
        // two calls must agree on what z means.
        Vec3 again = cam->FromScreen(back);
        EXPECT_NEAR(glm::length(again - world_point), 0, 2e-3f * std::max(1.0f, distance));
      }
  }
}

TEST(CameraRays, TheViewFollowsTheGameAxes) {
  for (const Pose& p : kPoses) {
    SCOPED_TRACE(p.name);
    eng::World world;
    Camera* cam = MakeCamera(world, p);
    const eng::Transform& t = cam->transform();
    float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
    float half_v = p.fov / 2;
    // The field of view is vertical, so the horizontal half angle comes from scaling its tangent
    // by the aspect ratio. At 60 degrees and 1280x720, tan 30 is 0.577, times 1.78 is 1.026, which
    // is about 45.7 degrees. Scaling the angle itself would give a wrong 53.
    float half_h = glm::degrees(std::atan(std::tan(glm::radians(half_v)) * w / h));

    eng::ScreenRay centre = cam->RayThroughPixel({w / 2, h / 2});
    EXPECT_LT(AngleDeg(centre.direction, t.forward()), 0.01f);
    EXPECT_NEAR(glm::dot(centre.origin - t.position(), t.forward()), cam->nearPlane, 1e-4f);

    // Pixel y 0 is the top edge. Halfway across it the ray leans only upwards, so its angle to
    // forward is exactly half the field of view.
    eng::ScreenRay top = cam->RayThroughPixel({w / 2, 0});
    EXPECT_GT(glm::dot(top.direction, t.up()), 0) << "the top of the screen is the camera's up";
    EXPECT_NEAR(AngleDeg(top.direction, t.forward()), half_v, 0.01f);

    eng::ScreenRay right = cam->RayThroughPixel({w, h / 2});
    EXPECT_GT(glm::dot(right.direction, t.right()), 0) << "the right of the screen is the camera's right";
    EXPECT_NEAR(AngleDeg(right.direction, t.forward()), half_h, 0.01f);

    // One step right or up from a point straight ahead must move the pixel on one axis only, even
    // for the rolled pose, because the step follows the camera's own axes.
    Vec3 ahead = t.position() + t.forward() * 10.0f;
    Vec3 on_right = cam->ToScreen(ahead + t.right());
    Vec3 above = cam->ToScreen(ahead + t.up());
    EXPECT_GT(on_right.x, w / 2);
    EXPECT_NEAR(on_right.y, h / 2, 0.01f);
    EXPECT_LT(above.y, h / 2) << "pixels count down from the top";
    EXPECT_NEAR(above.x, w / 2, 0.01f);
    EXPECT_LT(cam->ToScreen(t.position() - t.forward() * 5.0f).z, 0) << "behind the camera";
  }
}

TEST(CameraRays, TheScreenSizeComesFromTheDevice) {
  eng::World world;
  Camera* cam = MakeCamera(world, kPoses[0]);
  EXPECT_EQ(cam->pixelWidth(), 1280);
  // The resize comes after the camera was made, so the camera has to ask the device each time and
  // not keep 1280x720. Pixel 600,600 is then the bottom right corner.
  world.device().SetScreenSize(600, 600);
  EXPECT_FLOAT_EQ(cam->aspect(), 1);
  Vec3 corner = cam->ToScreen(cam->RayThroughPixel({600, 600}).GetPoint(5));
  EXPECT_NEAR(corner.x, 600, 0.05f);
  EXPECT_NEAR(corner.y, 600, 0.05f);
}

TEST(MainCamera, IsTheEnabledCameraOnAnActiveObjectTaggedMainCamera) {
  struct Cam {
    const char* name;
    const char* tag;
    bool enabled, active;
  };
  // The cameras are created in the order listed, and that order decides between several usable
  // ones: "off" is skipped as disabled, then "second" wins over "third".
  struct Case {
    const char* what;
    std::vector<Cam> cams;
    const char* want;  // nullptr: none
  } cases[] = {
      {"no cameras", {}, nullptr},
      {"untagged only", {{"a", "Untagged", true, true}}, nullptr},
      {"tagged", {{"a", "Untagged", true, true}, {"main", "MainCamera", true, true}}, "main"},
      {"tagged but disabled", {{"main", "MainCamera", false, true}}, nullptr},
      {"tagged but inactive", {{"main", "MainCamera", true, false}}, nullptr},
      {"first usable of several",
       {{"off", "MainCamera", false, true}, {"second", "MainCamera", true, true}, {"third", "MainCamera", true, true}},
       "second"},
  };
  for (const Case& c : cases) {
    eng::World world;
    for (const Cam& k : c.cams) {
      auto* o = world.CreateObject(k.name);
      o->tag = k.tag;
      // Enabled belongs to the camera component and active to the object that holds it. Either one
      // being false rules the camera out.
      o->Attach<Camera>()->SetEnabled(k.enabled);
      o->SetActiveOwn(k.active);
    }
    Camera* got = eng::FindMainCamera(world);
    if (!c.want) {
      EXPECT_EQ(got, nullptr) << c.what;
    } else {
      ASSERT_NE(got, nullptr) << c.what;
      EXPECT_EQ(got->sceneObject()->name, c.want) << c.what;
    }
  }
}

TEST(CameraFields, SceneFilesSetTheLens) {
  eng::World world;
  render_test::TestContext ctx(world, ".");
  auto* cam = world.CreateObject("cam")->Attach<Camera>();
  EXPECT_EQ(cam->fieldOfView, 60);
  // LoadField returns the error text, or "" when the value was accepted.
  EXPECT_EQ(render_test::LoadField(*cam, "fieldOfView", 40, ctx), "");
  EXPECT_EQ(render_test::LoadField(*cam, "backdrop", "SolidColor", ctx), "");
  EXPECT_EQ(render_test::LoadField(*cam, "clearColor", {0.1, 0.2, 0.3}, ctx), "");
  EXPECT_EQ(cam->fieldOfView, 40);
  EXPECT_EQ(cam->backdrop, eng::Backdrop::SolidColor);
  // Three numbers are enough for a colour; alpha then becomes 1.
  EXPECT_EQ(cam->clearColor, eng::Color(0.1f, 0.2f, 0.3f, 1));
  // The error for an unknown name has to list the accepted ones.
  EXPECT_NE(render_test::LoadField(*cam, "backdrop", "Rainbow", ctx).find("SolidColor"), std::string::npos);
}
