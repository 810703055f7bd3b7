// The on-screen controls of mission scenes, driven by the pointer as a
// finger: what the game's OnFrame reads from eng::Input in the same frame.
#include <cmath>

#include "gui_fixture.h"

using eng::Vec2;

namespace {

using GuiTest = guitest::GuiTest;

// What a player motor would read in its OnFrame.
class InputReader : public eng::Component {
 public:
  // Filled in by OnFrame, so they hold what the last frame read. A test looks at them after Down,
  // MoveTo, Up or Frame.
  float h = 0, v = 0, mouse_x = 0, mouse_y = 0;
  bool jump = false, jump_down = false, jump_up = false, fire2 = false, pause_key = false, pause_down = false;
  void OnFrame() override {
    const eng::Input& in = world().input;
    h = in.Axis("Horizontal");
    v = in.Axis("Vertical");
    mouse_x = in.Axis("Mouse X");
    mouse_y = in.Axis("Mouse Y");
    jump = in.ButtonHeld("Jump");
    jump_down = in.ButtonWentDown("Jump");
    jump_up = in.ButtonWentUp("Jump");
    fire2 = in.ButtonHeld("Fire2");
    pause_key = in.KeyHeld("p");
    pause_down = in.KeyWentDown("p");
  }
};

class Pauser : public eng::Component {
 public:
  // A count rather than a flag, so that a binding called twice for one press shows.
  int pauses = 0;
  void TogglePause() { ++pauses; }
};
// The binding JSON finds the component and its operation by these two strings, so they must match
// the ones given to onPress below.
const bool kPauserRegistered =
    eng::RegisterComponent<Pauser>("TouchTestPauser", [](auto& c) { c.Op("TogglePause", &Pauser::TogglePause); });

// A mission HUD on an 800x600 screen: stick centred at (100, 500) with a
// radius of 50, jump button at (700, 500), pause at (760, 40), and a look
// area over the right half behind the buttons.
class TouchTest : public GuiTest {
 protected:
  // The look area is made before the controls. Later siblings lie in front, so the stick and
  // buttons get the finger where they overlap it.
  TouchTest() {
    reader = world.CreateObject("Player")->Attach<InputReader>();
    pauser = world.CreateObject("Game")->Attach<Pauser>();
    hud = world.CreateObject("HUD");
    hud->AttachByName("UiRoot");

    eng::SceneObject* look = world.CreateObject("Look", hud);
    auto* lrt = look->Attach<eng::UiBox>();
    // Anchors are fractions of the canvas. With no extra size the box is exactly x 400 to 800 and
    // y 0 to 600.
    lrt->anchorLow = {0.5f, 0};
    lrt->anchorHigh = {1, 1};
    lrt->extraSize = {0, 0};
    drag = static_cast<eng::TouchDragArea*>(look->AttachByName("TouchDragArea"));
    drag->sensitivity = 0.5f;

    // The box spans x 50 to 150 and y 450 to 550, so the radius of 50 just reaches its sides. The
    // cast is unchecked: the name attached must be that of the type cast to.
    stick = static_cast<eng::TouchStick*>(Box("Stick", {100, 500}, {100, 100})->AttachByName("TouchStick"));
    stick->radius = 50;

    jump = static_cast<eng::TouchButton*>(Box("Jump", {700, 500}, {80, 80})->AttachByName("TouchButton"));
    jump->button = "Jump";

    pause = static_cast<eng::TouchButton*>(Box("Pause", {760, 40}, {40, 40})->AttachByName("TouchButton"));
    pause->key = "p";
    guitest::SetField(
        *pause, "onPress",
        eng::Json::array({{{"object", "Game"}, {"component", "TouchTestPauser"}, {"operation", "TogglePause"}}}), ctx);
    Frame();
  }
  // Takes the centre in screen pixels from the top left. The anchor is the canvas's bottom left
  // corner with y going up, hence the flip: a centre of (100, 500) becomes an offset of (100,
  // 100). The 600 ties it to the fixture's screen height.
  eng::SceneObject* Box(const std::string& name, Vec2 centre, Vec2 size) {
    eng::SceneObject* o = world.CreateObject(name, hud);
    auto* rt = o->Attach<eng::UiBox>();
    rt->anchorLow = rt->anchorHigh = {0, 0};
    rt->offset = {centre.x, 600 - centre.y};
    rt->extraSize = size;
    return o;
  }

  InputReader* reader;
  Pauser* pauser;
  eng::SceneObject* hud;
  eng::TouchStick* stick;
  eng::TouchButton* jump;
  eng::TouchButton* pause;
  eng::TouchDragArea* drag;
};

// ---------------------------------------------------------------------------

struct StickCase {
  const char* name;
  Vec2 down;
  Vec2 drag;  // where the finger moves while held (NaN: stays)
  // Expected axes; v is positive when the finger is above the centre, although screen y grows
  // downwards.
  float h, v;
};

class TouchStickTest : public TouchTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(TouchStickTest, AxesFromFingerOffsetWithinRadius) {
  const StickCase& c = GetParam();
  Down(c.down);
  // NaN compares unequal even to itself, so the marker has to be tested with isnan.
  if (!std::isnan(c.drag.x)) MoveTo(c.drag);
  EXPECT_NEAR(reader->h, c.h, 1e-4f) << "read in the same frame's OnFrame";
  EXPECT_NEAR(reader->v, c.v, 1e-4f);
  EXPECT_NEAR(stick->value().x, c.h, 1e-4f);
  EXPECT_FALSE(reader->fire2) << "the stick is not the look area";
  // Lifts where the finger last was, so the release brings no movement of its own.
  Up(std::isnan(c.drag.x) ? c.down : c.drag);
  EXPECT_EQ(reader->h, 0);
  EXPECT_EQ(reader->v, 0);
}

// NaN rather than 0 or a negative number, because those could be real places for a finger.
const float kStay = std::nanf("");
// Offsets are divided by the radius of 50. DiagonalInside is 30 right and 40 up, giving 0.6 and
// 0.8, just on the rim. DiagonalBeyondKeepsDirection is 100 right and 100 up, about 141 long, and
// is shortened to length 1, giving 0.7071 on both axes. In the last case the finger lands outside
// the stick's box, so sliding over it later gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchStickTest,
    ::testing::Values(StickCase{"Centre", {100, 500}, {kStay, kStay}, 0, 0},
                      StickCase{"FullRight", {100, 500}, {150, 500}, 1, 0},
                      StickCase{"FullLeft", {100, 500}, {50, 500}, -1, 0},
                      StickCase{"FullUpIsPositive", {100, 500}, {100, 450}, 0, 1},
                      StickCase{"HalfDownLeft", {100, 500}, {75, 525}, -0.5f, -0.5f},
                      StickCase{"BeyondRadiusClamped", {100, 500}, {300, 500}, 1, 0},
                      StickCase{"BeyondRadiusDown", {100, 500}, {100, 590}, 0, -1},
                      StickCase{"DiagonalInside", {100, 500}, {130, 460}, 0.6f, 0.8f},
                      StickCase{"DiagonalBeyondKeepsDirection", {100, 500}, {200, 400}, 0.70710678f, 0.70710678f},
                      StickCase{"DownOffCentreCountsAtOnce", {125, 500}, {kStay, kStay}, 0.5f, 0},
                      StickCase{"DownBesideTheStickNothing", {300, 500}, {150, 500}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A stick sized in millimetres is as big under the thumb on every phone: its
// radius in pixels follows the device's density; a device that does not know
// its density keeps the radius in pixels.
TEST_F(TouchTest, StickRadiusInMillimetresFollowsTheDensity) {
  struct Case {
    float dots_per_inch;
    float radius_pixels;
    float h;  // the finger 50 pixels right of the centre
  };
  stick->radiusMillimetres = 10;
  // An inch is 25.4 mm, so 254 dots per inch is 10 pixels per millimetre and 10 mm becomes 100
  // pixels; a finger 50 pixels out then reads 0.5. At density 0 the fixture's radius of 50 pixels
  // applies.
  for (const Case& c : {Case{0, 50, 1}, Case{254, 100, 0.5f}, Case{508, 200, 0.25f}, Case{127, 50, 1}}) {
    SCOPED_TRACE(c.dots_per_inch);
    world.device().SetDotsPerInch(c.dots_per_inch);
    EXPECT_NEAR(stick->RadiusFor({50, 450, 100, 100}), c.radius_pixels, 1e-3f);
    Down({100, 500});
    MoveTo({150, 500});
    EXPECT_NEAR(reader->h, c.h, 1e-4f);
    // Lifting ends the hold, so the next density starts with a fresh press.
    Up({150, 500});
  }
}

TEST_F(TouchTest, KeyboardAndStickCombine) {
  // The keyboard is a source of its own beside the stick. The stick gives 25 / 50 = 0.5, and the
  // result is -1, the value of larger magnitude, not the sum of -0.5.
  world.input.SetAxisFrom("keyboard", "Horizontal", -1);
  Down({100, 500});
  MoveTo({125, 500});
  EXPECT_FLOAT_EQ(reader->h, -1) << "the larger of keyboard and stick";
  // The finger is still down, so with the keyboard at rest the stick's 0.5 comes through without a
  // new movement.
  world.input.SetAxisFrom("keyboard", "Horizontal", 0);
  Frame();
  EXPECT_FLOAT_EQ(reader->h, 0.5f);
}

TEST_F(TouchTest, HidingTheHudWhileHeldLetsGo) {
  Down({100, 500});
  MoveTo({150, 500});
  ASSERT_FLOAT_EQ(reader->h, 1);
  // Hidden while the finger is still down. The next move would read v = 1 if the stick kept its
  // hold.
  hud->SetActiveOwn(false);
  MoveTo({100, 450});
  EXPECT_EQ(reader->h, 0);
  EXPECT_EQ(reader->v, 0);
  hud->SetActiveOwn(true);
  MoveTo({100, 450});
  EXPECT_EQ(reader->v, 0) << "the finger that was let go is not taken back";
}

// ---------------------------------------------------------------------------

TEST_F(TouchTest, JumpButtonHoldsJumpWhileTheFingerIsOnIt) {
  Down({700, 500});
  EXPECT_TRUE(reader->jump);
  EXPECT_TRUE(reader->jump_down);
  // Still inside the button's box, which spans x 660 to 740 and y 460 to 540.
  MoveTo({710, 505});
  EXPECT_TRUE(reader->jump);
  EXPECT_FALSE(reader->jump_down) << "went down only once";
  EXPECT_FALSE(reader->fire2) << "the button is in front of the look area";
  EXPECT_EQ(reader->mouse_x, 0);
  Up({710, 505});
  EXPECT_FALSE(reader->jump);
  EXPECT_TRUE(reader->jump_up);
}

TEST_F(TouchTest, JumpButtonLetsGoWhenHidden) {
  Down({700, 500});
  ASSERT_TRUE(reader->jump);
  // No Up here: the release has to come from the hiding alone.
  jump->sceneObject()->SetActiveOwn(false);
  Frame();
  EXPECT_FALSE(reader->jump);
}

TEST_F(TouchTest, PauseButtonPressesKeyPAndCallsItsBinding) {
  Down({760, 40});
  EXPECT_TRUE(reader->pause_key);
  EXPECT_TRUE(reader->pause_down);
  // A touch button calls its binding when the finger goes down; Up has not happened yet.
  EXPECT_EQ(pauser->pauses, 1);
  // A frame with the finger resting: the key stays held, but its went-down edge lasts a single
  // frame.
  Frame();
  EXPECT_FALSE(reader->pause_down);
  Up({760, 40});
  EXPECT_FALSE(reader->pause_key);
  Tap({760, 40});
  EXPECT_EQ(pauser->pauses, 2);
}

TEST_F(TouchTest, NotInteractableTouchButtonDoesNothing) {
  jump->interactable = false;
  Down({700, 500});
  EXPECT_FALSE(reader->jump);
  EXPECT_FALSE(reader->fire2) << "and the look area behind it does not get the finger";
}

// ---------------------------------------------------------------------------

TEST_F(TouchTest, DragAreaHoldsFire2AndGivesScaledDeltas) {
  Down({600, 300});
  EXPECT_TRUE(reader->fire2);
  // Deltas are measured from where the finger landed, so landing itself does not turn the camera.
  EXPECT_EQ(reader->mouse_x, 0);
  MoveTo({620, 290});
  EXPECT_FLOAT_EQ(reader->mouse_x, 10);  // 20 px * 0.5
  EXPECT_FLOAT_EQ(reader->mouse_y, 5);   // 10 px up * 0.5
  MoveTo({620, 290});
  EXPECT_EQ(reader->mouse_x, 0) << "no movement, no delta";
  EXPECT_EQ(reader->mouse_y, 0);
  MoveTo({100, 500});  // over the stick: the look area keeps the finger
  // From x 620 to 100 is -520 pixels, times 0.5.
  EXPECT_FLOAT_EQ(reader->mouse_x, -260);
  EXPECT_EQ(reader->h, 0);
  Up({100, 500});
  EXPECT_FALSE(reader->fire2);
}

// The look area lies under the whole play screen: a button there takes the
// finger first wherever it is drawn (a canvas behind the look area's, or the
// immediate-mode HUD), and the camera does not turn.
class ImmediatePauseButton : public eng::Component {
 public:
  // Lies in the look area, clear of the jump and pause buttons; its centre is (720, 240).
  eng::Rect place{680, 200, 80, 80};
  int presses = 0;
  void OnGuiPass() override {
    if (eng::Gui::Button(place, "II")) ++presses;
  }
};
const bool kImmediateRegistered = eng::RegisterComponent<ImmediatePauseButton>("TouchTestImmediatePause", [](auto&) {});

TEST_F(TouchTest, ButtonsOverTheLookAreaTakeTheFingerFirst) {
  // A canvas drawn behind the controls' canvas, with a button over the look area.
  eng::SceneObject* play = world.CreateObject("PlayScreen");
  // Below the controls' canvas, so the look area is drawn in front of this button and would win by
  // draw order alone.
  static_cast<eng::UiRoot*>(play->AttachByName("UiRoot"))->drawOrder = -1;
  eng::SceneObject* button = world.CreateObject("Pause", play);
  auto* rt = button->Attach<eng::UiBox>();
  rt->anchorLow = rt->anchorHigh = {0, 0};
  rt->offset = {500, 600 - 100};
  rt->extraSize = {80, 80};
  button->AttachByName("Image");
  eng::Component* press = button->AttachByName("Button");
  guitest::SetField(
      *press, "onPress",
      eng::Json::array({{{"object", "Game"}, {"component", "TouchTestPauser"}, {"operation", "TogglePause"}}}), ctx);
  auto* immediate = world.CreateObject("HUD")->Attach<ImmediatePauseButton>();
  Frame();

  Down({500, 100});
  EXPECT_FALSE(reader->fire2) << "the canvas button behind is under the finger, not the look area";
  Up({500, 100});
  EXPECT_EQ(pauser->pauses, 1) << "the canvas button behind the look area was clicked";

  Down({720, 240});
  EXPECT_FALSE(reader->fire2) << "the HUD's button is under the finger, not the look area";
  MoveTo({730, 240});
  EXPECT_EQ(reader->mouse_x, 0) << "the camera does not turn";
  Up({730, 240});
  EXPECT_EQ(immediate->presses, 1);

  // Shows that the look area still works with the two buttons present, and the counts below that
  // neither was pressed again.
  Down({600, 400});  // nothing else there: the look area has it
  EXPECT_TRUE(reader->fire2);
  Up({600, 400});
  EXPECT_EQ(pauser->pauses, 1);
  EXPECT_EQ(immediate->presses, 1);
}

TEST_F(TouchTest, ControlsComeFromSceneFields) {
  eng::SceneObject* o = Box("Fire", {600, 100}, {60, 60});
  eng::Component* b = o->AttachByName("TouchButton");
  guitest::SetField(*b, "button", "Fire1", ctx);
  eng::Component* s = Box("Stick2", {300, 100}, {60, 60})->AttachByName("TouchStick");
  // The stick feeds whichever axis the field names. It stands at x 300, outside the look area,
  // which therefore adds nothing to "Mouse X".
  guitest::SetField(*s, "horizontalAxis", "Mouse X", ctx);
  guitest::SetField(*s, "radius", 20, ctx);
  Frame();
  Down({600, 100});
  EXPECT_TRUE(world.input.ButtonHeld("Fire1"));
  Up({600, 100});
  Down({300, 100});
  MoveTo({310, 100});
  // 10 pixels over the radius of 20 set above.
  EXPECT_FLOAT_EQ(world.input.Axis("Mouse X"), 0.5f);
  EXPECT_EQ(world.input.Axis("Horizontal"), 0);
}

}  // namespace
