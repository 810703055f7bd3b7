// The menu showcase: the camera's distance from the zoom value (the slider's
// two ends, the mouse and the wheel), the switch that holds the camera still,
// the one kept switch object, turning props and walking cats.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation.h"
#include "engine/gui.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "game/achievements/sample.h"
#include "game/achievements/window.h"
#include "game/menus/cat_selection_movement.h"
#include "game/menus/gui_scripts.h"
#include "game/menus/mouse_orbit_menu.h"
#include "game/menus/rotate.h"
#include "game/menus/states.h"
#include "game/menus/zoom.h"
#include "menus_world.h"

namespace {

using menus_test::kDt;
using menus_test::MenuWorld;

class Showcase : public MenuWorld {
 protected:
  // The main camera with the orbit, looking at a target at (1, 2, 3), and the zoom slider.
  void Open(bool slider = true) {
    world.GetService<eng::GuiService>();  // the GUI passes and the pointer, as the app has them
    Place([&] {
      target = Object("Target");
      target->transform().SetPosition({1, 2, 3});
      camera = Object("Main Camera");
      camera->tag = "MainCamera";
      camera->transform().SetRotation(eng::Euler(20, 30, 0));
      orbit = camera->Attach<game::MouseOrbitMenu>();
      orbit->target = target;
      if (slider) zoom = Object("Zoom")->Attach<game::Zoom>();
    });
    Frames(1);
  }
  float CameraDistance() const { return glm::length(camera->transform().position() - target->transform().position()); }
  // Presses the slider's track at `along` (0 its left end, 1 its right end) and lets go.
  void PressSlider(float along) {
    const eng::Rect track = game::ZoomSliderPlace(world.device());
    const float x = track.x + 0.5f + along * (track.width - 1);
    world.input.SetPointer({x, track.y + track.height / 2});
    world.input.SetPointerButton(0, true);
    Frames(1);
    world.input.SetPointerButton(0, false);
    Frames(1);
  }

  eng::SceneObject* target = nullptr;
  eng::SceneObject* camera = nullptr;
  game::MouseOrbitMenu* orbit = nullptr;
  game::Zoom* zoom = nullptr;
};

// The two numbers of a row add up to 13: the camera stands at 10 + 3 minus the zoom value, so a
// higher value means a closer camera.
struct DistanceCase {
  const char* name;
  float zoom_value;
  float camera_distance;
};
class ZoomValues : public Showcase, public testing::WithParamInterface<DistanceCase> {};

TEST_P(ZoomValues, SetHowFarTheCameraStands) {
  Open(/*slider=*/false);
  // Written straight to the field after the first frame, so the one frame below has to bring the
  // camera to the new distance.
  orbit->distance = GetParam().zoom_value;
  Frames(1);
  EXPECT_NEAR(CameraDistance(), GetParam().camera_distance, 1e-4f) << GetParam().name;
  EXPECT_NEAR(orbit->x, 30, 1e-3f) << "the camera zooms but does not orbit";
  EXPECT_NEAR(orbit->y, 20, 1e-3f);
}

// Both ends of the range and its middle: 13 - 3 = 10, 13 - 10 = 3, and 6.5, the one value that
// equals its own distance.
INSTANTIATE_TEST_SUITE_P(Table, ZoomValues,
                         testing::Values(DistanceCase{"Lowest", 3, 10}, DistanceCase{"Highest", 10, 3},
                                         DistanceCase{"Default", 6.5f, 6.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Showcase, TheFirstFramePlacesTheCameraAtTheZoomValueAndClampsThePitch) {
  // Open is not used because the pitch and the zoom value must be in place before the orbit's
  // first frame.
  Place([&] {
    target = Object("Target");
    camera = Object("Main Camera");
    // Pitch 85 lies past the limit of 80 and must be cut back, while yaw 10 has to come through
    // untouched.
    camera->transform().SetRotation(eng::Euler(85, 10, 0));
    orbit = camera->Attach<game::MouseOrbitMenu>();
    orbit->target = target;
    orbit->distance = 4;
  });
  Frames(1);
  EXPECT_NEAR(orbit->y, 80, 1e-3f) << "clamped to yMaxLimit";
  EXPECT_NEAR(orbit->x, 10, 1e-3f);
  // The late step of the same frame has placed it by the zoom rule already.
  EXPECT_NEAR(CameraDistance(), 10 + 3 - 4, 1e-4f);
}

TEST_F(Showcase, TheSlidersEndsPutTheCameraTenAndThreeUnitsAway) {
  Open();
  PressSlider(0);  // the left end
  EXPECT_NEAR(orbit->distance, 3, 1e-4f);
  EXPECT_NEAR(CameraDistance(), 10, 1e-3f);
  PressSlider(1);  // the right end
  EXPECT_NEAR(orbit->distance, 10, 1e-4f);
  EXPECT_NEAR(CameraDistance(), 3, 1e-3f);
}

TEST_F(Showcase, TheSliderRemembersTheValueItLastSaw) {
  Open();
  EXPECT_FLOAT_EQ(zoom->lastDistance, 6.5f) << "starts equal: the first pass earns no achievement";
  Frames(3);
  EXPECT_FLOAT_EQ(zoom->lastDistance, 6.5f);
  PressSlider(0);
  EXPECT_FLOAT_EQ(zoom->lastDistance, 3);
}

// The pointer achievements' tracker ("Sample", found by name): the zoom
// achievement is asked for on a change of the value, never on the first pass.
TEST_F(Showcase, AChangeOfTheZoomValueAwardsTheZoomAchievementButNotTheFirstPass) {
  game::Sample* sample = nullptr;
  Place([&] { sample = Object("Sample")->Attach<game::Sample>(); });
  Open();
  Frames(5);
  EXPECT_FALSE(sample->Awarded(9)) << "the value did not change";
  PressSlider(0);
  EXPECT_TRUE(sample->Awarded(9));
  const int awarded = sample->awardedCount();      // the press may earn pointer achievements too
  world.input.SetAxis("Mouse ScrollWheel", 0.1f);  // the wheel is a change too; the zoom award stays one
  Frames(1);
  world.input.SetAxis("Mouse ScrollWheel", 0);
  Frames(2);
  EXPECT_EQ(sample->awardedCount(), awarded);
}

// No button is pressed here, so the award can only come from the wheel's change of the value.
TEST_F(Showcase, TheWheelAloneAwardsTheZoomAchievement) {
  game::Sample* sample = nullptr;
  Place([&] { sample = Object("Sample")->Attach<game::Sample>(); });
  Open();
  Frames(2);
  world.input.SetAxis("Mouse ScrollWheel", 0.1f);
  Frames(1);
  world.input.SetAxis("Mouse ScrollWheel", 0);
  Frames(1);
  EXPECT_TRUE(sample->Awarded(9));
}

// The about button toggles the link window ("Window", found by name).
TEST_F(MenuWorld, TheAboutButtonTogglesTheLinkWindow) {
  world.GetService<eng::GuiService>();
  Place([&] { Object("About")->Attach<game::GuiScripts>(); });
  Frames(1);
  // The about button: right of the zoom slider, a finger square.
  const eng::Rect slider = game::ZoomSliderPlace(world.device());
  const float finger = game::MenuFingerPixels(world.device());
  const eng::Vec2 about{slider.x + slider.width + finger * 1.1f, slider.y + finger / 2};
  auto tap = [&](eng::Vec2 p) {
    world.input.SetPointer(p);
    world.input.SetPointerButton(0, true);
    Frames(1);
    world.input.SetPointerButton(0, false);
    Frames(1);
  };
  tap(about);  // no link window in the scene: nothing to call, nothing breaks
  game::Window* window = nullptr;
  Place([&] {
    window = Object("Window")->Attach<game::Window>();
    window->size = {600, 400};
  });
  Frames(1);
  ASSERT_FALSE(window->open());
  tap(about);
  EXPECT_TRUE(window->open());
  tap(about + eng::Vec2(finger * 2, 0));  // beside the button
  EXPECT_TRUE(window->open());
  tap(about);
  EXPECT_FALSE(window->open());
}

// Inputs held for one frame and the zoom value before and after it. Mouse button 0 is the left one
// and 1 the right.
struct MouseCase {
  const char* name;
  bool left, right;
  float mouse_y, wheel;
  float start, expected;
};
class MouseZoom : public Showcase, public testing::WithParamInterface<MouseCase> {};

TEST_P(MouseZoom, ChangesTheZoomValueWithinItsRange) {
  const MouseCase& c = GetParam();
  Open(/*slider=*/false);
  // Start value and inputs are set after Open's frame, so they count for exactly one frame.
  orbit->distance = c.start;
  world.input.SetPointerButton(0, c.left);
  world.input.SetPointerButton(1, c.right);
  world.input.SetAxis("Mouse Y", c.mouse_y);
  world.input.SetAxis("Mouse ScrollWheel", c.wheel);
  Frames(1);
  EXPECT_NEAR(orbit->distance, c.expected, 1e-4f) << c.name;
  EXPECT_NEAR(CameraDistance(), 13 - c.expected, 1e-3f) << c.name;
}

// With the right button alone, one unit of Mouse Y takes 2 off the value: 6.5 - 2 = 4.5. The wheel
// adds ten times its axis: 6.5 + 0.1 * 10 = 7.5. The clamped rows would reach 6.5 + 10 = 16.5 and
// 6.5 - 10 = -3.5 and stop at 10 and 3.
INSTANTIATE_TEST_SUITE_P(Table, MouseZoom,
                         testing::Values(MouseCase{"RightDragPullsBack", false, true, 1, 0, 6.5f, 4.5f},
                                         MouseCase{"RightDragDown", false, true, -1, 0, 6.5f, 8.5f},
                                         MouseCase{"BothButtonsDoNotDrag", true, true, 1, 0, 6.5f, 6.5f},
                                         MouseCase{"LeftAloneDoesNotDrag", true, false, 1, 0, 6.5f, 6.5f},
                                         MouseCase{"BothButtonsWheelStillZooms", true, true, 1, 0.1f, 6.5f, 7.5f},
                                         MouseCase{"WheelClampsHigh", false, false, 0, 1, 6.5f, 10},
                                         MouseCase{"DragClampsLow", false, true, 5, 0, 6.5f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Showcase, WithoutMouseControlTheCameraHoldsWhileTheSliderStillMoves) {
  Open();
  const eng::Vec3 placed = camera->transform().position();
  game::States::Instance(world).IsMouseControl = false;
  world.input.SetAxis("Mouse ScrollWheel", 0.2f);
  Frames(2);
  EXPECT_FLOAT_EQ(orbit->distance, 6.5f) << "the wheel is ignored";
  world.input.SetAxis("Mouse ScrollWheel", 0);
  PressSlider(0);
  EXPECT_NEAR(orbit->distance, 3, 1e-4f);
  EXPECT_NEAR(glm::length(camera->transform().position() - placed), 0, 1e-5f);
}

// ---------------------------------------------------------------------------
// The switch object

TEST_F(MenuWorld, TheSwitchIsCreatedWhenMissingAndKeptAcrossLoads) {
  // Nothing makes the switch ahead of time; the first call of Instance does.
  EXPECT_EQ(world.FindNamed("States"), nullptr);
  game::States& states = game::States::Instance(world);
  EXPECT_TRUE(states.IsMouseControl);
  eng::SceneObject* made = world.FindNamed("States");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(&game::States::Instance(world), &states) << "one instance";
  world.SwitchScene(1);
  Frames(2);
  // Compares the object's address, so a new object of the same name made after the load would not
  // pass.
  EXPECT_EQ(world.FindNamed("States"), made) << "kept across the load";
  EXPECT_EQ(&game::States::Instance(world), &states);
}

// The placed object has another name, so Instance has to find it by its component and not by the
// name "States".
TEST_F(MenuWorld, TheSwitchPlacedInASceneIsTheOneUsed) {
  game::States* placed = nullptr;
  Place([&] { placed = Object("Showcase Switch")->Attach<game::States>(); });
  placed->IsMouseControl = false;
  EXPECT_EQ(&game::States::Instance(world), placed);
  EXPECT_EQ(world.FindNamed("States"), nullptr) << "no second one made";
}

// ---------------------------------------------------------------------------
// Props and cats

TEST_F(MenuWorld, APropTurnsOneDegreePerFrameWhateverTheFrameTime) {
  eng::SceneObject* prop = nullptr;
  Place([&] {
    prop = Object("Prop");
    prop->Attach<game::Rotate>();
  });
  Frames(1);
  const float start = prop->transform().angles().y;
  // Three frames of very different lengths must add up to 3 degrees; a turn scaled by time would
  // give 5.25 times one frame's share instead.
  world.Frame(kDt);
  world.Frame(kDt * 4);
  world.Frame(kDt / 4);
  // Adding 360 before fmod keeps the difference positive when the angle wraps: from 359 to 2 is
  // -357, which becomes 3.
  EXPECT_NEAR(std::fmod(prop->transform().angles().y - start + 360.0f, 360.0f), 3, 1e-3f);
}

struct WalkCase {
  const char* name;
  bool twin;  // CatSelectionMovement2
  float speed;
  float expected_x;  // after one frame, from 0 toward 10
};
class WalkingCat : public MenuWorld, public testing::WithParamInterface<WalkCase> {};

// Each frame covers the share speed * frame time of the way left: 6 / 60 = 0.1 of 10 units gives x
// = 1.
TEST_P(WalkingCat, ApproachesItsTargetByTheFrameShare) {
  const WalkCase& c = GetParam();
  eng::SceneObject *cat = nullptr, *target = nullptr;
  Place([&] {
    target = Object("Spot");
    target->transform().SetPosition({10, 0, 0});
    cat = Object("Cat");
    // The twin is held through a CatSelectionMovement pointer, so both kinds get the same fields
    // and must give the same walk.
    game::CatSelectionMovement* walk =
        c.twin ? cat->Attach<game::CatSelectionMovement2>() : cat->Attach<game::CatSelectionMovement>();
    walk->target = target;
    walk->speed = c.speed;
  });
  Frames(1);
  EXPECT_NEAR(cat->transform().position().x, c.expected_x, 1e-3f) << c.name;
  if (c.expected_x < 10) {  // a cat standing on its target has nothing to face
    // Above 0.99 means within about 8 degrees of the target's direction. The cat with speed 0 is
    // checked too, so it must turn even though it does not move.
    EXPECT_GT(glm::dot(cat->transform().forward(), eng::Vec3(1, 0, 0)), 0.99f) << "faces the target";
  }
}

// A share of 1 lands on the target in one frame, and 600 / 60 = 10 is held to the same place, so a
// fast cat does not overshoot.
INSTANTIATE_TEST_SUITE_P(Table, WalkingCat,
                         testing::Values(WalkCase{"Slow", false, 6, 1},  // 6 / 60 = a tenth
                                         WalkCase{"TwinSlow", true, 6, 1},
                                         WalkCase{"JumpsWhenShareIsOne", false, 60, 10},
                                         WalkCase{"JumpsWhenShareIsMore", true, 600, 10},
                                         WalkCase{"StandsWithNoSpeed", false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
