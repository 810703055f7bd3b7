// The immediate-mode GUI in headless frames: which button takes a press
// when buttons overlap at different depths, what makes a press, slider values
// from the pointer, the passes run per frame, draw order and skins.
#include <imgui.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/render.h"
#include "gui/gui_internal.h"
#include "gui_fixture.h"

using eng::Gui;
using eng::GuiEvent;
using eng::Rect;
using eng::Vec2;

namespace {

using GuiTest = guitest::GuiTest;

struct ButtonSpec {
  std::string name;
  Rect rect;
  int depth;
};

// Draws the buttons it is given, each at its own depth, and counts presses.
class ButtonPanel : public eng::Component {
 public:
  // Called in list order on each pass, so the order of this list is the call order the depth tests
  // vary.
  std::vector<ButtonSpec> buttons;
  // Reading a name that was never pressed through operator[] gives 0, so the tests can compare
  // counts without checking for the key.
  std::map<std::string, int> presses;
  // The event in progress at each press, which shows in what kind of pass Button returns true.
  std::vector<GuiEvent> press_passes;
  void OnGuiPass() override {
    for (auto& b : buttons) {
      // Must be set before the Button call, which takes the depth in force at that moment.
      Gui::order = b.depth;
      if (Gui::Button(b.rect, b.name)) {
        ++presses[b.name];
        press_passes.push_back(Gui::currentEvent());
      }
    }
  }
};

// Two overlapping buttons: A = (100,100)-(300,200), B = (200,150)-(400,250);
// they overlap in (200,150)-(300,200).
const Rect kRectA{100, 100, 200, 100};
// Covers x 200 to 400 and y 150 to 250. The point (250, 175) is in both rectangles, (350, 230) is
// in B alone and (120, 120) is in A alone; the cases below reuse these three points.
const Rect kRectB{200, 150, 200, 100};

class GuiPanelTest : public guitest::GuiTest {
 protected:
  // The buttons are filled in before the first frame, so no pass sees an empty or half-filled
  // panel. The pointer returned stays usable through the test because the world keeps the object.
  ButtonPanel* MakePanel(std::vector<ButtonSpec> buttons) {
    auto* p = world.CreateObject("Panel")->Attach<ButtonPanel>();
    p->buttons = std::move(buttons);
    Frame();  // started, so it draws from now on
    return p;
  }
};

// ---------------------------------------------------------------------------
// Depth: the front button takes the press, the one behind does not.

struct DepthCase {
  // Becomes the last part of the test's name, so it has to be unique within the list and made of
  // letters, digits or underscores.
  const char* name;
  // The smaller number is in front, and negative depths are allowed: with A at 2 and B at -1, B
  // takes the press.
  int depth_a, depth_b;
  // Sets the order of the two Button calls. It decides the press when the depths are equal;
  // otherwise it must make no difference.
  bool a_called_first;
  Vec2 pointer;
  int presses_a, presses_b;
};

class GuiDepthTest : public GuiPanelTest, public ::testing::WithParamInterface<DepthCase> {};

// Builds the panel with the two buttons in the wanted call order, then taps once with down and up
// at the same point. Both counts are checked, so a press that reached both buttons would fail as
// surely as one that reached neither.
TEST_P(GuiDepthTest, OnlyTheFrontButtonUnderThePointerIsPressed) {
  const DepthCase& c = GetParam();
  ButtonSpec a{"A", kRectA, c.depth_a}, b{"B", kRectB, c.depth_b};
  ButtonPanel* panel = MakePanel(c.a_called_first ? std::vector{a, b} : std::vector{b, a});
  Tap(c.pointer);
  EXPECT_EQ(panel->presses["A"], c.presses_a);
  EXPECT_EQ(panel->presses["B"], c.presses_b);
}

// For example, BehindWhereFrontIsNot taps (350, 230) with A in front: A ends at x 300, so the
// point is in B alone and B is pressed although its depth is larger. The front button blocks the
// one behind just where its own rectangle reaches.
INSTANTIATE_TEST_SUITE_P(Cases, GuiDepthTest,
                         ::testing::Values(DepthCase{"AInFrontOverlap", 0, 1, true, {250, 175}, 1, 0},
                                           DepthCase{"BInFrontOverlap", 2, -1, true, {250, 175}, 0, 1},
                                           // The front one is called last: depth decides, not call order.
                                           DepthCase{"AInFrontCalledLast", 0, 1, false, {250, 175}, 1, 0},
                                           DepthCase{"BInFrontCalledFirst", 1, 0, false, {250, 175}, 0, 1},
                                           // Where the front button does not reach, the one behind takes it.
                                           DepthCase{"BehindWhereFrontIsNot", 0, 1, true, {350, 230}, 0, 1},
                                           DepthCase{"FrontWhereBehindIsNot", 1, 0, true, {120, 120}, 1, 0},
                                           // Same depth: the first one called takes it.
                                           DepthCase{"SameDepthFirstCalled", 0, 0, true, {250, 175}, 1, 0},
                                           DepthCase{"SameDepthFirstCalledIsB", 0, 0, false, {250, 175}, 0, 1},
                                           DepthCase{"OutsideBoth", 0, 1, true, {600, 500}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A press is the pointer going up inside after going down inside.

enum class Act { Down, Move, Up, TapInOneFrame };
// One step is one frame. Down and Up move the pointer and change the button in that same frame,
// while TapInOneFrame does both changes before a single frame runs.
struct Step {
  Act act;
  Vec2 at;
};
struct PressCase {
  const char* name;
  std::vector<Step> steps;
  int presses_a, presses_b;  // A in front of B
};

class GuiPressTest : public GuiPanelTest, public ::testing::WithParamInterface<PressCase> {};

// Replays the steps on a fixed pair of overlapping buttons, A at depth 0 and B at depth 1, and
// compares the totals at the end. A press counted too early, for example at the down, shows up in
// the cases that never release inside.
TEST_P(GuiPressTest, PressNeedsDownAndUpInsideTheSameButton) {
  const PressCase& c = GetParam();
  ButtonPanel* panel = MakePanel({{"A", kRectA, 0}, {"B", kRectB, 1}});
  for (const Step& s : c.steps) {
    switch (s.act) {
      case Act::Down:
        Down(s.at);
        break;
      case Act::Move:
        MoveTo(s.at);
        break;
      case Act::Up:
        Up(s.at);
        break;
      case Act::TapInOneFrame:
        // Sets the input directly because the Down and Up helpers would each run a frame. Here the
        // button goes down and up between two frames, so its state looks unchanged when the frame
        // starts, and the tap must still count.
        world.input.SetPointer(s.at);
        world.input.SetPointerButton(0, true);
        world.input.SetPointerButton(0, false);
        Frame();
        break;
    }
  }
  EXPECT_EQ(panel->presses["A"], c.presses_a);
  EXPECT_EQ(panel->presses["B"], c.presses_b);
  // Checks each recorded press, so a press reported during layout or repaint fails even when the
  // totals are right.
  for (GuiEvent e : panel->press_passes) EXPECT_EQ(e, GuiEvent::PointerUp) << "a press shows in the pointer-up pass";
}

// The button that takes the down keeps it until the release, wherever the pointer goes meanwhile.
// LeavesAndComesBack and DownOutsideUpInside end with the same move and release at (120, 120), but
// the first gives one press and the second none, because the down landed in a different place.
// TwoTaps shows that nothing of the first press is left to disturb the next.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuiPressTest,
    ::testing::Values(
        PressCase{"DownAndUpInside", {{Act::Down, {120, 120}}, {Act::Up, {130, 130}}}, 1, 0},
        PressCase{"UpOutside", {{Act::Down, {120, 120}}, {Act::Up, {700, 500}}}, 0, 0},
        PressCase{
            "DownOutsideUpInside", {{Act::Down, {700, 500}}, {Act::Move, {120, 120}}, {Act::Up, {120, 120}}}, 0, 0},
        PressCase{"LeavesAndComesBack",
                  {{Act::Down, {120, 120}}, {Act::Move, {700, 500}}, {Act::Move, {120, 120}}, {Act::Up, {120, 120}}},
                  1,
                  0},
        PressCase{"TapWithinOneFrame", {{Act::TapInOneFrame, {120, 120}}}, 1, 0},
        PressCase{"HeldNotReleased", {{Act::Down, {120, 120}}, {Act::Move, {125, 125}}}, 0, 0},
        // The front button took the down; going up over the one behind presses neither.
        PressCase{
            "DownOnFrontUpOnBehind", {{Act::Down, {250, 175}}, {Act::Move, {350, 230}}, {Act::Up, {350, 230}}}, 0, 0},
        // B took the down where A does not cover it; B keeps it over the overlap.
        PressCase{
            "DownOnBehindUpInOverlap", {{Act::Down, {350, 230}}, {Act::Move, {250, 175}}, {Act::Up, {250, 175}}}, 0, 1},
        PressCase{"TwoTaps",
                  {{Act::Down, {120, 120}}, {Act::Up, {120, 120}}, {Act::Down, {350, 230}}, {Act::Up, {350, 230}}},
                  1,
                  1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Sliders: the value follows the pointer's x, clamped at both ends.

class SliderPanel : public eng::Component {
 public:
  Rect rect{100, 50, 200, 20};
  // The starting value 3 is a result that no moving case expects, so a slider that should have
  // stayed untouched can't pass by chance.
  float left = 0, right = 10, value = 3;
  eng::Style track, thumb;
  // With a track from x 100 to 300 and a thumb 20 wide, the centre has 180 pixels of travel, so
  // the value is left + (x - 110) / 180 * (right - left).
  SliderPanel() { thumb.fixedWidth = 20; }  // the thumb's centre runs from x 110 to 290
  // SlideBar keeps no value for the caller: it returns the new one, which has to be stored and
  // passed back in on the next pass for a drag to last.
  void OnGuiPass() override { value = Gui::SlideBar(rect, value, left, right, track, thumb); }
};

struct SliderCase {
  const char* name;
  // The values at the two ends of the track. The left one may be the larger, and the value then
  // falls as the pointer moves right.
  float left, right;
  float down_x;
  float drag_x;  // NaN: no drag
  float expect;
};

class GuiSliderTest : public guitest::GuiTest, public ::testing::WithParamInterface<SliderCase> {};

// Follows one slider through down, an optional drag, release and a move with the pointer up. The
// value is checked after the drag and again after each later step, so neither the release nor a
// plain hover may change it.
TEST_P(GuiSliderTest, ValueFollowsThePointer) {
  const SliderCase& c = GetParam();
  auto* s = world.CreateObject("Slider")->Attach<SliderPanel>();
  s->left = c.left;
  s->right = c.right;
  Frame();
  // The height 60 is the middle of the track, which spans y 50 to 70, so down_x alone decides
  // whether the press hits the slider.
  Down({c.down_x, 60});
  if (!std::isnan(c.drag_x)) MoveTo({c.drag_x, 200});  // dragging away from the track still moves it
  EXPECT_NEAR(s->value, c.expect, 1e-4f);
  // Releases at the x of the last move, since a release elsewhere could not show that the value
  // was simply kept.
  Up({std::isnan(c.drag_x) ? c.down_x : c.drag_x, 60});
  EXPECT_NEAR(s->value, c.expect, 1e-4f) << "letting go keeps the value";
  // If the slider still followed the pointer, x 150 would give about 2.22 on a 0 to 10 range, a
  // value none of the cases expects.
  MoveTo({150, 60});  // pointer up: moving over it changes nothing
  EXPECT_NEAR(s->value, c.expect, 1e-4f);
}

// NaN marks "no drag" because ordinary numbers, negative ones included, are valid drag positions.
// It compares unequal even to itself, so it must be tested with std::isnan and not with ==.
const float kNoDrag = std::nanf("");

// At x 155 the pointer is 45 of 180 pixels along, a quarter: 2.5 on 0 to 10, and 10 - 2.5 = 7.5 on
// the reversed range. At x 245 it is three quarters along, so -1 to 1 gives 0.5. In QuarterWay the
// thumb starts at value 3, centred on x 164, so the press lands on the thumb itself; the value
// still jumps to the pointer rather than keeping the distance to the thumb's centre.
INSTANTIATE_TEST_SUITE_P(Cases, GuiSliderTest,
                         ::testing::Values(SliderCase{"LeftEnd", 0, 10, 110, kNoDrag, 0},
                                           SliderCase{"Middle", 0, 10, 200, kNoDrag, 5},
                                           SliderCase{"RightEnd", 0, 10, 290, kNoDrag, 10},
                                           SliderCase{"QuarterWay", 0, 10, 155, kNoDrag, 2.5f},
                                           SliderCase{"LeftOfThumbTravelClamps", 0, 10, 102, kNoDrag, 0},
                                           SliderCase{"RightOfThumbTravelClamps", 0, 10, 298, kNoDrag, 10},
                                           SliderCase{"DragFarRightClamps", 0, 10, 200, 700, 10},
                                           SliderCase{"DragFarLeftClamps", 0, 10, 200, -50, 0},
                                           SliderCase{"DragBackInside", 0, 10, 290, 155, 2.5f},
                                           SliderCase{"ReversedRange", 10, 0, 155, kNoDrag, 7.5f},
                                           SliderCase{"NegativeRange", -1, 1, 245, kNoDrag, 0.5f},
                                           SliderCase{"DownOffTheSliderLeavesValue", 0, 10, 500, kNoDrag, 3},
                                           SliderCase{"DownOffThenDragOnLeavesValue", 0, 10, 500, 200, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A button in front of a slider keeps the press from reaching the slider.
class CoveredSlider : public SliderPanel {
 public:
  int presses = 0;
  // The slider is called first but lies at depth 1, behind the button at depth 0. Call order alone
  // would hand it the press, so depth has to decide between the two kinds of control. The button
  // covers x 180 to 220 in the middle of the track.
  void OnGuiPass() override {
    Gui::order = 1;
    SliderPanel::OnGuiPass();
    Gui::order = 0;
    if (Gui::Button({180, 40, 40, 40}, "x")) ++presses;
  }
};

TEST_F(GuiTest, ButtonInFrontOfSliderTakesThePress) {
  auto* s = world.CreateObject("Covered")->Attach<CoveredSlider>();
  Frame();
  // The point lies in both controls. Had the slider taken the press, its value would be 5, the
  // middle of the range, and not the initial 3.
  Tap({200, 60});
  EXPECT_EQ(s->presses, 1);
  EXPECT_FLOAT_EQ(s->value, 3);
  // At x 290 the thumb is at the end of its travel, which gives 10. The slider still works where
  // the button does not cover it.
  Tap({290, 60});  // beside the button: the slider's
  EXPECT_EQ(s->presses, 1);
  EXPECT_FLOAT_EQ(s->value, 10);
}

// ---------------------------------------------------------------------------
// Passes per frame.

class PassProbe : public eng::Component {
 public:
  // One entry for each call of OnGuiPass, in order, to be compared with the service's own account
  // of the frame.
  std::vector<GuiEvent> seen;
  void OnGuiPass() override { seen.push_back(Gui::currentEvent()); }
};

struct PassCase {
  const char* name;
  // The state of the button in the settled frames before the measured one, which turns the same
  // pointer move into either no event or a drag.
  bool held_before;
  // A plain function pointer, so the lambdas in the list below can't capture anything.
  void (*act)(eng::Input&);
  std::vector<GuiEvent> passes;
};

class GuiPassTest : public guitest::GuiTest, public ::testing::WithParamInterface<PassCase> {};

// Lets the input settle, then changes it once and runs a single frame. The passes are checked from
// two sides: the service's list and counters, and what the component really saw. They must agree
// in order as well as in number.
TEST_P(GuiPassTest, LayoutAndRepaintPlusOnePassPerPointerEvent) {
  const PassCase& c = GetParam();
  auto* probe = world.CreateObject("Probe")->Attach<PassProbe>();
  world.input.SetPointer({10, 10});
  // Setting the held state here causes a pointer-down pass of its own when it is true, which is
  // why the probe is cleared after the settling frames.
  world.input.SetPointerButton(0, c.held_before);
  Frame();
  Frame();  // the pointer settles
  probe->seen.clear();
  // The total grows over all frames, so the test works with the difference from this point on.
  uint64_t total_before = gui.totalPasses();

  c.act(world.input);
  Frame();
  EXPECT_EQ(gui.passesOfFrame(), c.passes);
  EXPECT_EQ(gui.passesThisFrame(), static_cast<int>(c.passes.size()));
  EXPECT_EQ(gui.totalPasses(), total_before + c.passes.size());
  EXPECT_EQ(probe->seen, c.passes) << "every pass runs OnGuiPass once";
}

using E = GuiEvent;
// Layout comes first and Repaint last, with the pointer events between them in the order they
// happened. A move makes a pass just while the button is held, as IdleMoving and HeldMoving show.
// Two changes within one frame get a pass each, so a quick tap is not lost, and lifting then
// touching again gives up before down.
INSTANTIATE_TEST_SUITE_P(Cases, GuiPassTest,
                         ::testing::Values(PassCase{"Idle", false, [](eng::Input&) {}, {E::Layout, E::Repaint}},
                                           PassCase{"IdleMoving",
                                                    false,
                                                    [](eng::Input& in) {
                                                      in.SetPointer({50, 50});
                                                    },
                                                    {E::Layout, E::Repaint}},
                                           PassCase{"Down",
                                                    false,
                                                    [](eng::Input& in) { in.SetPointerButton(0, true); },
                                                    {E::Layout, E::PointerDown, E::Repaint}},
                                           PassCase{"HeldStill", true, [](eng::Input&) {}, {E::Layout, E::Repaint}},
                                           PassCase{"HeldMoving",
                                                    true,
                                                    [](eng::Input& in) {
                                                      in.SetPointer({50, 50});
                                                    },
                                                    {E::Layout, E::PointerDrag, E::Repaint}},
                                           PassCase{"Up",
                                                    true,
                                                    [](eng::Input& in) { in.SetPointerButton(0, false); },
                                                    {E::Layout, E::PointerUp, E::Repaint}},
                                           PassCase{"TapWithinFrame",
                                                    false,
                                                    [](eng::Input& in) {
                                                      in.SetPointerButton(0, true);
                                                      in.SetPointerButton(0, false);
                                                    },
                                                    {E::Layout, E::PointerDown, E::PointerUp, E::Repaint}},
                                           PassCase{"LiftAndTouchAgainWithinFrame",
                                                    true,
                                                    [](eng::Input& in) {
                                                      in.SetPointerButton(0, false);
                                                      in.SetPointerButton(0, true);
                                                    },
                                                    {E::Layout, E::PointerUp, E::PointerDown, E::Repaint}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiTest, TotalPassesAddUpOverFrames) {
  world.CreateObject("Probe")->Attach<PassProbe>();
  uint64_t start = gui.totalPasses();
  Frame();           // 2
  Down({10, 10});    // 3
  // The button is still held from the Down above, so this move adds a drag pass. The four frames
  // make 2 + 3 + 3 + 3 = 11 passes.
  MoveTo({20, 20});  // 3
  Up({20, 20});      // 3
  EXPECT_EQ(gui.totalPasses() - start, 11u);
  EXPECT_EQ(Gui::currentEvent(), GuiEvent::None) << "outside a frame there is no pass";
}

// ---------------------------------------------------------------------------
// Drawing: smaller depth in front, state looks, headless ImGui.

eng::Style Filled(eng::Color normal, eng::Color hover = eng::Color::Clear(), eng::Color active = eng::Color::Clear()) {
  // Hover and active are clear unless given, so a box drawn with one colour needs just the first
  // argument.
  eng::Style s;
  s.normal.backgroundColor = normal;
  s.hover.backgroundColor = hover;
  s.active.backgroundColor = active;
  return s;
}

class DepthBoxes : public eng::Component {
 public:
  // The depths 0, 5 and 2 are chosen so that the right draw order, red, black, green, is neither
  // the call order nor its reverse. The boxes overlap, which is where the order would be visible.
  void OnGuiPass() override {
    Gui::order = 0;
    Gui::Box({0, 0, 100, 100}, "", Filled(eng::Color::Green()));
    Gui::order = 5;
    Gui::Box({50, 50, 100, 100}, "", Filled(eng::Color::Red()));
    Gui::order = 2;
    Gui::Box({80, 80, 100, 100}, "", Filled(eng::Color::Black()));
  }
};

TEST_F(GuiTest, SmallerDepthIsDrawnLaterThatIsInFront) {
  world.CreateObject("Boxes")->Attach<DepthBoxes>();
  Frame();
  Frame();
  std::vector<eng::Color> order;
  // The boxes have empty texts and so add one fill each. The colours alone then identify the three
  // operations.
  for (auto& op : gui.drawList()) order.push_back(op.color);
  EXPECT_EQ(order, (std::vector<eng::Color>{eng::Color::Red(), eng::Color::Black(), eng::Color::Green()}));
}

class LookButton : public eng::Component {
 public:
  void OnGuiPass() override {
    Gui::color = {1, 1, 1, 0.5f};
    // The three greys differ in all channels, so the red channel is enough to tell which state was
    // drawn. The empty text leaves the fill as the button's single draw operation.
    Gui::Button({100, 100, 100, 50}, "", Filled({0.1f, 0.1f, 0.1f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.3f, 0.3f, 0.3f, 1}));
  }
};

// Walks one button through its states with one frame per step and reads the look from that frame's
// draw list. The button covers (100, 100) to (200, 150), so (120, 120) is inside and (10, 10)
// outside.
TEST_F(GuiTest, ButtonLooksNormalHoveredAndHeld) {
  world.CreateObject("Look")->Attach<LookButton>();
  // Also checks at each step that there is a single operation and that the tint's alpha of 0.5
  // reached it. The call to at() throws on an empty list instead of reading past its end.
  auto fill = [&]() -> float {
    EXPECT_EQ(gui.drawList().size(), 1u);
    EXPECT_FLOAT_EQ(gui.drawList().at(0).color.a, 0.5f) << "Gui::color tints";
    return gui.drawList().at(0).color.r;
  };
  MoveTo({10, 10});
  EXPECT_FLOAT_EQ(fill(), 0.1f);
  MoveTo({120, 120});
  EXPECT_FLOAT_EQ(fill(), 0.2f);
  Down({120, 120});
  EXPECT_FLOAT_EQ(fill(), 0.3f);
  MoveTo({10, 10});  // held but dragged off: hovered look
  EXPECT_FLOAT_EQ(fill(), 0.2f);
  Up({10, 10});
  EXPECT_FLOAT_EQ(fill(), 0.1f);
}

TEST_F(GuiTest, HeadlessImGuiHasScreenSizeAndFont) {
  // Differs from the 800 by 600 set by the fixture, so the check shows that a frame passes the
  // current screen size on to ImGui.
  world.device().SetScreenSize(1024, 768);
  Frame();
  // ImGui's functions work on one current context. The test switches to the service's context,
  // copies out what it needs and puts the earlier one back before going on.
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(eng::GuiBackend::ContextOf(gui));
  ImVec2 size = ImGui::GetIO().DisplaySize;
  bool built = ImGui::GetIO().Fonts->IsBuilt();
  ImGui::SetCurrentContext(prev);
  EXPECT_EQ(size.x, 1024);
  EXPECT_EQ(size.y, 768);
  EXPECT_TRUE(built);
  Vec2 one = gui.TextSize("Rats caught: 3", 16), two = gui.TextSize("Rats caught: 3", 32);
  EXPECT_GT(one.x, 0);
  EXPECT_NEAR(two.x, 2 * one.x, 1.0f) << "text scales with the font size";
}

// Without a renderer the service must still lay out, record and react to presses, while skipping
// the ImGui geometry. The box and the button each give a fill and a text, so the draw list has
// four operations, but the record has two items, one per call.
TEST_F(GuiTest, HeadlessFramesKeepTheLayoutAndRecordButBuildNoVertexLists) {
  struct Panel : eng::Component {
    int presses = 0;
    void OnGuiPass() override {
      Gui::Box({0, 0, 200, 100}, "Paused");
      if (Gui::Button({10, 40, 180, 40}, "Resume")) ++presses;
    }
  };
  auto* panel = world.CreateObject("Pause")->Attach<Panel>();
  Frame();
  Frame();
  EXPECT_EQ(gui.drawList().size(), 4u) << "two backgrounds and two texts";
  EXPECT_EQ(gui.frameShown().items.size(), 2u);
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(eng::GuiBackend::ContextOf(gui));
  EXPECT_EQ(ImGui::GetDrawData(), nullptr) << "no renderer, so no ImGui frame was built";
  ImGui::SetCurrentContext(prev);
  // The point is the centre of the button, which covers x 10 to 190 and y 40 to 80. The box behind
  // it has the same depth and must not swallow the press.
  Tap({100, 60});
  EXPECT_EQ(panel->presses, 1) << "laid out and pressed as in a window";
}

class TexturePanel : public eng::Component {
 public:
  // The same texture is used for a plain image and for an image button. Its 40 by 20 size differs
  // from both target rectangles, so stretching and natural size can be told apart.
  std::shared_ptr<eng::Texture> tex = std::make_shared<eng::Texture>(40, 20);
  int presses = 0;
  void OnGuiPass() override {
    Gui::DrawTexture({500, 500, 64, 32}, tex);
    if (Gui::Button({0, 0, 100, 100}, tex)) ++presses;
  }
};

TEST_F(GuiTest, TexturesDrawThroughImGuiWithTheTextureAsId) {
  // Has to be switched on before the frames run, as a headless frame otherwise leaves no ImGui
  // draw data to look at.
  gui.BuildVertexListsAlways(true);  // what a window's renderer would draw
  auto* panel = world.CreateObject("Tex")->Attach<TexturePanel>();
  Frame();
  Frame();
  const auto& ops = gui.drawList();
  ASSERT_EQ(ops.size(), 3u);  // the texture; the button's fill and its image
  EXPECT_EQ(ops[0].rect, (Rect{500, 500, 64, 32}));
  // With that padding the 100 by 100 button leaves x 6 to 94 and y 3 to 97, centred on (50, 50).
  // The 40 by 20 image therefore starts at (50 - 20, 50 - 10) = (30, 40).
  EXPECT_EQ(ops[2].kind, eng::GuiDrawOp::Kind::Image);
  // Default button padding is 6 left/right, 3 top/bottom: the image sits centred, unscaled.
  EXPECT_EQ(ops[2].rect, (Rect{30, 40, 40, 20}));

  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(eng::GuiBackend::ContextOf(gui));
  ImDrawData* dd = ImGui::GetDrawData();
  ASSERT_NE(dd, nullptr);
  ASSERT_TRUE(dd->Valid);
  // Counts the draw commands whose texture id is the address of the eng::Texture. The check asks
  // for at least one, not an exact number, because ImGui may join neighbouring draws that share a
  // texture into one command.
  int with_texture = 0;
  for (int i = 0; i < dd->CmdListsCount; ++i)
    for (auto& cmd : dd->CmdLists[i]->CmdBuffer) with_texture += cmd.GetTexID() == panel->tex.get();
  EXPECT_GT(dd->TotalVtxCount, 0);
  ImGui::SetCurrentContext(prev);
  EXPECT_GE(with_texture, 1) << "image commands name the texture for the renderer";

  Tap({50, 50});
  EXPECT_EQ(panel->presses, 1) << "an image button presses like a text one";
}

// ---------------------------------------------------------------------------
// Fonts: a bad font file is refused with the reason, and text still measures.

struct BadFont {
  const char* name;
  // Held as a std::string because the contents include zero bytes, which would end a C string
  // early.
  std::string bytes;  // written to the file; "missing": no file
};

// Writes the high byte first, the order TrueType files use: 20 becomes the bytes 00 14.
std::string Be16(int v) { return {static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)}; }
// Built from two halves, high half first: 100000 is 0x000186A0 and comes out as 00 01 86 A0.
std::string Be32(uint32_t v) { return Be16(static_cast<int>(v >> 16)) + Be16(static_cast<int>(v & 0xffff)); }
// A TrueType header with `tables` directory entries of the given names, each
// claiming `length` bytes at offset 12.
std::string FontHeader(std::vector<std::string> names, uint32_t length) {
  // The length 4 is given explicitly because the literal starts with a zero byte and would
  // otherwise make an empty string. The tag and the four 16-bit values fill 12 bytes. Each
  // directory entry adds 16, so names must have exactly four characters.
  std::string out = std::string("\0\1\0\0", 4) + Be16(static_cast<int>(names.size())) + Be16(0) + Be16(0) + Be16(0);
  for (auto& n : names) out += n + Be32(0) + Be32(12) + Be32(length);
  return out;
}

class BadFontTest : public GuiTest, public ::testing::WithParamInterface<BadFont> {};

// Measures a word before and after the refused load: the same size means that the font in use was
// not replaced. The closing frame shows that the service can go on drawing after the failure.
TEST_P(BadFontTest, RefusedWithTheFileNamedAndTheBuiltInFontKept) {
  const BadFont& c = GetParam();
  std::string path =
      (std::filesystem::temp_directory_path() / ("catgame-font-" + std::to_string(::getpid()) + "-" + c.name + ".ttf"))
          .string();
  // The Missing case skips this, while the Empty case does create a file of zero bytes, so the two
  // take different paths.
  if (c.bytes != "missing") std::ofstream(path, std::ios::binary) << c.bytes;
  // UseFont returns an empty string on success. Setting the font first gives every case the same
  // starting point.
  ASSERT_EQ(gui.UseFont(""), "");  // the built-in font, whatever font the content ships
  Vec2 before = gui.TextSize("Whiskers", 16);
  std::string err = gui.UseFont(path);
  // Removed before the checks, so a failing check leaves no file behind. For the Missing case
  // there is nothing to remove, which is not an error for std::filesystem::remove.
  std::filesystem::remove(path);
  EXPECT_NE(err.find(path), std::string::npos) << err;
  EXPECT_EQ(gui.TextSize("Whiskers", 16), before);
  Frame();  // and frames still run
}

// The files go wrong at successively later points. DirectoryPastTheEnd promises 20 entries, 320
// bytes, in a file of 8. TablePastTheEnd has a full directory, but its tables claim 100000 bytes
// in a file of 76. In TablesMissing the ranges fit, since 12 + 4 lies inside its 44 bytes, but the
// directory lacks tables a font needs.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFontTest,
    ::testing::Values(BadFont{"Missing", "missing"}, BadFont{"Empty", ""}, BadFont{"NotAFont", "hello, I am a cat"},
                      BadFont{"TagOnly", std::string("\0\1\0\0", 4)},
                      BadFont{"DirectoryPastTheEnd", std::string("\0\1\0\0", 4) + Be16(20) + Be16(0)},
                      BadFont{"TablePastTheEnd", FontHeader({"cmap", "head", "hhea", "hmtx"}, 100000)},
                      BadFont{"TablesMissing", FontHeader({"cmap", "head"}, 4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiTest, UseFontTakesARealFont) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Skipped where the system does not have this font, so the test depends on no file of its own.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no system font to try";
  Vec2 before = gui.TextSize("Whiskers", 16);
  EXPECT_EQ(gui.UseFont(path), "");
  Vec2 after = gui.TextSize("Whiskers", 16);
  // Compares widths rather than whole sizes: two fonts can share a line height, but a different
  // font is expected to set this word to a different width.
  EXPECT_NE(after.x, before.x) << "measured in the new font";
  EXPECT_NEAR(gui.TextSize("Whiskers", 32).x, 2 * after.x, 1.0f);
  Frame();
}

class FontChanger : public eng::Component {
 public:
  std::string err;
  // Asks for the built-in font, which is accepted between frames, so the error can come just from
  // asking while a pass is running. Each pass overwrites the text, and the test sees the one from
  // the last pass.
  void OnGuiPass() override { err = world().GetService<eng::GuiService>().UseFont(""); }
};

TEST_F(GuiTest, FontCannotChangeDuringAPass) {
  auto* c = world.CreateObject("Changer")->Attach<FontChanger>();
  Frame();
  EXPECT_NE(c->err.find("during a GUI pass"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Skins.

class SkinnedLabel : public eng::Component {
 public:
  eng::Skin skin;
  void OnGuiPass() override {
    // The shared pointer to the current skin is set in each pass, before the calls that should use
    // it. It points into this component, which must stay alive while the frame draws.
    Gui::skin = &skin;
    // Throws if the skin has fewer than two extra styles, so a test must load the skin before it
    // runs a frame.
    Gui::Label({10, 10, 300, 50}, "Paused", skin.extraStyles.at(1));
    Gui::Button({10, 100, 100, 40}, "Go");
  }
};

// Loads a skin from inline JSON and checks it twice: first the loaded fields and the defaults that
// fill the gaps, then what a frame draws with them.
TEST_F(GuiTest, InlineSkinGivesStylesByIndexAndNamedStyles) {
  auto* label = world.CreateObject("Menu")->Attach<SkinnedLabel>();
  std::string err = eng::FieldCodec<eng::Skin>::Load(label->skin, eng::Json::parse(R"({
      "name": "Menu", "fontSize": 20,
      "button": {"normal": {"backgroundColor": [0, 0, 1, 1], "textColor": [1, 1, 0]}, "alignment": "MidCenter"},
      "extraStyles": [{"name": "Small"},
                       {"name": "Title", "fontSize": 30, "alignment": "BottomRight",
                        "normal": {"textColor": [1, 0, 0, 1]}}]})"),
                                                     ctx);
  ASSERT_EQ(err, "");
  ASSERT_EQ(label->skin.extraStyles.size(), 2u);
  ASSERT_NE(label->skin.FindStyle("Title"), nullptr);
  EXPECT_EQ(label->skin.FindStyle("Title")->fontSize, 30);
  EXPECT_EQ(label->skin.FindStyle("Nope"), nullptr);
  // States not given look like normal.
  EXPECT_EQ(label->skin.button.hover.backgroundColor, eng::Color(0, 0, 1, 1));
  // Named styles not given keep the built-in look.
  EXPECT_EQ(label->skin.box.normal.backgroundColor, eng::Skin::Default().box.normal.backgroundColor);

  Frame();
  Frame();
  const auto& ops = gui.drawList();
  // The Title style gives no background, so the label adds a text and no fill. The button has a
  // background and adds both.
  ASSERT_EQ(ops.size(), 3u);  // title text, button fill, button text
  EXPECT_EQ(ops[0].kind, eng::GuiDrawOp::Kind::Text);
  EXPECT_EQ(ops[0].text, "Paused");
  EXPECT_EQ(ops[0].fontSize, 30);
  EXPECT_EQ(ops[0].color, eng::Color::Red());
  EXPECT_EQ(ops[0].alignment, eng::TextAlign::BottomRight);
  EXPECT_EQ(ops[1].kind, eng::GuiDrawOp::Kind::Fill);
  EXPECT_EQ(ops[1].color, eng::Color(0, 0, 1, 1));
  EXPECT_EQ(ops[2].text, "Go");
  EXPECT_EQ(ops[2].fontSize, 20) << "size 0 takes the skin's";
  // The colour was given as three numbers, and the missing alpha is taken as 1.
  EXPECT_EQ(ops[2].color, eng::Color(1, 1, 0, 1));
}

// A style's text role takes the type scale's size at the screen's density,
// over its own font size; the skin's role is the size of text whose style
// gives none; rounding is a fraction of the control's smaller side.
TEST_F(GuiTest, TextRolesAndRoundingComeFromTheSkin) {
  world.device().SetScreenSize(1600, 720);
  // At 270 dots per inch a millimetre is 270 / 25.4, about 10.63 pixels. Sizes in the type scale
  // are in millimetres, so the expected font sizes follow from this number.
  world.device().SetDotsPerInch(270);
  auto* label = world.CreateObject("Menu")->Attach<SkinnedLabel>();
  std::string err = eng::FieldCodec<eng::Skin>::Load(label->skin, eng::Json::parse(R"({
      "fontSize": 20, "textRole": "Caption",
      "button": {"rounding": 0.25, "normal": {"backgroundColor": [0, 0, 1, 1]}},
      "extraStyles": [{"name": "Small"}, {"name": "Title", "fontSize": 30, "textRole": "Title"}]})"),
                                                     ctx);
  ASSERT_EQ(err, "");
  Frame();
  const auto& ops = gui.drawList();
  ASSERT_EQ(ops.size(), 3u);  // title text, button fill, button text
  const float mm = 270 / 25.4f;
  EXPECT_NEAR(ops[0].fontSize, eng::TypeScale::Default().titleMillimetres * mm, 0.01f) << "the role, not 30";
  EXPECT_NEAR(ops[1].rounding, 0.25f * 40, 0.01f) << "a quarter of the 40-pixel side";
  // The button's style names neither a size nor a role, so the skin decides. Its Caption role wins
  // over its own fontSize of 20.
  EXPECT_NEAR(ops[2].fontSize, eng::TypeScale::Default().captionMillimetres * mm, 0.01f) << "the skin's role";
}

// A plain 24-bit BMP of the given size (what a content texture can be).
void WriteBmp(const std::filesystem::path& path, int w, int h) {
  // BMP rows are padded to a multiple of 4 bytes. A width of 2 needs 6 bytes and gets (6 + 3) / 4
  // * 4 = 8, so a 2 by 2 picture makes a file of 54 + 2 * 8 = 70 bytes.
  int row = (w * 3 + 3) / 4 * 4;
  int size = 54 + row * h;
  // Starts with zeros, so the header fields that may be zero need no line of their own.
  std::vector<unsigned char> b(static_cast<size_t>(size), 0);
  // Writes the low byte first, as BMP requires, the opposite of the font helpers above.
  auto put32 = [&](int at, int v) {
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(at + i)] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header.
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  // The plane count and the bits per pixel are 16-bit fields. Their values fit in the low byte,
  // and the high byte is already zero.
  b[26] = 1;
  b[28] = 24;
  put32(34, row * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b[static_cast<size_t>(54 + y * row + x * 3 + 2)] = 255;  // red
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), size);
}

// Saves a changed skin, loads it into a fresh one and saves that again. Comparing the two JSON
// values covers all that is written, and the single checks after it make sure that the changed
// fields were written at all.
TEST_F(GuiTest, SkinWrittenOutReadsBackTheSame) {
  eng::Skin skin = eng::Skin::Default();
  skin.name = "Hud";
  skin.fontSize = 22;
  skin.button.alignment = eng::TextAlign::BottomCenter;
  // These fractions are exact in binary, so the values can be compared with == after going through
  // JSON.
  skin.button.active.textColor = {0.5f, 0.25f, 1, 0.75f};
  skin.button.padding = {1, 2, 3, 4};
  skin.sliderThumb.fixedWidth = 18.5f;
  eng::Style title;
  title.name = "Title";
  title.fontSize = 40;
  title.wordWrap = true;
  title.hover.backgroundColor = eng::Color::Red();
  // The second style is left at its defaults and has no name. It must still be written, because
  // styles are also looked up by index.
  skin.extraStyles = {title, eng::Style{}};

  eng::Json saved = eng::FieldCodec<eng::Skin>::Save(skin);
  // The fixture's context has no content folder behind it, so this load works just because the
  // skin was saved in full and not as the bare name "Hud".
  eng::Skin back;
  ASSERT_EQ(eng::FieldCodec<eng::Skin>::Load(back, saved, ctx), "");
  EXPECT_EQ(eng::SaveSkinJson(back), saved);
  EXPECT_EQ(back.button.active.textColor, skin.button.active.textColor);
  EXPECT_EQ(back.button.padding, skin.button.padding);
  ASSERT_EQ(back.extraStyles.size(), 2u);
  EXPECT_EQ(back.extraStyles[0].hover.backgroundColor, eng::Color::Red());
  EXPECT_TRUE(back.extraStyles[0].wordWrap);
}

// Gives each test a content folder of its own on disk, for skins that are loaded by name. It is
// made in the constructor and deleted in the destructor.
class SkinFileTest : public guitest::GuiTest {
 protected:
  SkinFileTest() {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    root_ = std::filesystem::temp_directory_path() / ("catgame-gui-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "skins");
    std::filesystem::create_directories(root_ / "textures");
  }
  ~SkinFileTest() override { std::filesystem::remove_all(root_); }
  // Writes below the root without making folders, so the path has to lie in one of those made by
  // the constructor or by the test.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  // Makes a load context rooted in the test's folder. Names must be resolved through this one,
  // since the fixture's own ctx points elsewhere.
  guitest::TestContext Context() { return guitest::TestContext(world, root_.string()); }
  std::filesystem::path root_;
};

// The bare name "Hud" is looked up as skins/Hud.json. A skin loaded that way is saved as its name
// again, so a scene keeps the reference instead of a copy of the contents.
TEST_F(SkinFileTest, SkinFieldReadsNamedFileAndWritesTheNameBack) {
  Write("skins/Hud.json", R"({"fontSize": 24, "label": {"normal": {"textColor": [0, 1, 0]}}})");
  auto c = Context();
  eng::Skin skin;
  ASSERT_EQ(eng::FieldCodec<eng::Skin>::Load(skin, "Hud", c), "");
  EXPECT_EQ(skin.fontSize, 24);
  EXPECT_EQ(skin.label.normal.textColor, eng::Color::Green());
  EXPECT_EQ(eng::FieldCodec<eng::Skin>::Save(skin), eng::Json("Hud"));
}

TEST_F(SkinFileTest, StyleBackgroundTextureComesFromContent) {
  WriteBmp(root_ / "textures" / "panel.bmp", 2, 2);
  Write("skins/Panel.json", R"({"box": {"normal": {"background": "panel.bmp"}}})");
  auto c = Context();
  eng::Skin skin;
  ASSERT_EQ(eng::FieldCodec<eng::Skin>::Load(skin, "Panel", c), "");
  ASSERT_NE(skin.box.normal.background, nullptr);
  EXPECT_EQ(skin.box.normal.background->width(), 2);
  // The same texture pointer: a state that is not given takes over the background of normal as
  // well as its colours.
  EXPECT_EQ(skin.box.hover.background, skin.box.normal.background);
}

struct BadSkin {
  const char* name;
  // Parsed as JSON by the test, so a skin name needs its own quotes inside the raw string, while
  // an object is an inline skin.
  const char* field;       // the field's JSON
  const char* file_text;   // written to skins/Bad.json when not null
  // Searched for as a part of the message, so a case may give just the beginning or the telling
  // piece of it.
  const char* error_part;  // the error names this
};

class BadSkinTest : public SkinFileTest, public ::testing::WithParamInterface<BadSkin> {};

TEST_P(BadSkinTest, ErrorNamesWhatAndWhereAndKeepsTheSkin) {
  const BadSkin& c = GetParam();
  if (c.file_text) Write("skins/Bad.json", c.file_text);
  // Made for all cases but used by NamesAFolder, which needs a folder whose name looks like a skin
  // file.
  std::filesystem::create_directories(root_ / "skins" / "Folder.json");
  auto ctx2 = Context();
  eng::Skin skin;
  // A mark to recognise the untouched skin by. Several cases put a valid "fontSize": 30 beside the
  // bad value, so a loader that stored fields as it read them would leave 30 here.
  skin.fontSize = 77;
  std::string err = eng::FieldCodec<eng::Skin>::Load(skin, eng::Json::parse(c.field), ctx2);
  EXPECT_NE(err.find(c.error_part), std::string::npos) << err;
  EXPECT_EQ(skin.fontSize, 77) << "a failed load leaves the skin as it was";
}

// The messages lead from the outside in: file, then style, state and field. In BrokenFile the
// second line is a space, "box", a colon, a space and the brace, which puts the brace in column 9,
// hence 2:9. In ColourAboveOne both 2 and -1 are out of range, and the first is the one named. The
// extension is already added when a path is refused, so those messages show the name with .json.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSkinTest,
    ::testing::Values(
        BadSkin{"MisspeltStateKey", R"({"extraStyles": [{}, {"normal": {"textColour": [1, 1, 1]}}]})", nullptr,
                "extraStyles item 1: normal: unknown key 'textColour'"},
        BadSkin{"UnknownAlignment", R"({"button": {"alignment": "Middle"}})", nullptr,
                "button: alignment: expected one of TopLeft"},
        BadSkin{"FontSizeNotNumber", R"({"fontSize": 30, "label": {"fontSize": "big"}})", nullptr,
                "label: fontSize: expected an integer"},
        BadSkin{"SkinFontSizeZero", R"({"fontSize": 0})", nullptr, "fontSize: must be positive"},
        BadSkin{"ShortPadding", R"({"box": {"padding": [1, 2]}})", nullptr,
                "box: padding: expected [left, right, top, bottom]"},
        BadSkin{"BadColour", R"({"fontSize": 30, "box": {"hover": {"textColor": "red"}}})", nullptr,
                "box: hover: textColor"},
        // Numbers outside the ranges the format gives them.
        BadSkin{"ColourAboveOne", R"({"box": {"normal": {"textColor": [2, -1, 0, 1]}}})", nullptr,
                "box: normal: textColor: expected [r, g, b] or [r, g, b, a], each from 0 to 1 ([2,-1,0,1] has 2)"},
        BadSkin{"ColourBelowZero", R"({"label": {"hover": {"backgroundColor": [0, 0, -0.5]}}})", nullptr, "has -0.5"},
        BadSkin{"NegativeFixedWidth", R"({"box": {"fixedWidth": -5}})", nullptr,
                "box: fixedWidth: -5 is out of range (0 for the default, or up to 100000 pixels)"},
        BadSkin{"HugeFixedHeight", R"({"box": {"fixedHeight": 1e30}})", nullptr, "box: fixedHeight: "},
        BadSkin{"HugeFontSize", R"({"fontSize": 30, "label": {"fontSize": 1000000}})", nullptr,
                "label: fontSize: 1000000 is out of range (0 for the default, or up to 1000)"},
        BadSkin{"NegativeFontSize", R"({"button": {"fontSize": -2}})", nullptr, "button: fontSize: -2 is out of range"},
        BadSkin{"UnknownSkinKey", R"({"fontSize": 30, "colour": 1})", nullptr, "unknown key 'colour'"},
        BadSkin{"CustomStylesNotList", R"({"fontSize": 30, "extraStyles": {}})", nullptr,
                "extraStyles: expected a list"},
        BadSkin{"MissingTexture", R"({"fontSize": 30, "button": {"active": {"background": "no_such_tex"}}})", nullptr,
                "button: active: background: "},
        BadSkin{"UnknownTextRole", R"({"button": {"textRole": "Huge"}})", nullptr,
                "button: textRole: expected one of None, Title, Heading, Body, Caption"},
        BadSkin{"SkinTextRoleNotAName", R"({"textRole": 3})", nullptr, "textRole: expected one of"},
        BadSkin{"RoundingPastAPill", R"({"box": {"rounding": 0.51}})", nullptr,
                "box: rounding: expected a fraction of the smaller side, 0 to 0.5"},
        BadSkin{"RoundingNegative", R"({"box": {"rounding": -0.1}})", nullptr, "box: rounding: expected a fraction"},
        BadSkin{"NotASkin", "42", nullptr, "expected a skin name"},
        BadSkin{"MissingFile", R"("Missing")", nullptr, "skins/Missing.json: cannot read file"},
        BadSkin{"NamesAFolder", R"("Folder")", nullptr, "skins/Folder.json: is a folder, not a file"},
        BadSkin{"LeavesTheContentFolder", R"("../../secret")", nullptr,
                "skin '../../secret.json' leaves the content folder"},
        BadSkin{"AbsolutePath", R"("/etc/passwd")", nullptr,
                "skin '/etc/passwd.json' is not a name under the content folder"},
        BadSkin{"BrokenFile", R"("Bad")", "{\"fontSize\": 30,\n \"box\": }", "skins/Bad.json:2:9: JSON syntax error"},
        BadSkin{"BadFileContent", R"("Bad")", R"({"fontSize": 30, "label": {"wordWrap": 1}})",
                "skins/Bad.json: label: wordWrap: expected true or false"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
