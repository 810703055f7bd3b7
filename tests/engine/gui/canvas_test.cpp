// Canvas widgets in headless frames: anchored layout on the screen, buttons
// whose onClick bindings come from scene-file JSON, which widget takes a
// tap, hidden canvases, sliders and toggles.
#include "gui_fixture.h"

#include <functional>

using eng::Rect;
using eng::Vec2;

namespace {

using GuiTest = guitest::GuiTest;

// The target of the bindings: notes each call.
class GuiProbe : public eng::Component {
 public:
  // Each call is kept as one text holding its name and argument, so a single comparison with a
  // list checks which operations ran, with what value, in what order and how often.
  std::vector<std::string> calls;
  void Ping() { calls.push_back("Ping()"); }
  void AddInt(int v) { calls.push_back("AddInt(" + std::to_string(v) + ")"); }
  // The expected texts depend on how FloatText writes a number: 0.25 must come out as "0.25" and a
  // whole 2 as "2", with no trailing zeros.
  void AddFloat(float v) { calls.push_back("AddFloat(" + eng::FloatText(v) + ")"); }
  void SetName(std::string v) { calls.push_back("SetName(" + v + ")"); }
};

// Bindings name the component and its operations by the strings given here, not by the C++ names,
// so renaming one means changing the JSON in Calls and Bind as well.
const bool kProbeRegistered = eng::RegisterComponent<GuiProbe>("GuiProbe", [](auto& c) {
  c.Op("Ping", &GuiProbe::Ping);
  c.Op("AddInt", &GuiProbe::AddInt);
  c.Op("AddFloat", &GuiProbe::AddFloat);
  c.Op("SetName", &GuiProbe::SetName);
});

// Takes a button away when it is clicked.
class Remover : public eng::Component {
 public:
  // Must be set before the click: Remove passes whatever this refers to straight to
  // DestroyImmediate.
  eng::Ref<eng::GameObject> target;
  int removed = 0;
  // Runs from inside the click of the very button it destroys, so the button's object is gone
  // before its own click handling has finished. The count goes up first and lives on another
  // object, which is why the test can still read it afterwards.
  void Remove() {
    ++removed;
    world().DestroyImmediate(target.Get());
  }
};
// The registered name differs from the class name, and a binding has to use the registered one,
// "GuiTestRemover".
const bool kRemoverRegistered =
    eng::RegisterComponent<Remover>("GuiTestRemover", [](auto& c) { c.Op("Remove", &Remover::Remove); });

// Builds canvases and widgets in the fixture's 800x600 world and gives every test a probe to bind
// to. The members are public because the route cases build their scenes in lambdas outside the
// class, which call MakeCanvas, MakeBox, MakeButton and Calls on the fixture passed to them.
class CanvasTest : public GuiTest {
 public:
  // The probe's object must be called "Target", since that is the name Calls and Bind write into
  // the "object" key of a binding.
  CanvasTest() { probe = world.CreateObject("Target")->AddComponent<GuiProbe>(); }

  // A canvas with a higher sorting order is drawn later and gets the pointer first. The cast
  // relies on the name "Canvas" being registered for eng::Canvas.
  eng::GameObject* MakeCanvas(const std::string& name, int sorting_order = 0) {
    eng::GameObject* o = world.CreateObject(name);
    auto* c = static_cast<eng::Canvas*>(o->AddComponentByName("Canvas"));
    c->sortingOrder = sorting_order;
    return o;
  }
  // A box of `size` with its centre at `centre` (screen pixels, top-left origin) on an 800x600 screen.
  eng::GameObject* MakeBox(const std::string& name, eng::GameObject* parent, Vec2 centre, Vec2 size) {
    eng::GameObject* o = world.CreateObject(name, parent);
    auto* rt = static_cast<eng::RectTransform*>(o->AddComponentByName("RectTransform"));
    // Both anchors sit in the parent's bottom-left corner, so the box keeps its size and is placed
    // by anchoredPosition alone. The centre is in screen pixels only if the parent covers the
    // whole screen, as a canvas does; below a smaller box the caller has to set the anchors and
    // position again.
    rt->anchorMin = rt->anchorMax = {0, 0};
    // Anchored positions count upwards from the bottom while the tests give y from the top, hence
    // the flip with the fixture's height of 600: a centre of (100, 100) becomes (100, 500). The
    // pivot stays at its default, the middle of the box, so this point is the centre.
    rt->anchoredPosition = {centre.x, 600 - centre.y};
    rt->sizeDelta = size;
    return o;
  }
  // A button with an image, clicking `calls` (binding JSON) on the probe.
  eng::Button* MakeButton(const std::string& name, eng::GameObject* parent, Vec2 centre, Vec2 size,
                          const eng::Json& on_click) {
    eng::GameObject* o = MakeBox(name, parent, centre, size);
    // The image is what puts the button in the draw list, one entry per button, and it goes on
    // blocking taps even when the Button component is disabled.
    o->AddComponentByName("Image");
    auto* b = static_cast<eng::Button*>(o->AddComponentByName("Button"));
    // Goes through the registered field's loader, the way a scene file would, so a binding the
    // loader refuses fails the test. The assertions inside SetField only leave SetField itself;
    // the test carries on after such a failure.
    guitest::SetField(*b, "onClick", on_click, ctx);
    return b;
  }
  static eng::Json Calls(const std::string& op, eng::Json arg = nullptr) {
    eng::Json b = {{"object", "Target"}, {"component", "GuiProbe"}, {"operation", op}};
    // A null argument leaves the "arg" key out altogether, which is how an operation without
    // parameters such as Ping is bound.
    if (!arg.is_null()) b["arg"] = arg;
    return eng::Json::array({b});
  }

  // Points at a component of the world's "Target" object, which no test here destroys, so it stays
  // usable for the whole test.
  GuiProbe* probe;
};

// ---------------------------------------------------------------------------
// Layout

struct LayoutCase {
  const char* name;
  Vec2 screen;
  Vec2 reference;  // the canvas's reference resolution (0: none)
  // Anchors and pivot are fractions from 0 to 1, with y going up from the bottom: {0, 1} is the
  // top-left corner. The position goes up as well, and the size is added to the stretch between
  // the two anchors.
  Vec2 anchor_min, anchor_max, pivot, position, size;
  // In screen pixels with the origin at the top left and y going down, so vertical values are
  // flipped against the fields above.
  Rect expect;
};

class CanvasLayoutTest : public CanvasTest, public ::testing::WithParamInterface<LayoutCase> {};

// Places one box by its raw transform fields and compares the rectangle it gets on the screen. No
// frame is run: ScreenRectOf works the rectangle out from the transforms and the screen size at
// the time of the call.
TEST_P(CanvasLayoutTest, BoxOnScreenFollowsAnchorsAndScreenSize) {
  const LayoutCase& c = GetParam();
  // Replaces the 800x600 the fixture set. It has to come before ScreenRectOf, because a canvas
  // takes its box from the current screen size.
  world.device().SetScreenSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
  eng::GameObject* canvas = MakeCanvas("HUD");
  canvas->GetComponent<eng::Canvas>()->referenceResolution = c.reference;
  eng::GameObject* o = world.CreateObject("Box", canvas);
  auto* rt = o->AddComponent<eng::RectTransform>();
  rt->anchorMin = c.anchor_min;
  rt->anchorMax = c.anchor_max;
  rt->pivot = c.pivot;
  rt->anchoredPosition = c.position;
  rt->sizeDelta = c.size;
  Rect r;
  // Stops the test here if the box has no rectangle, since r would then hold nothing worth
  // comparing.
  ASSERT_TRUE(eng::ScreenRectOf(*o, r));
  EXPECT_NEAR(r.x, c.expect.x, 1e-3f);
  EXPECT_NEAR(r.y, c.expect.y, 1e-3f);
  EXPECT_NEAR(r.width, c.expect.width, 1e-3f);
  EXPECT_NEAR(r.height, c.expect.height, 1e-3f);
}

const Vec2 kMid{0.5f, 0.5f};
// MovedUpAndRight: the centre moves from (400, 300) to (420, 270) from the top, so the corner is
// (420 - 50, 270 - 25) = (370, 245). StretchWithMargins: 800 - 20 = 780 wide, leaving 10 on either
// side. ScaledToReference: 800 / 400 doubles everything, so the box is 200x100, its offset 20, and
// x is 400 + 20 - 100 = 320. ScaledCornerKeepsCorner: the margin of 10 doubles to 20 and x is 1600
// - 20 - 100 = 1480. Both scaled cases keep the reference's aspect ratio, so they do not pin what
// happens when width and height scale differently.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasLayoutTest,
    ::testing::Values(
        LayoutCase{"Centred", {800, 600}, {0, 0}, kMid, kMid, kMid, {0, 0}, {100, 50}, {350, 275, 100, 50}},
        LayoutCase{"CentredOnWiderScreen", {1000, 600}, {0, 0}, kMid, kMid, kMid, {0, 0}, {100, 50}, {450, 275, 100, 50}},
        LayoutCase{"MovedUpAndRight", {800, 600}, {0, 0}, kMid, kMid, kMid, {20, 30}, {100, 50}, {370, 245, 100, 50}},
        LayoutCase{"BottomLeftCorner", {800, 600}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 40}, {20, 530, 100, 40}},
        LayoutCase{"TopRightCorner", {800, 600}, {0, 0}, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}, {740, 10, 50, 50}},
        LayoutCase{"StretchWithMargins", {800, 600}, {0, 0}, {0, 0}, {1, 1}, kMid, {0, 0}, {-20, -40}, {10, 20, 780, 560}},
        LayoutCase{"StretchFollowsScreen", {1280, 720}, {0, 0}, {0, 0}, {1, 1}, kMid, {0, 0}, {-20, -40}, {10, 20, 1260, 680}},
        LayoutCase{"TopBar", {800, 600}, {0, 0}, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {0, 0, 800, 60}},
        LayoutCase{"RightHalf", {800, 600}, {0, 0}, {0.5f, 0}, {1, 1}, kMid, {0, 0}, {0, 0}, {400, 0, 400, 600}},
        LayoutCase{"ScaledToReference", {800, 600}, {400, 300}, kMid, kMid, kMid, {10, 0}, {100, 50}, {320, 250, 200, 100}},
        LayoutCase{"ScaledCornerKeepsCorner", {1600, 1200}, {800, 600}, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50},
                   {1480, 20, 100, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// A box is laid out in the nearest box above it, and an object without a RectTransform passes its
// parent's box on unchanged.
TEST_F(CanvasTest, NestedBoxesPlaceInTheirParentsBox) {
  eng::GameObject* canvas = MakeCanvas("HUD");
  eng::GameObject* panel = MakeBox("Panel", canvas, {400, 300}, {200, 100});  // (300,250)-(500,350)
  eng::GameObject* holder = world.CreateObject("Holder", panel);             // no RectTransform: the panel's box
  eng::GameObject* right = world.CreateObject("Right", holder);
  auto* rt = right->AddComponent<eng::RectTransform>();
  rt->anchorMin = {0.5f, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  // Offsets move the two corners away from their anchors. The anchors cover the right half of the
  // panel, (400,250)-(500,350); 5 in from the left and right and 10 in from the bottom and top
  // leaves (405,260)-(495,340), which is 90x80.
  rt->SetOffsets({5, 10}, {-5, -10});
  Rect r;
  ASSERT_TRUE(eng::ScreenRectOf(*right, r));
  EXPECT_EQ(r, (Rect{405, 260, 90, 80}));
  Rect not_on_canvas;
  // With no canvas above it an object has no place on the screen, and the function says so by
  // returning false.
  EXPECT_FALSE(eng::ScreenRectOf(*world.CreateObject("Loose"), not_on_canvas));
}

// ---------------------------------------------------------------------------
// Buttons with bindings from scene-file JSON

struct BindingCase {
  const char* name;
  eng::Json on_click;
  std::vector<std::string> calls;  // what one click does
};

class ButtonBindingTest : public CanvasTest, public ::testing::WithParamInterface<BindingCase> {};

// The probe's list is never cleared, so each expectation holds everything called so far: the tap's
// calls, then the same calls a second time from the scripted press, then no more after a tap
// elsewhere.
TEST_P(ButtonBindingTest, TapAndScriptedPressCallTheBoundOperations) {
  const BindingCase& c = GetParam();
  eng::GameObject* canvas = MakeCanvas("HUD");
  MakeButton("Play", canvas, {400, 300}, {160, 60}, c.on_click);
  Frame();

  Tap({400, 300});
  EXPECT_EQ(probe->calls, c.calls);

  // For SeveralInOrder this is six entries, the three calls in order and then the same three
  // again.
  std::vector<std::string> twice = c.calls;
  twice.insert(twice.end(), c.calls.begin(), c.calls.end());
  // Starts with a text in it, so the check that it ends up empty proves that a successful press
  // clears the reason rather than leaving it alone.
  std::string why = "unset";
  EXPECT_TRUE(eng::PressButton(world, "HUD/Play", &why));
  EXPECT_EQ(why, "");
  EXPECT_EQ(probe->calls, twice);

  // The button covers x 320 to 480 and y 270 to 330, so this point is well outside it.
  Tap({100, 100});  // elsewhere
  EXPECT_EQ(probe->calls, twice);
}

// Makes one binding, where CanvasTest::Calls makes a list with one binding in it; the cases below
// join several of these into one list.
eng::Json Bind(const std::string& op, eng::Json arg = nullptr) {
  eng::Json b = {{"object", "Target"}, {"component", "GuiProbe"}, {"operation", op}};
  if (!arg.is_null()) b["arg"] = arg;
  return b;
}

// IntLiteralToFloat checks that a whole number in JSON is accepted for a float parameter. None has
// an empty list: the press still counts as a success, with no reason given, and simply calls
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonBindingTest,
    ::testing::Values(BindingCase{"NoArgument", eng::Json::array({Bind("Ping")}), {"Ping()"}},
                      BindingCase{"Int", eng::Json::array({Bind("AddInt", 3)}), {"AddInt(3)"}},
                      BindingCase{"Float", eng::Json::array({Bind("AddFloat", 0.25)}), {"AddFloat(0.25)"}},
                      BindingCase{"IntLiteralToFloat", eng::Json::array({Bind("AddFloat", 2)}), {"AddFloat(2)"}},
                      BindingCase{"String", eng::Json::array({Bind("SetName", "whiskers")}), {"SetName(whiskers)"}},
                      BindingCase{"SeveralInOrder", eng::Json::array({Bind("SetName", "a"), Bind("AddInt", -1), Bind("Ping")}),
                                  {"SetName(a)", "AddInt(-1)", "Ping()"}},
                      BindingCase{"None", eng::Json::array(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Guards against using a button after its click has destroyed it. The local pointer `button` is
// dead after that frame too, so from there on the test looks the button up by name.
TEST_F(CanvasTest, AButtonThatRemovesItselfOnClickIsClickedOnceAndTouchedNoMore) {
  eng::GameObject* canvas = MakeCanvas("Canvas");
  auto* remover = world.CreateObject("Remover")->AddComponent<Remover>();
  eng::Json bind = eng::Json::array({{{"object", "Remover"}, {"component", "GuiTestRemover"}, {"operation", "Remove"}}});
  eng::Button* button = MakeButton("Close", canvas, {400, 300}, {100, 50}, bind);
  remover->target = button->gameObject();
  // Runs a frame of its own, so the button already holds the press when the finger lifts in the
  // next one.
  Down({400, 300});
  // In one frame the finger lifts (the click removes the button) and touches again.
  world.input.SetPointerButton(0, false);
  // Both changes are made before the frame runs, so one frame handles the lift and then a new
  // touch at the spot where the button has just been destroyed.
  world.input.SetPointerButton(0, true);
  Frame();
  EXPECT_EQ(remover->removed, 1);
  EXPECT_EQ(world.Find("Close"), nullptr);
  // Ends the second touch. If the destroyed button had taken that touch, this release would click
  // it and the count would reach 2.
  Up({400, 300});
  EXPECT_EQ(remover->removed, 1);
}

TEST_F(CanvasTest, ScriptedPressOperationClicksLikeATap) {
  eng::GameObject* canvas = MakeCanvas("HUD");
  eng::Button* b = MakeButton("Play", canvas, {400, 300}, {160, 60}, Calls("Ping"));
  Frame();
  // "Press" is the operation registered on the button itself, so a binding or script can click it
  // without any pointer; the result must match that of a tap.
  ASSERT_TRUE(eng::CallOperation(*b, "Press"));
  EXPECT_EQ(probe->calls, std::vector<std::string>{"Ping()"});
}

// Play covers y 270 to 330 and Quit y 420 to 480, both x 320 to 480. The first two gestures must
// leave the list empty, so the single "Ping()" at the end can only come from the third.
TEST_F(CanvasTest, PressNeedsDownAndUpOnTheSameButton) {
  eng::GameObject* canvas = MakeCanvas("HUD");
  MakeButton("Play", canvas, {400, 300}, {160, 60}, Calls("Ping"));
  MakeButton("Quit", canvas, {400, 450}, {160, 60}, Calls("AddInt", 9));
  Frame();
  Down({400, 300});
  Up({400, 450});  // slid off onto another button
  // At y 595 the finger is below both buttons, so no button holds the press when it goes up over
  // Play.
  Down({400, 600 - 5});
  Up({400, 300});  // went down on nothing
  EXPECT_TRUE(probe->calls.empty());
  Down({400, 300});
  // The button keeps the press while the finger is away from it; what counts is that the release
  // is inside it again.
  MoveTo({700, 50});
  MoveTo({410, 310});
  Up({410, 310});  // left and came back
  EXPECT_EQ(probe->calls, std::vector<std::string>{"Ping()"});
}

// ---------------------------------------------------------------------------
// What takes a tap

struct RouteCase {
  const char* name;
  // Gets a canvas already made with sorting order 0 and adds the widgets of the case to it through
  // the fixture.
  std::function<void(CanvasTest&, eng::GameObject* canvas)> build;
  std::vector<std::string> calls;  // after a tap at (400, 300)
};

class CanvasRouteTest : public CanvasTest, public ::testing::WithParamInterface<RouteCase> {};

// Each widget that could take the tap is bound to a different call or to none, so the list shows
// which one was reached. An empty list means that something in front swallowed the tap.
TEST_P(CanvasRouteTest, FrontMostWidgetUnderThePointerTakesTheTap) {
  const RouteCase& c = GetParam();
  c.build(*this, MakeCanvas("HUD"));
  Frame();
  Tap({400, 300});
  EXPECT_EQ(probe->calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasRouteTest,
    ::testing::Values(
        RouteCase{"LaterSiblingInFront",
                  [](CanvasTest& t, eng::GameObject* c) {
                    t.MakeButton("First", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 1));
                    // The two boxes are shifted but both cover (400, 300): the first spans x 300
                    // to 500, this one x 320 to 520. The sibling made later lies in front.
                    t.MakeButton("Second", c, {420, 310}, {200, 100}, CanvasTest::Calls("AddInt", 2));
                  },
                  {"AddInt(2)"}},
        RouteCase{"ChildInFrontOfParent",
                  [](CanvasTest& t, eng::GameObject* c) {
                    eng::Button* outer = t.MakeButton("Outer", c, {400, 300}, {300, 200}, CanvasTest::Calls("AddInt", 1));
                    eng::Button* inner =
                        t.MakeButton("Inner", outer->gameObject(), {0, 0}, {50, 50}, CanvasTest::Calls("AddInt", 2));
                    // MakeButton placed this box with the flip for a full-screen parent, which is
                    // wrong inside a 300x200 button, so both the anchors and the position are set
                    // again.
                    auto* rt = inner->gameObject()->GetComponent<eng::RectTransform>();
                    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};  // centred in the outer button
                    rt->anchoredPosition = {0, 0};
                  },
                  {"AddInt(2)"}},
        RouteCase{"HigherSortingOrderInFront",
                  [](CanvasTest& t, eng::GameObject* c) {
                    c->GetComponent<eng::Canvas>()->sortingOrder = 5;
                    t.MakeButton("High", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 5));
                    eng::GameObject* low = t.MakeCanvas("Low", 1);  // made later, still behind
                    t.MakeButton("LowButton", low, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 1));
                  },
                  {"AddInt(5)"}},
        RouteCase{"PanelImageInFrontBlocks",
                  [](CanvasTest& t, eng::GameObject* c) {
                    t.MakeButton("Play", c, {400, 300}, {200, 100}, CanvasTest::Calls("Ping"));
                    // An image without a button still catches the pointer, so the tap ends at the
                    // popup and never reaches Play behind it.
                    t.MakeBox("Popup", c, {400, 300}, {400, 300})->AddComponentByName("Image");
                  },
                  {}},
        RouteCase{"PanelWithoutRaycastLetsThrough",
                  [](CanvasTest& t, eng::GameObject* c) {
                    t.MakeButton("Play", c, {400, 300}, {200, 100}, CanvasTest::Calls("Ping"));
                    auto* img = static_cast<eng::Image*>(t.MakeBox("Shade", c, {400, 300}, {400, 300})->AddComponentByName("Image"));
                    // With this off the pointer ignores the image, although it is still drawn in
                    // front.
                    img->raycastTarget = false;
                  },
                  {"Ping()"}},
        RouteCase{"LabelOnButtonPassesToButton",
                  [](CanvasTest& t, eng::GameObject* c) {
                    eng::Button* b = t.MakeButton("Play", c, {400, 300}, {200, 100}, CanvasTest::Calls("Ping"));
                    auto* text = static_cast<eng::Text*>(b->world().CreateObject("Label", b->gameObject())->AddComponentByName("Text"));
                    text->text = "Play";
                    // The label has no RectTransform, so it takes the button's whole box and is
                    // hit first. A hit on a child that has no button of its own counts for the
                    // button above it.
                    text->raycastTarget = true;
                  },
                  {"Ping()"}},
        RouteCase{"NotInteractableButtonSwallows",
                  [](CanvasTest& t, eng::GameObject* c) {
                    t.MakeButton("Back", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 1));
                    // A button that is not interactable still takes the tap and does nothing with
                    // it, so Back behind it is not called either.
                    t.MakeButton("Locked", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 2))->interactable = false;
                  },
                  {}},
        RouteCase{"DisabledButtonComponentStillBlocksWithItsImage",
                  [](CanvasTest& t, eng::GameObject* c) {
                    t.MakeButton("Back", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 1));
                    // Only the Button component is switched off. The image on the same object
                    // stays on and keeps the tap from reaching Back.
                    t.MakeButton("Off", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 2))->SetEnabled(false);
                  },
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Hidden canvases and widgets

struct HiddenCase {
  const char* name;
  // A plain function pointer, so the lambdas in the cases cannot capture anything and work only on
  // the two objects handed to them.
  void (*hide)(eng::GameObject* front_canvas, eng::Button* front);
  const char* why;  // PressButton's reason
};

class HiddenTest : public CanvasTest, public ::testing::WithParamInterface<HiddenCase> {};

// Two buttons lie exactly over each other on two canvases, so hiding the front one shows in three
// places: the tap goes to the back one, one image fewer is drawn, and a press by path is refused
// with a reason.
TEST_P(HiddenTest, HiddenCanvasOrButtonNeitherDrawsNorTakesAPress) {
  const HiddenCase& c = GetParam();
  eng::GameObject* back = MakeCanvas("Back", 0);
  MakeButton("Under", back, {400, 300}, {200, 100}, Calls("AddInt", 1));
  eng::GameObject* front = MakeCanvas("Pause", 10);
  eng::Button* resume = MakeButton("Resume", front, {400, 300}, {200, 100}, Calls("AddInt", 2));
  Frame();
  ASSERT_EQ(gui.drawList().size(), 2u);  // two images

  c.hide(front, resume);
  // A tap runs two frames, so the draw list checked below has been rebuilt since the button was
  // hidden.
  Tap({400, 300});
  EXPECT_EQ(probe->calls, std::vector<std::string>{"AddInt(1)"}) << "the press goes to what is behind";
  EXPECT_EQ(gui.drawList().size(), 1u) << "only the back canvas draws";
  std::string why;
  // Here the path still finds the object, and the refusal comes from its being inactive. An
  // inactive canvas makes the button below it inactive too, hence the same reason in both cases.
  EXPECT_FALSE(eng::PressButton(world, "Pause/Resume", &why));
  EXPECT_NE(why.find(c.why), std::string::npos) << why;
  EXPECT_NE(why.find("Pause/Resume"), std::string::npos) << why;
  EXPECT_EQ(probe->calls.size(), 1u);

  // Shown again: it draws and takes presses again.
  front->SetActive(true);
  // Each case switched off only one of these two objects, so switching both on undoes either of
  // them.
  resume->gameObject()->SetActive(true);
  Tap({400, 300});
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"AddInt(1)", "AddInt(2)"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, HiddenTest,
                         ::testing::Values(HiddenCase{"CanvasObjectInactive",
                                                      [](eng::GameObject* canvas, eng::Button*) { canvas->SetActive(false); },
                                                      "inactive"},
                                           HiddenCase{"ButtonObjectInactive",
                                                      [](eng::GameObject*, eng::Button* b) { b->gameObject()->SetActive(false); },
                                                      "inactive"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  const char* path;
  // Applied to the Play button before the frame. It does nothing in the cases where it is the path
  // that leads to no button.
  void (*change)(eng::Button*);
  const char* why;
};

class PressButtonRefusedTest : public CanvasTest, public ::testing::WithParamInterface<RefusedCase> {};

// The reason must contain the path as well as the cause, so that a script's error message shows
// which press failed.
TEST_P(PressButtonRefusedTest, SaysWhyAndCallsNothing) {
  const RefusedCase& c = GetParam();
  eng::GameObject* canvas = MakeCanvas("HUD");
  eng::Button* b = MakeButton("Play", canvas, {400, 300}, {200, 100}, Calls("Ping"));
  // An object that exists but has no Button, which must be told apart from a path that leads to no
  // object.
  MakeBox("Label", canvas, {100, 100}, {10, 10});
  c.change(b);
  Frame();
  std::string why;
  EXPECT_FALSE(eng::PressButton(world, c.path, &why));
  EXPECT_NE(why.find(c.why), std::string::npos) << why;
  EXPECT_NE(why.find(c.path), std::string::npos) << why;
  EXPECT_TRUE(probe->calls.empty());
  EXPECT_FALSE(eng::PressButton(world, c.path)) << "no reason asked for";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PressButtonRefusedTest,
    ::testing::Values(RefusedCase{"NoSuchObject", "HUD/Ply", [](eng::Button*) {}, "no object"},
                      RefusedCase{"NoButtonOnIt", "HUD/Label", [](eng::Button*) {}, "has no Button"},
                      RefusedCase{"ButtonDisabled", "HUD/Play", [](eng::Button* b) { b->SetEnabled(false); }, "disabled"},
                      RefusedCase{"NotInteractable", "HUD/Play", [](eng::Button* b) { b->interactable = false; },
                                  "not interactable"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Sliders and toggles

struct SliderCase {
  const char* name;
  bool whole_numbers;
  float down_x;
  float drag_x;  // < -1000: no drag
  // The slider starts at 3 on a range of 0 to 10, so 3 here means that the gesture changed
  // nothing.
  float expect;
};

class CanvasSliderTest : public CanvasTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(CanvasSliderTest, DraggingSetsTheValueAndTheFill) {
  const SliderCase& c = GetParam();
  eng::GameObject* canvas = MakeCanvas("Options");
  eng::GameObject* o = MakeBox("Volume", canvas, {400, 300}, {200, 20});  // x 300..500
  auto* slider = static_cast<eng::Slider*>(o->AddComponentByName("Slider"));
  eng::GameObject* fill_o = world.CreateObject("Fill", o);
  fill_o->AddComponentByName("Image");
  // The field refers to another object by its path in the scene, and the slider drives the Image
  // on that object.
  guitest::SetField(*slider, "fill", "Options/Volume/Fill", ctx);
  guitest::SetField(*slider, "onValueChanged", Calls("Ping"), ctx);
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->value = 3;
  slider->wholeNumbers = c.whole_numbers;
  Frame();

  Down({c.down_x, 300});
  // The y of 420 is far below the slider, which covers 290 to 310: once grabbed, it follows the
  // finger's x wherever the finger goes.
  if (c.drag_x > -1000) MoveTo({c.drag_x, 420});
  // Lifts at the x the finger was last at, so the release cannot move the value again.
  Up({c.drag_x > -1000 ? c.drag_x : c.down_x, 300});
  EXPECT_NEAR(slider->value, c.expect, 1e-4f);
  // The fill is the value's share of the range. With a minimum of 0 and a maximum of 10 that is
  // value / 10, so 7.5 fills 0.75.
  EXPECT_NEAR(fill_o->GetComponent<eng::Image>()->fillAmount, c.expect / 10, 1e-4f);
  EXPECT_EQ(probe->calls.empty(), c.expect == 3) << "onValueChanged runs when the value changes";
}

// The value is (x - 300) / 200 * 10. For 450 that is 7.5, for 412 it is 5.6 and rounds to 6 with
// whole numbers, and for 360 it is the 3 already there, so nothing is called. Dragging to 900
// gives 30 and to 0 gives -15, both clamped. At 600 the finger goes down beside the slider, so the
// drag to 450 over it is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, CanvasSliderTest,
                         ::testing::Values(SliderCase{"LeftEdge", false, 300, -2000, 0},
                                           SliderCase{"Middle", false, 400, -2000, 5},
                                           SliderCase{"ThreeQuarters", false, 450, -2000, 7.5f},
                                           SliderCase{"WholeNumbersRound", true, 412, -2000, 6},
                                           SliderCase{"DragPastRightClamps", false, 400, 900, 10},
                                           SliderCase{"DragPastLeftClamps", false, 400, 0, 0},
                                           SliderCase{"SameValueNoCall", false, 360, -2000, 3},
                                           SliderCase{"DownOffItNothing", false, 600, 450, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasTest, SliderValueSetInCodeShowsInFillAndHandle) {
  eng::GameObject* canvas = MakeCanvas("Options");
  eng::GameObject* o = MakeBox("Volume", canvas, {400, 300}, {200, 20});
  auto* slider = o->AddComponent<eng::Slider>();
  slider->fill = world.CreateObject("Fill", o)->AddComponent<eng::Image>();
  // The position given here does not matter for x: the slider moves the handle by setting both its
  // x anchors to the value's share of the range.
  slider->handle = MakeBox("Handle", o, {0, 0}, {10, 10})->GetComponent<eng::RectTransform>();
  slider->minValue = -2;
  slider->maxValue = 2;
  Frame();
  // Written straight into the field, so the fill and the handle follow in the next frame. On the
  // range -2 to 2 the value 1 lies at (1 + 2) / 4 = 0.75.
  slider->value = 1;
  Frame();
  EXPECT_FLOAT_EQ(slider->fill->fillAmount, 0.75f);
  EXPECT_FLOAT_EQ(slider->handle->anchorMin.x, 0.75f);
  EXPECT_FLOAT_EQ(slider->handle->anchorMax.x, 0.75f);
  // SetValue clamps at once, without a frame: 7 becomes the maximum of 2.
  slider->SetValue(7);
  EXPECT_FLOAT_EQ(slider->value, 2) << "clamped";
}

// The check mark is shown and hidden by enabling its Image, which follows isOn.
TEST_F(CanvasTest, ToggleFlipsOnTapAndShowsItsCheckMark) {
  eng::GameObject* canvas = MakeCanvas("Options");
  eng::GameObject* o = MakeBox("Music", canvas, {400, 300}, {40, 40});
  o->AddComponentByName("Image");
  auto* toggle = static_cast<eng::Toggle*>(o->AddComponentByName("Toggle"));
  eng::GameObject* check = world.CreateObject("Check", o);
  check->AddComponentByName("Image");
  guitest::SetField(*toggle, "graphic", "Options/Music/Check", ctx);
  guitest::SetField(*toggle, "onValueChanged", Calls("SetName", "music"), ctx);
  // Loaded after onValueChanged is bound. The final list holds only the calls of the two taps, so
  // neither loading the field nor the first frame counts as a change.
  guitest::SetField(*toggle, "isOn", false, ctx);
  Frame();
  EXPECT_FALSE(check->GetComponent<eng::Image>()->enabled());

  Tap({400, 300});
  EXPECT_TRUE(toggle->isOn);
  EXPECT_TRUE(check->GetComponent<eng::Image>()->enabled());
  Tap({400, 300});
  EXPECT_FALSE(toggle->isOn);
  EXPECT_FALSE(check->GetComponent<eng::Image>()->enabled());
  // The binding runs on every flip, off as well as on, and passes the argument fixed in the JSON,
  // not the new state.
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"SetName(music)", "SetName(music)"}));
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(CanvasTest, CanvasesDrawBySortingOrderAndBehindTheImmediateGui) {
  // Not registered, as it is added by type and never named in JSON.
  struct Overlay : eng::Component {
    void OnGUI() override { eng::GUI::Label({0, 0, 100, 20}, "fps"); }
  };
  // Made first but with the higher order, so the expected list shows that sorting order decides
  // and not the order of creation.
  eng::GameObject* top = MakeCanvas("Top", 3);
  auto* top_img = MakeBox("A", top, {100, 100}, {10, 10})->AddComponent<eng::Image>();
  top_img->color = eng::Color::Red();
  eng::GameObject* bottom = MakeCanvas("Bottom", -1);
  auto* text = MakeBox("B", bottom, {100, 100}, {100, 20})->AddComponent<eng::Text>();
  text->text = "Rats: 4";
  text->fontSize = 20;
  text->alignment = eng::TextAnchor::MiddleRight;
  auto* half = MakeBox("C", bottom, {300, 300}, {100, 20})->AddComponent<eng::Image>();
  half->fillAmount = 0.25f;
  world.CreateObject("Overlay")->AddComponent<Overlay>();
  Frame();
  Frame();
  const auto& ops = gui.drawList();
  // The canvas of order -1 comes first with its text and then its quarter-filled image, in the
  // order they were made; the red image of order 3 follows, and the immediate-mode label comes
  // last, in front of both canvases.
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].text, "Rats: 4");
  EXPECT_EQ(ops[0].fontSize, 20);
  EXPECT_EQ(ops[0].alignment, eng::TextAnchor::MiddleRight);
  EXPECT_EQ(ops[1].rect, (Rect{250, 290, 25, 20})) << "a quarter filled from the left";
  EXPECT_EQ(ops[2].color, eng::Color::Red());
  EXPECT_EQ(ops[3].text, "fps");
}

}  // namespace
