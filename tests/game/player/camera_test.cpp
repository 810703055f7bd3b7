// The follow camera on a real physics world: where it sits by default, the
// orbit and tilt by drag, the wheel zoom and its bounds, the sliders, and
// which occluder is faded and restored.
#include <cmath>

#include "cat_world.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "game/player/arpg_camera_controller.h"

namespace {

using namespace player_test;
using eng::Vec3;
using game::ARPGCameraController;

// Runs the follow camera in the cat test world for one or a few frames and checks where it ends
// up. MakeCamera builds the target, the camera and the component but runs no frame, so a test can
// still set fields or a rotation that the first frame will read. Input is set next, a frame is
// run, and the result is read from the component's fields and the camera's transform, often as the
// distance to the point above the target. The fade tests add walls and a cat with a collider, and
// hand their places to physics before each frame.
class CameraTest : public CatWorld {
 protected:
  // A main camera with the follow component and a target at `target_at`.
  void MakeCamera(Vec3 target_at = {0, 0, 0}, bool with_target = true) {
    target = world.CreateObject("Target");
    target->transform().SetPosition(target_at);
    camera = AddMainCamera({0, 0, 0});
    follow = camera->Attach<ARPGCameraController>();
    if (with_target) follow->target = target;
  }
  void Drag(float x, float y) {
    world.input.SetButton("Fire2", true);
    world.input.SetAxis("Mouse X", x);
    world.input.SetAxis("Mouse Y", y);
  }
  eng::Transform& cam() { return camera->transform(); }
  float Pitch() { return eng::EulerAngles(cam().rotation()).x; }

  eng::SceneObject* target = nullptr;
  eng::SceneObject* camera = nullptr;
  ARPGCameraController* follow = nullptr;
};

TEST_F(CameraTest, ByDefaultItSitsTenUnitsFromThePointAboveTheCatPitchedDown) {
  MakeCamera({3, 0, 4});
  Frames(1);
  // The look point is the target's position raised by targetHeight, which is 1 by default.
  const Vec3 look = Vec3(3, 1, 4);
  EXPECT_NEAR(eng::Length(cam().position() - look), 10, 1e-4f);
  // Distance and direction are checked apart, since a camera 10 units away could still look past
  // the target.
  EXPECT_TRUE(Near(eng::Normalized(look - cam().position()), cam().forward()));
  EXPECT_NEAR(Pitch(), 45, 1e-3f);
  EXPECT_GT(cam().position().y, look.y) << "above the look point";

  // It follows in the same frame, without smoothing.
  target->transform().SetPosition({10, 0, 4});
  Frames(1);
  EXPECT_TRUE(Near(cam().position() - Vec3(10, 1, 4), -cam().forward() * 10.0f));
}

TEST_F(CameraTest, StartTakesTheCamerasOwnYaw) {
  MakeCamera();
  cam().SetRotation(eng::Euler(0, 120, 0));
  Frames(1);
  EXPECT_NEAR(follow->yaw(), 120, 1e-3f);
  EXPECT_NEAR(eng::EulerAngles(cam().rotation()).y, 120, 1e-3f);
}

TEST_F(CameraTest, WithoutATargetItWarnsOnceAndStaysPut) {
  MakeCamera({0, 0, 0}, false);
  cam().SetPosition({1, 2, 3});
  Drag(1, 0);
  Frames(5);
  EXPECT_EQ(LogCount("No taget added, please add target Game object "), 1u);
  // The drag is held through all five frames, so the absent message shows that without a target
  // the drag is not even handled.
  EXPECT_EQ(LogCount("into touch"), 0u);
  EXPECT_TRUE(Near(cam().position(), Vec3(1, 2, 3)));
}

// ---------------------------------------------------------------------------
// Drag

struct DragCase {
  const char* name;
  float x, y;
  int yaw_sign, pitch_sign;  // -1, 0, +1
};
class DragTest : public CameraTest, public testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, OnlyTheDominantDirectionCountsAtAFixedRate) {
  const DragCase& c = GetParam();
  MakeCamera();
  // One frame without input gets the start-up over with, so the next frame's change comes from the
  // drag alone.
  Frames(1);
  Drag(c.x, c.y);
  Frames(1, 0.1f);
  // 70 degrees per second for 0.1 s, whatever the drag's size.
  EXPECT_NEAR(eng::DeltaAngle(0, follow->yaw()), 7.0f * c.yaw_sign, 1e-3f);
  EXPECT_NEAR(follow->camXAngle, 45 + 7.0f * c.pitch_sign, 1e-3f);
  // The message goes with the held button, not with a turn: the equal and still cases expect it as
  // well.
  EXPECT_EQ(LogCount("into touch"), 1u);
  // The camera keeps its distance from the look point while it orbits.
  EXPECT_NEAR(eng::Length(cam().position() - Vec3(0, 1, 0)), 10, 1e-3f);
}

// The component with the larger magnitude picks the axis and its sign the direction, so RightLarge
// turns 7 degrees just as Right does. Dragging up raises the pitch, from 45 to 52.
INSTANTIATE_TEST_SUITE_P(Drags, DragTest,
                         testing::Values(DragCase{"Right", 0.5f, 0.2f, 1, 0}, DragCase{"RightLarge", 30, -2, 1, 0},
                                         DragCase{"Left", -0.5f, 0.2f, -1, 0}, DragCase{"Up", 0.2f, 0.5f, 0, 1},
                                         DragCase{"Down", -0.2f, -0.5f, 0, -1},
                                         // equal components: nothing turns
                                         DragCase{"EqualUpRight", 1, 1, 0, 0}, DragCase{"EqualDownLeft", -1, -1, 0, 0},
                                         DragCase{"EqualDownRight", 1, -1, 0, 0}, DragCase{"EqualUpLeft", -1, 1, 0, 0},
                                         DragCase{"Still", 0, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, WithoutTheDragButtonNothingTurns) {
  MakeCamera();
  world.input.SetAxis("Mouse X", 1);
  Frames(3);
  EXPECT_NEAR(eng::DeltaAngle(0, follow->yaw()), 0, 1e-4f);
  EXPECT_EQ(LogCount("into touch"), 0u);
}

// A drag of 0.1 s moves the pitch by 7 degrees, and the result is then cut to the limits: 88 + 7 =
// 95 gives 90, 3 - 7 = -4 gives 0, and with limits 5 and 60, 55 + 7 = 62 gives 60.
struct PitchCase {
  float start;
  float drag_y;
  float expected;
  float low = 0;  // the scene's pitch limits
  float high = 90;
};
class PitchLimitTest : public CameraTest, public testing::WithParamInterface<PitchCase> {};

TEST_P(PitchLimitTest, PitchStaysBetweenLevelAndStraightDown) {
  MakeCamera();
  follow->camXAngle = GetParam().start;
  follow->minCameraAngle = GetParam().low;
  follow->maxCameraAngle = GetParam().high;
  Drag(0, GetParam().drag_y);
  Frames(1, 0.1f);
  EXPECT_FLOAT_EQ(follow->camXAngle, GetParam().expected);
  EXPECT_NEAR(eng::Length(cam().position() - Vec3(0, 1, 0)), 10, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Limits, PitchLimitTest,
                         testing::Values(PitchCase{90, 1, 90}, PitchCase{88, 1, 90}, PitchCase{0, -1, 0},
                                         PitchCase{3, -1, 0}, PitchCase{45, 1, 52},
                                         // a mission's own limits: a low camera that never looks straight down
                                         PitchCase{55, 1, 60, 5, 60}, PitchCase{8, -1, 5, 5, 60},
                                         PitchCase{20, 1, 27, 5, 60}));

TEST_F(CameraTest, StraightDownTheCameraLooksAtTheCatFromAbove) {
  MakeCamera({2, 0, 2});
  // Exactly 90 is within the default limits. The camera is then right over the look point, at y =
  // 0 + 1 + 10 = 11.
  follow->camXAngle = 90;
  Frames(1);
  EXPECT_TRUE(Near(cam().position(), Vec3(2, 11, 2), 1e-3f));
  EXPECT_TRUE(Near(cam().forward(), Vec3(0, -1, 0), 1e-3f));
}

// ---------------------------------------------------------------------------
// Zoom and sliders

struct ZoomCase {
  const char* name;
  float start;
  float wheel;
  float expected;  // after one frame of 0.1 s at 20 units per second
};
class ZoomTest : public CameraTest, public testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomTest, TheWheelZoomsWithinItsBounds) {
  const ZoomCase& c = GetParam();
  MakeCamera();
  follow->startingDistance = c.start;
  world.input.AddAxisDelta("Mouse ScrollWheel", c.wheel);
  Frames(1, 0.1f);
  EXPECT_FLOAT_EQ(follow->startingDistance, c.expected);
  EXPECT_NEAR(eng::Length(cam().position() - Vec3(0, 1, 0)), c.expected, 1e-3f);
}

// Only the wheel's direction counts: 0.1 and 1 both move the camera 20 * 0.1 = 2 units, closer for
// a positive value. The bounds are 3 and 20, so 4 - 2 = 2 stops at 3 and 19 + 2 = 21 stops at 20.
INSTANTIATE_TEST_SUITE_P(Wheel, ZoomTest,
                         testing::Values(ZoomCase{"In", 10, 0.1f, 8}, ZoomCase{"Out", 10, -0.1f, 12},
                                         ZoomCase{"InStopsAtMin", 4, 1, 3}, ZoomCase{"OutStopsAtMax", 19, -1, 20},
                                         ZoomCase{"NoWheel", 10, 0, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, SlidersSetSpeedDistanceAndHeightEveryFrame) {
  MakeCamera();
  eng::SceneObject* canvas = world.CreateObject("UiRoot");
  canvas->Attach<eng::UiRoot>();
  auto slider = [&](const char* name, float value) {
    auto* s = world.CreateObject(name, canvas)->Attach<eng::Slider>();
    s->maxValue = 100;
    s->SetValue(value);
    return s;
  };
  follow->mySlider = slider("Speed", 35);
  follow->mySlider2 = slider("Distance", 6);
  follow->mySlider3 = slider("Height", 2);
  Frames(1);
  EXPECT_FLOAT_EQ(follow->camRotationSpeed, 35);
  EXPECT_FLOAT_EQ(follow->startingDistance, 6);
  EXPECT_FLOAT_EQ(follow->targetHeight, 2);
  EXPECT_NEAR(eng::Length(cam().position() - Vec3(0, 2, 0)), 6, 1e-3f);

  // A wheel step lasts only its own frame while the distance slider is set.
  world.input.AddAxisDelta("Mouse ScrollWheel", 1);
  Frames(1, 0.1f);
  // The slider's 6 is written first and the wheel's step is taken from it, 6 - 2 = 4. The next
  // frame writes 6 again.
  EXPECT_FLOAT_EQ(follow->startingDistance, 4);
  Frames(1, 0.1f);
  EXPECT_FLOAT_EQ(follow->startingDistance, 6);
}

TEST_F(CameraTest, AMissingSliderLeavesItsField) {
  MakeCamera();
  follow->startingDistance = 7;
  Frames(2);
  EXPECT_FLOAT_EQ(follow->startingDistance, 7);
  EXPECT_FLOAT_EQ(follow->camRotationSpeed, 70);
  EXPECT_FLOAT_EQ(follow->targetHeight, 1);
}

// ---------------------------------------------------------------------------
// Fading occluders

constexpr int kWallLayer = 8;
constexpr int kOtherLayer = 9;

class FadeTest : public CameraTest {
 protected:
  // The cat at the origin with a capsule on the default layer; the camera
  // behind it along -z, level, 10 away from the look point at (0, 1, 0).
  void SetUp() override {
    MakeCat();
    controller->SetEnabled(false);  // the cat hangs still where it is
    MakeCamera();
    // The cat takes the place of the plain target from MakeCamera, which has no collider, so the
    // ray has something to hit when no wall is in the way.
    follow->target = cat;
    follow->camXAngle = 0;
    follow->fadeObjects = true;
    follow->layersToTransparent = {kWallLayer};
    shared = std::make_shared<eng::Material>();
    shared->color = eng::Color(0.8f, 0.2f, 0.2f, 1);
  }
  // A wall across the view at `z` with a renderer sharing one material.
  eng::SceneObject* Wall(const std::string& name, float z, int layer = kWallLayer, bool renderer = true) {
    eng::SceneObject* w = AddBox(name, {0, 1, z}, {4, 4, 0.5f}, layer);
    // Because the walls share one material, fading that changed it directly would turn all of them
    // pale at once.
    if (renderer) w->Attach<eng::MeshView>()->baseMaterial = shared;
    return w;
  }
  eng::Color ColorOf(eng::SceneObject* o) { return o->Get<eng::MeshView>()->drawMaterial().color; }
  void Step() {
    // Walls may have been made or moved since the last frame. Physics has to take over their
    // places before the frame runs, or the camera's ray would meet the old ones.
    physics.ReadPlacements();
    Frames(1);
  }

  std::shared_ptr<eng::Material> shared;
  const eng::Color faded{1, 1, 1, 0.3f};
};

TEST_F(FadeTest, TheFirstListedOccluderIsFadedWithAMaterialOfItsOwn) {
  eng::SceneObject* near_wall = Wall("Near", -6);
  eng::SceneObject* far_wall = Wall("Far", -3);  // behind the first, seen from the camera
  Step();
  // The camera stands at z = -10, so the ray reaches the wall at -6 before the one at -3.
  EXPECT_EQ(follow->fadedObject(), near_wall);
  EXPECT_EQ(ColorOf(near_wall), faded);
  EXPECT_EQ(ColorOf(far_wall), eng::Color(0.8f, 0.2f, 0.2f, 1)) << "only the first hit is faded";
  EXPECT_EQ(shared->color, eng::Color(0.8f, 0.2f, 0.2f, 1)) << "the shared material is untouched";
}

TEST_F(FadeTest, PassingToAnotherOccluderRestoresTheFirstToOpaqueWhite) {
  eng::SceneObject* first = Wall("First", -6);
  Step();
  ASSERT_EQ(follow->fadedObject(), first);
  first->transform().SetPosition({50, 1, -6});
  eng::SceneObject* second = Wall("Second", -4);
  Step();
  EXPECT_EQ(follow->fadedObject(), second);
  EXPECT_EQ(ColorOf(first), eng::Color::White()) << "restored to white, not to its old colour";
  EXPECT_EQ(ColorOf(second), faded);
}

TEST_F(FadeTest, AnUnlistedHitRestoresAndForgetsTheFadedObject) {
  eng::SceneObject* wall = Wall("Wall", -6);
  Step();
  ASSERT_EQ(follow->fadedObject(), wall);
  wall->transform().SetPosition({50, 1, -6});  // the ray now hits the cat
  Step();
  EXPECT_EQ(follow->fadedObject(), nullptr);
  EXPECT_EQ(ColorOf(wall), eng::Color::White());

  // The same with an occluder on an unlisted layer.
  wall->transform().SetPosition({0, 1, -6});
  Step();
  ASSERT_EQ(follow->fadedObject(), wall);
  // At z = -7 this wall stands between the camera and the one at -6. The first hit decides: the
  // ray does not look past an unlisted object for a listed one behind it.
  eng::SceneObject* other = Wall("Other", -7, kOtherLayer);
  Step();
  EXPECT_EQ(follow->fadedObject(), nullptr);
  EXPECT_EQ(ColorOf(wall), eng::Color::White());
  EXPECT_EQ(ColorOf(other), eng::Color(0.8f, 0.2f, 0.2f, 1));
}

TEST_F(FadeTest, AListedOccluderWithoutARendererRestoresButKeepsThePreviousOne) {
  eng::SceneObject* wall = Wall("Wall", -6);
  Step();
  ASSERT_EQ(follow->fadedObject(), wall);
  // The hit is on a listed layer, so the old object turns opaque, but there is nothing new to fade
  // and fadedObject is not replaced. An unlisted hit would clear it too.
  Wall("Bare", -7, kWallLayer, false);
  Step();
  EXPECT_EQ(ColorOf(wall), eng::Color::White());
  EXPECT_EQ(follow->fadedObject(), wall) << "stays the faded object, though restored";
}

TEST_F(FadeTest, WhenNothingIsHitTheFadedObjectStaysFaded) {
  eng::SceneObject* wall = Wall("Wall", -6);
  Step();
  ASSERT_EQ(follow->fadedObject(), wall);
  // The cat leaves the world's colliders behind: the ray finds nothing.
  wall->transform().SetPosition({50, 1, -6});
  cat->transform().SetPosition({0, 0, 500});
  follow->maxDistance = 5;
  Step();
  // A miss is treated differently from an unlisted hit: nothing is restored, so the wall stays
  // pale although it has left the view.
  EXPECT_EQ(follow->fadedObject(), wall);
  EXPECT_EQ(ColorOf(wall), faded);
}

TEST_F(FadeTest, NothingFadesWhileFadingIsOff) {
  follow->fadeObjects = false;
  // This wall has the same place and layer as the ones that fade in the other tests, so only the
  // switch accounts for the difference.
  eng::SceneObject* wall = Wall("Wall", -6);
  Step();
  EXPECT_EQ(follow->fadedObject(), nullptr);
  EXPECT_EQ(ColorOf(wall), eng::Color(0.8f, 0.2f, 0.2f, 1));
}

}  // namespace
