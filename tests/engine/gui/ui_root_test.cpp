// UiRoot widgets in headless frames: anchored layout on the screen, buttons
// whose onPress bindings come from scene-file JSON, which widget takes a
// tap, hidden canvases, sliders and toggles.
#include <functional>

#include "gui_fixture.h"

using eng::Rect;
using eng::Vec2;

namespace {

using GuiTest = guitest::GuiTest;

// The target of the bindings: notes each call.
class GuiProbe : public eng::Component {
 public:
  // One entry per call, in order and with its argument, so a test can compare the whole history at
  // once. Nothing clears it, so later checks in a test include the earlier calls.
  std::vector<std::string> calls;
  void Ping() { calls.push_back("Ping()"); }
  // The methods take different parameter types, so the entry shows both which operation ran and
  // what the JSON argument was converted to.
  void AddInt(int v) { calls.push_back("AddInt(" + std::to_string(v) + ")"); }
  void AddFloat(float v) { calls.push_back("AddFloat(" + eng::FloatText(v) + ")"); }
  void SetName(std::string v) { calls.push_back("SetName(" + v + ")"); }
};

// Bindings name the component and its operations by these strings; Calls and Bind below must use
// the same ones.
const bool kProbeRegistered = eng::RegisterComponent<GuiProbe>("GuiProbe", [](auto& c) {
  c.Op("Ping", &GuiProbe::Ping);
  c.Op("AddInt", &GuiProbe::AddInt);
  c.Op("AddFloat", &GuiProbe::AddFloat);
  c.Op("SetName", &GuiProbe::SetName);
});

// Takes a button away when it is clicked.
class Remover : public eng::Component {
 public:
  eng::Ref<eng::SceneObject> target;
  int removed = 0;
  void Remove() {
    ++removed;
    // Destroys the object from inside its own click, while the press is still being handled.
    // Anything that touches the button after its bindings have run would be using a dead object.
    world().DestroyAtOnce(target.Get());
  }
};
const bool kRemoverRegistered =
    eng::RegisterComponent<Remover>("GuiTestRemover", [](auto& c) { c.Op("Remove", &Remover::Remove); });

// The members are public because the route cases build their widgets from lambdas outside the
// class, through a CanvasTest reference.
class CanvasTest : public GuiTest {
 public:
  // The object's name is the one that Calls and Bind put in their "object" field.
  CanvasTest() { probe = world.CreateObject("Target")->Attach<GuiProbe>(); }

  eng::SceneObject* MakeCanvas(const std::string& name, int sorting_order = 0) {
    eng::SceneObject* o = world.CreateObject(name);
    auto* c = static_cast<eng::UiRoot*>(o->AttachByName("UiRoot"));
    c->drawOrder = sorting_order;
    return o;
  }
  // A box of `size` with its centre at `centre` (screen pixels, top-left origin) on an 800x600 screen.
  eng::SceneObject* MakeBox(const std::string& name, eng::SceneObject* parent, Vec2 centre, Vec2 size) {
    eng::SceneObject* o = world.CreateObject(name, parent);
    auto* rt = static_cast<eng::UiBox*>(o->AttachByName("UiBox"));
    rt->anchorLow = rt->anchorHigh = {0, 0};
    // The anchor is the parent's bottom left corner with y going up, so screen y is flipped: a
    // centre of (400, 450) becomes an offset of (400, 150). This holds for a parent that fills a
    // 600-pixel-high screen; inside a smaller parent the caller has to set the anchors and offset
    // itself.
    rt->offset = {centre.x, 600 - centre.y};
    rt->extraSize = size;
    return o;
  }
  // A button with an image, clicking `calls` (binding JSON) on the probe.
  eng::Button* MakeButton(const std::string& name, eng::SceneObject* parent, Vec2 centre, Vec2 size,
                          const eng::Json& on_click) {
    // Gives the object two widgets, an Image and a Button. The Image is what is drawn and it can
    // catch the pointer by itself, which the tests on draw counts, widget counts and disabled
    // buttons rely on.
    eng::SceneObject* o = MakeBox(name, parent, centre, size);
    o->AttachByName("Image");
    auto* b = static_cast<eng::Button*>(o->AttachByName("Button"));
    guitest::SetField(*b, "onPress", on_click, ctx);
    return b;
  }
  // Builds the list that onPress and onChange take, with a single binding in it. It is static so
  // that case tables can use it without a fixture.
  static eng::Json Calls(const std::string& op, eng::Json arg = nullptr) {
    eng::Json b = {{"object", "Target"}, {"component", "GuiProbe"}, {"operation", op}};
    // A null argument means no "arg" key at all, as a scene file would have it for an operation
    // without a parameter.
    if (!arg.is_null()) b["arg"] = arg;
    return eng::Json::array({b});
  }

  GuiProbe* probe;
};

// ---------------------------------------------------------------------------
// Layout

struct LayoutCase {
  const char* name;
  Vec2 screen;
  Vec2 reference;  // the canvas's reference resolution (0: none)
  // Anchors and pivot are fractions with y going up from the bottom, while the expected rectangle
  // has its origin at the top left.
  Vec2 anchor_min, anchor_max, pivot, position, size;
  Rect expect;
};

class CanvasLayoutTest : public CanvasTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(CanvasLayoutTest, BoxOnScreenFollowsAnchorsAndScreenSize) {
  const LayoutCase& c = GetParam();
  world.device().SetScreenSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
  eng::SceneObject* canvas = MakeCanvas("HUD");
  // The canvas scales its units by screen over design size: 800x600 over 400x300 doubles offsets
  // and sizes. A design size of zero leaves them in pixels.
  canvas->Get<eng::UiRoot>()->designSize = c.reference;
  eng::SceneObject* o = world.CreateObject("Box", canvas);
  auto* rt = o->Attach<eng::UiBox>();
  rt->anchorLow = c.anchor_min;
  rt->anchorHigh = c.anchor_max;
  rt->pivot = c.pivot;
  rt->offset = c.position;
  rt->extraSize = c.size;
  Rect r;
  // No Frame is run after the box is made: the rectangle is worked out from the anchors when asked
  // for.
  ASSERT_TRUE(eng::ScreenRectOf(*o, r));
  EXPECT_NEAR(r.x, c.expect.x, 1e-3f);
  EXPECT_NEAR(r.y, c.expect.y, 1e-3f);
  EXPECT_NEAR(r.width, c.expect.width, 1e-3f);
  EXPECT_NEAR(r.height, c.expect.height, 1e-3f);
}

const Vec2 kMid{0.5f, 0.5f};
// MovedUpAndRight puts the centre at (400 + 20, 300 - 30) and takes off half the size, giving
// (370, 245). TopRightCorner has its pivot at the box's own top right, so that corner sits at
// (790, 10) and x is 790 - 50 = 740. StretchWithMargins adds the negative size to the full screen:
// 800 - 20 = 780 wide, with 10 left on both sides. ScaledToReference doubles everything: the
// centre is 400 + 20 and the size 200x100, giving (320, 250).
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasLayoutTest,
    ::testing::Values(
        LayoutCase{"Centred", {800, 600}, {0, 0}, kMid, kMid, kMid, {0, 0}, {100, 50}, {350, 275, 100, 50}},
        LayoutCase{
            "CentredOnWiderScreen", {1000, 600}, {0, 0}, kMid, kMid, kMid, {0, 0}, {100, 50}, {450, 275, 100, 50}},
        LayoutCase{"MovedUpAndRight", {800, 600}, {0, 0}, kMid, kMid, kMid, {20, 30}, {100, 50}, {370, 245, 100, 50}},
        LayoutCase{
            "BottomLeftCorner", {800, 600}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 40}, {20, 530, 100, 40}},
        LayoutCase{
            "TopRightCorner", {800, 600}, {0, 0}, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}, {740, 10, 50, 50}},
        LayoutCase{
            "StretchWithMargins", {800, 600}, {0, 0}, {0, 0}, {1, 1}, kMid, {0, 0}, {-20, -40}, {10, 20, 780, 560}},
        LayoutCase{
            "StretchFollowsScreen", {1280, 720}, {0, 0}, {0, 0}, {1, 1}, kMid, {0, 0}, {-20, -40}, {10, 20, 1260, 680}},
        LayoutCase{"TopBar", {800, 600}, {0, 0}, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {0, 0, 800, 60}},
        LayoutCase{"RightHalf", {800, 600}, {0, 0}, {0.5f, 0}, {1, 1}, kMid, {0, 0}, {0, 0}, {400, 0, 400, 600}},
        LayoutCase{
            "ScaledToReference", {800, 600}, {400, 300}, kMid, kMid, kMid, {10, 0}, {100, 50}, {320, 250, 200, 100}},
        LayoutCase{"ScaledCornerKeepsCorner",
                   {1600, 1200},
                   {800, 600},
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-10, -10},
                   {50, 50},
                   {1480, 20, 100, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasTest, NestedBoxesPlaceInTheirParentsBox) {
  eng::SceneObject* canvas = MakeCanvas("HUD");
  eng::SceneObject* panel = MakeBox("Panel", canvas, {400, 300}, {200, 100});  // (300,250)-(500,350)
  eng::SceneObject* holder = world.CreateObject("Holder", panel);              // no UiBox: the panel's box
  eng::SceneObject* right = world.CreateObject("Right", holder);
  auto* rt = right->Attach<eng::UiBox>();
  rt->anchorLow = {0.5f, 0};
  rt->anchorHigh = {1, 1};
  rt->extraSize = {0, 0};
  // The anchors pick the panel's right half, x 400 to 500 and y 250 to 350. The first pair moves
  // the left and bottom edges in, the second the right and top: x 405 to 495 and y 260 to 340.
  rt->SetOffsets({5, 10}, {-5, -10});
  Rect r;
  ASSERT_TRUE(eng::ScreenRectOf(*right, r));
  EXPECT_EQ(r, (Rect{405, 260, 90, 80}));
  Rect not_on_canvas;
  // An object with no canvas above it has no place on the screen, and the call says so by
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

TEST_P(ButtonBindingTest, TapAndScriptedPressCallTheBoundOperations) {
  const BindingCase& c = GetParam();
  eng::SceneObject* canvas = MakeCanvas("HUD");
  MakeButton("Play", canvas, {400, 300}, {160, 60}, c.on_click);
  Frame();

  Tap({400, 300});
  EXPECT_EQ(probe->calls, c.calls);

  // The probe still holds the tap's calls, so the scripted press has to add exactly one more copy
  // of the list.
  std::vector<std::string> twice = c.calls;
  twice.insert(twice.end(), c.calls.begin(), c.calls.end());
  // Starts with text in it to show that a successful press empties the reason instead of leaving
  // it alone.
  std::string why = "unset";
  EXPECT_TRUE(eng::PressButton(world, "HUD/Play", &why));
  EXPECT_EQ(why, "");
  EXPECT_EQ(probe->calls, twice);

  // The button covers x 320 to 480 and y 270 to 330, so this lands on bare canvas.
  Tap({100, 100});  // elsewhere
  EXPECT_EQ(probe->calls, twice);
}

// Like Calls but without the array around it, so that a case can put several bindings into one
// list.
eng::Json Bind(const std::string& op, eng::Json arg = nullptr) {
  eng::Json b = {{"object", "Target"}, {"component", "GuiProbe"}, {"operation", op}};
  if (!arg.is_null()) b["arg"] = arg;
  return b;
}

// IntLiteralToFloat gives a whole JSON number to a float parameter, and it has to be converted
// rather than refused. None has an empty list: the press itself still succeeds, it just calls
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonBindingTest,
    ::testing::Values(BindingCase{"NoArgument", eng::Json::array({Bind("Ping")}), {"Ping()"}},
                      BindingCase{"Int", eng::Json::array({Bind("AddInt", 3)}), {"AddInt(3)"}},
                      BindingCase{"Float", eng::Json::array({Bind("AddFloat", 0.25)}), {"AddFloat(0.25)"}},
                      BindingCase{"IntLiteralToFloat", eng::Json::array({Bind("AddFloat", 2)}), {"AddFloat(2)"}},
                      BindingCase{"String", eng::Json::array({Bind("SetName", "whiskers")}), {"SetName(whiskers)"}},
                      BindingCase{"SeveralInOrder",
                                  eng::Json::array({Bind("SetName", "a"), Bind("AddInt", -1), Bind("Ping")}),
                                  {"SetName(a)", "AddInt(-1)", "Ping()"}},
                      BindingCase{"None", eng::Json::array(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasTest, AButtonThatRemovesItselfOnClickIsClickedOnceAndTouchedNoMore) {
  eng::SceneObject* canvas = MakeCanvas("UiRoot");
  auto* remover = world.CreateObject("Remover")->Attach<Remover>();
  eng::Json bind =
      eng::Json::array({{{"object", "Remover"}, {"component", "GuiTestRemover"}, {"operation", "Remove"}}});
  eng::Button* button = MakeButton("Close", canvas, {400, 300}, {100, 50}, bind);
  // Set after the button is made, since the binding refers to the Remover by name and the Remover
  // needs the finished object.
  remover->target = button->sceneObject();
  Down({400, 300});
  // In one frame the finger lifts (the click removes the button) and touches again.
  world.input.SetPointerButton(0, false);
  // Both changes are made before a single Frame, so the release and the new touch arrive together.
  // Up and Down could not do this, as a frame runs with each of them.
  world.input.SetPointerButton(0, true);
  Frame();
  EXPECT_EQ(remover->removed, 1);
  EXPECT_EQ(world.FindNamed("Close"), nullptr);
  // Ends the second touch, which began where the button had been. It must not count as another
  // click.
  Up({400, 300});
  EXPECT_EQ(remover->removed, 1);
}

TEST_F(CanvasTest, ScriptedPressOperationClicksLikeATap) {
  eng::SceneObject* canvas = MakeCanvas("HUD");
  eng::Button* b = MakeButton("Play", canvas, {400, 300}, {160, 60}, Calls("Ping"));
  Frame();
  // Reaches the button through the operation name alone, with no pointer involved, as a binding on
  // another object could.
  ASSERT_TRUE(eng::CallOperation(*b, "Press"));
  EXPECT_EQ(probe->calls, std::vector<std::string>{"Ping()"});
}

TEST_F(CanvasTest, PressNeedsDownAndUpOnTheSameButton) {
  eng::SceneObject* canvas = MakeCanvas("HUD");
  MakeButton("Play", canvas, {400, 300}, {160, 60}, Calls("Ping"));
  MakeButton("Quit", canvas, {400, 450}, {160, 60}, Calls("AddInt", 9));
  Frame();
  Down({400, 300});
  // Play saw the finger go down but not up, and Quit saw it come up but not go down, so neither
  // clicks.
  Up({400, 450});  // slid off onto another button
  // y 595 is below both buttons; Quit ends at 480.
  Down({400, 600 - 5});
  Up({400, 300});  // went down on nothing
  EXPECT_TRUE(probe->calls.empty());
  Down({400, 300});
  // Leaving the button does not cancel the press. What counts is that the finger is over the
  // button again when it lifts.
  MoveTo({700, 50});
  MoveTo({410, 310});
  Up({410, 310});  // left and came back
  EXPECT_EQ(probe->calls, std::vector<std::string>{"Ping()"});
}

// ---------------------------------------------------------------------------
// What takes a tap

struct RouteCase {
  const char* name;
  // Fills the HUD canvas before the first frame. It gets the fixture as well, for its Make helpers
  // and for adding further canvases.
  std::function<void(CanvasTest&, eng::SceneObject* canvas)> build;
  std::vector<std::string> calls;  // after a tap at (400, 300)
};

class CanvasRouteTest : public CanvasTest, public ::testing::WithParamInterface<RouteCase> {};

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
                  [](CanvasTest& t, eng::SceneObject* c) {
                    // The two boxes are shifted against each other but both cover (400, 300), so
                    // the tap has to choose between them.
                    t.MakeButton("First", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 1));
                    t.MakeButton("Second", c, {420, 310}, {200, 100}, CanvasTest::Calls("AddInt", 2));
                  },
                  {"AddInt(2)"}},
        RouteCase{
            "ChildInFrontOfParent",
            [](CanvasTest& t, eng::SceneObject* c) {
              eng::Button* outer = t.MakeButton("Outer", c, {400, 300}, {300, 200}, CanvasTest::Calls("AddInt", 1));
              // The centre given here does not matter. MakeBox would place it from the screen's
              // corner, so the anchors and offset are set again below, relative to the outer
              // button.
              eng::Button* inner =
                  t.MakeButton("Inner", outer->sceneObject(), {0, 0}, {50, 50}, CanvasTest::Calls("AddInt", 2));
              auto* rt = inner->sceneObject()->Get<eng::UiBox>();
              rt->anchorLow = rt->anchorHigh = {0.5f, 0.5f};  // centred in the outer button
              rt->offset = {0, 0};
            },
            {"AddInt(2)"}},
        RouteCase{"HigherSortingOrderInFront",
                  [](CanvasTest& t, eng::SceneObject* c) {
                    c->Get<eng::UiRoot>()->drawOrder = 5;
                    t.MakeButton("High", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 5));
                    // Draw order is compared before the order of creation: 1 stays behind 5
                    // although this canvas is the newer one.
                    eng::SceneObject* low = t.MakeCanvas("Low", 1);  // made later, still behind
                    t.MakeButton("LowButton", low, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 1));
                  },
                  {"AddInt(5)"}},
        RouteCase{"PanelImageInFrontBlocks",
                  [](CanvasTest& t, eng::SceneObject* c) {
                    t.MakeButton("Play", c, {400, 300}, {200, 100}, CanvasTest::Calls("Ping"));
                    // A plain image catches the pointer by default. The popup is a sibling of the
                    // button rather than its child, so the tap stops there and is not passed on.
                    t.MakeBox("Popup", c, {400, 300}, {400, 300})->AttachByName("Image");
                  },
                  {}},
        RouteCase{"PanelWithoutRaycastLetsThrough",
                  [](CanvasTest& t, eng::SceneObject* c) {
                    t.MakeButton("Play", c, {400, 300}, {200, 100}, CanvasTest::Calls("Ping"));
                    auto* img =
                        static_cast<eng::Image*>(t.MakeBox("Shade", c, {400, 300}, {400, 300})->AttachByName("Image"));
                    // With this off the image is still drawn but is skipped when looking for what
                    // lies under the pointer.
                    img->catchesPointer = false;
                  },
                  {"Ping()"}},
        RouteCase{"LabelOnButtonPassesToButton",
                  [](CanvasTest& t, eng::SceneObject* c) {
                    eng::Button* b = t.MakeButton("Play", c, {400, 300}, {200, 100}, CanvasTest::Calls("Ping"));
                    auto* text = static_cast<eng::Text*>(
                        b->world().CreateObject("Label", b->sceneObject())->AttachByName("Text"));
                    text->text = "Play";
                    // Makes the label itself the front-most widget under the tap. It has no click
                    // of its own, so the tap goes up to the button that is its parent.
                    text->catchesPointer = true;
                  },
                  {"Ping()"}},
        RouteCase{
            "NotInteractableButtonSwallows",
            [](CanvasTest& t, eng::SceneObject* c) {
              t.MakeButton("Back", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 1));
              // A button that is not interactable still takes the tap. Nothing is clicked, and
              // Back does not get it either.
              t.MakeButton("Locked", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 2))->interactable = false;
            },
            {}},
        // The router keeps widgets in the order they switched on; what is in
        // front is still the hierarchy's and the canvases' order.
        RouteCase{"ShownAgainBehindStaysBehind",
                  [](CanvasTest& t, eng::SceneObject* c) {
                    eng::Button* back = t.MakeButton("Back", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 1));
                    t.MakeButton("Front", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 2));
                    // Switching off and on again puts Back after Front in the router's list. Front
                    // must still win, because it is the later sibling.
                    back->sceneObject()->SetActiveOwn(false);
                    back->sceneObject()->SetActiveOwn(true);
                  },
                  {"AddInt(2)"}},
        RouteCase{"CanvasShownAgainKeepsItsPlace",
                  [](CanvasTest& t, eng::SceneObject* c) {
                    t.MakeButton("Under", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 1));
                    eng::SceneObject* later = t.MakeCanvas("Later");  // same sorting order, joined later: in front
                    t.MakeButton("Over", later, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 2));
                    // The same for a whole canvas: its widgets rejoin the list last, yet Later
                    // keeps its place in front.
                    c->SetActiveOwn(false);
                    c->SetActiveOwn(true);
                  },
                  {"AddInt(2)"}},
        RouteCase{"DisabledButtonComponentStillBlocksWithItsImage",
                  [](CanvasTest& t, eng::SceneObject* c) {
                    t.MakeButton("Back", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 1));
                    // Switches off the Button component and leaves the Image on the same object,
                    // which goes on catching the tap in front of Back.
                    t.MakeButton("Off", c, {400, 300}, {200, 100}, CanvasTest::Calls("AddInt", 2))->SetEnabled(false);
                  },
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The router's own list of widgets follows their switch steps: hiding,
// showing and destroying objects, switching a widget off, a scene's end.
TEST_F(CanvasTest, WidgetsJoinAndLeaveTheRoutersListAsTheySwitch) {
  eng::UiRouter& router = gui.router();
  eng::SceneObject* hud = MakeCanvas("HUD");
  eng::Button* play = MakeButton("Play", hud, {400, 300}, {200, 100}, Calls("Ping"));  // an Image and a Button
  eng::Button* quit = MakeButton("Quit", hud, {400, 500}, {200, 100}, Calls("Ping"));
  // Two widgets on each of the two buttons. The counts are read without a Frame in between, so
  // joining and leaving have to happen at the switch itself.
  EXPECT_EQ(router.widgetCount(), 4u);
  // Hiding the canvas object takes the widgets of its children out as well.
  hud->SetActiveOwn(false);
  EXPECT_EQ(router.widgetCount(), 0u);
  hud->SetActiveOwn(true);
  EXPECT_EQ(router.widgetCount(), 4u);
  play->SetEnabled(false);
  // Play's image and Quit's two widgets remain.
  EXPECT_EQ(router.widgetCount(), 3u);
  world.DestroyAtOnce(quit->sceneObject());
  // Destroying Quit's object removes both of its widgets, leaving Play's image.
  EXPECT_EQ(router.widgetCount(), 1u);
  Frame();
  Tap({400, 300});  // only the image is left: it takes the tap and nothing clicks
  EXPECT_TRUE(probe->calls.empty());
  play->SetEnabled(true);
  Frame();
  Tap({400, 300});
  EXPECT_EQ(probe->calls, std::vector<std::string>{"Ping()"});
}

// ---------------------------------------------------------------------------
// Hidden canvases and widgets

struct HiddenCase {
  const char* name;
  // A plain function pointer is enough, since the cases capture nothing. Each case hides either
  // the canvas or the button's object.
  void (*hide)(eng::SceneObject* front_canvas, eng::Button* front);
  // Looked for as a part of the message, so the rest of the wording may change.
  const char* why;  // PressButton's reason
};

class HiddenTest : public CanvasTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenTest, HiddenCanvasOrButtonNeitherDrawsNorTakesAPress) {
  const HiddenCase& c = GetParam();
  eng::SceneObject* back = MakeCanvas("Back", 0);
  MakeButton("Under", back, {400, 300}, {200, 100}, Calls("AddInt", 1));
  eng::SceneObject* front = MakeCanvas("Pause", 10);
  eng::Button* resume = MakeButton("Resume", front, {400, 300}, {200, 100}, Calls("AddInt", 2));
  Frame();
  // One image per button: the Button component adds no drawing of its own.
  ASSERT_EQ(gui.drawList().size(), 2u);  // two images

  // Hidden after a frame in which it was drawn and could be pressed, so anything kept from that
  // frame would show up below.
  c.hide(front, resume);
  Tap({400, 300});
  EXPECT_EQ(probe->calls, std::vector<std::string>{"AddInt(1)"}) << "the press goes to what is behind";
  EXPECT_EQ(gui.drawList().size(), 1u) << "only the back canvas draws";
  std::string why;
  // The path still finds a hidden object: the reason must be that it is inactive, not that there
  // is no such object.
  EXPECT_FALSE(eng::PressButton(world, "Pause/Resume", &why));
  EXPECT_NE(why.find(c.why), std::string::npos) << why;
  EXPECT_NE(why.find("Pause/Resume"), std::string::npos) << why;
  EXPECT_EQ(probe->calls.size(), 1u);

  // Shown again: it draws and takes presses again.
  front->SetActiveOwn(true);
  // A case hides just one of the two objects; switching both on serves either case.
  resume->sceneObject()->SetActiveOwn(true);
  Tap({400, 300});
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"AddInt(1)", "AddInt(2)"}));
}

// In the first case the button's own object stays switched on and is inactive through its parent.
// The reason has to be the same as when the object itself is switched off.
INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenTest,
    ::testing::Values(HiddenCase{"CanvasObjectInactive",
                                 [](eng::SceneObject* canvas, eng::Button*) { canvas->SetActiveOwn(false); },
                                 "inactive"},
                      HiddenCase{"ButtonObjectInactive",
                                 [](eng::SceneObject*, eng::Button* b) { b->sceneObject()->SetActiveOwn(false); },
                                 "inactive"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  const char* path;
  // Applied to the Play button before the frame, whichever object the path names.
  void (*change)(eng::Button*);
  const char* why;
};

class PressButtonRefusedTest : public CanvasTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PressButtonRefusedTest, SaysWhyAndCallsNothing) {
  const RefusedCase& c = GetParam();
  eng::SceneObject* canvas = MakeCanvas("HUD");
  eng::Button* b = MakeButton("Play", canvas, {400, 300}, {200, 100}, Calls("Ping"));
  // An object that exists but carries no Button, for the case that asks for one there.
  MakeBox("Label", canvas, {100, 100}, {10, 10});
  c.change(b);
  Frame();
  std::string why;
  EXPECT_FALSE(eng::PressButton(world, c.path, &why));
  EXPECT_NE(why.find(c.why), std::string::npos) << why;
  EXPECT_NE(why.find(c.path), std::string::npos) << why;
  EXPECT_TRUE(probe->calls.empty());
  // The reason is optional: without somewhere to put it the press is still refused.
  EXPECT_FALSE(eng::PressButton(world, c.path)) << "no reason asked for";
}

// HUD/Ply has a canvas that exists and a last part that does not. Disabled and not interactable
// both stop the press but are reported apart, as one switches the component off and the other is a
// setting of a working button.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressButtonRefusedTest,
    ::testing::Values(RefusedCase{"NoSuchObject", "HUD/Ply", [](eng::Button*) {}, "no object"},
                      RefusedCase{"NoButtonOnIt", "HUD/Label", [](eng::Button*) {}, "has no Button"},
                      RefusedCase{"ButtonDisabled", "HUD/Play", [](eng::Button* b) { b->SetEnabled(false); },
                                  "disabled"},
                      RefusedCase{"NotInteractable", "HUD/Play", [](eng::Button* b) { b->interactable = false; },
                                  "not interactable"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Sliders and toggles

struct SliderCase {
  const char* name;
  bool whole_numbers;
  float down_x;
  // A real drag may go to x 0, so the marker for no drag has to lie far outside the screen.
  float drag_x;  // < -1000: no drag
  float expect;
};

class CanvasSliderTest : public CanvasTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(CanvasSliderTest, DraggingSetsTheValueAndTheFill) {
  const SliderCase& c = GetParam();
  eng::SceneObject* canvas = MakeCanvas("Options");
  eng::SceneObject* o = MakeBox("Volume", canvas, {400, 300}, {200, 20});  // x 300..500
  auto* slider = static_cast<eng::Slider*>(o->AttachByName("Slider"));
  eng::SceneObject* fill_o = world.CreateObject("Fill", o);
  fill_o->AttachByName("Image");
  guitest::SetField(*slider, "fill", "Options/Volume/Fill", ctx);
  guitest::SetField(*slider, "onChange", Calls("Ping"), ctx);
  slider->minValue = 0;
  slider->maxValue = 10;
  // A start value that differs from both ends of the range, so that a change to either one is
  // seen.
  slider->value = 3;
  slider->integersOnly = c.whole_numbers;
  Frame();

  Down({c.down_x, 300});
  // y 420 is well below the bar, which spans 290 to 310. Once held, the slider follows x alone.
  if (c.drag_x > -1000) MoveTo({c.drag_x, 420});
  Up({c.drag_x > -1000 ? c.drag_x : c.down_x, 300});
  EXPECT_NEAR(slider->value, c.expect, 1e-4f);
  // The range starts at 0, so the filled fraction is simply the value over 10.
  EXPECT_NEAR(fill_o->Get<eng::Image>()->filled, c.expect / 10, 1e-4f);
  EXPECT_EQ(probe->calls.empty(), c.expect == 3) << "onChange runs when the value changes";
}

// 200 pixels stand for 10 units, so one unit is 20 pixels. 412 gives 5.6, which rounds to 6.
// Dragging to 900 would give 30 and is held at 10; dragging to 0 would give -15 and is held at 0.
// 360 gives the starting 3, so onChange stays silent. The last case goes down at 600, off the bar,
// and sliding onto it afterwards changes nothing.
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
  eng::SceneObject* canvas = MakeCanvas("Options");
  eng::SceneObject* o = MakeBox("Volume", canvas, {400, 300}, {200, 20});
  auto* slider = o->Attach<eng::Slider>();
  slider->fill = world.CreateObject("Fill", o)->Attach<eng::Image>();
  slider->handle = MakeBox("Handle", o, {0, 0}, {10, 10})->Get<eng::UiBox>();
  // A range that does not start at 0 shows that the minimum is taken off first: (1 + 2) / 4 =
  // 0.75.
  slider->minValue = -2;
  slider->maxValue = 2;
  Frame();
  // Written straight to the field with no setter, so the fill and handle can catch up only in the
  // next frame.
  slider->value = 1;
  Frame();
  EXPECT_FLOAT_EQ(slider->fill->filled, 0.75f);
  // Both x anchors get the same fraction, so the handle moves along the bar without being
  // stretched.
  EXPECT_FLOAT_EQ(slider->handle->anchorLow.x, 0.75f);
  EXPECT_FLOAT_EQ(slider->handle->anchorHigh.x, 0.75f);
  slider->SetValue(7);
  EXPECT_FLOAT_EQ(slider->value, 2) << "clamped";
}

TEST_F(CanvasTest, ToggleFlipsOnTapAndShowsItsCheckMark) {
  eng::SceneObject* canvas = MakeCanvas("Options");
  eng::SceneObject* o = MakeBox("Music", canvas, {400, 300}, {40, 40});
  o->AttachByName("Image");
  auto* toggle = static_cast<eng::Toggle*>(o->AttachByName("Toggle"));
  eng::SceneObject* check = world.CreateObject("Check", o);
  check->AttachByName("Image");
  guitest::SetField(*toggle, "graphic", "Options/Music/Check", ctx);
  guitest::SetField(*toggle, "onChange", Calls("SetName", "music"), ctx);
  // Set after onChange is bound. The list at the end holds just the two taps, so loading the state
  // must not call the binding.
  guitest::SetField(*toggle, "isOn", false, ctx);
  Frame();
  // The check mark's image is switched off through its component, while its object stays active.
  EXPECT_FALSE(check->Get<eng::Image>()->enabled());

  Tap({400, 300});
  EXPECT_TRUE(toggle->isOn);
  EXPECT_TRUE(check->Get<eng::Image>()->enabled());
  Tap({400, 300});
  EXPECT_FALSE(toggle->isOn);
  EXPECT_FALSE(check->Get<eng::Image>()->enabled());
  // The argument is the fixed one from the binding, not the new state, so turning on and turning
  // off leave the same entry.
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"SetName(music)", "SetName(music)"}));
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(CanvasTest, CanvasesDrawBySortingOrderAndBehindTheImmediateGui) {
  // Attached by type and named in no binding, so it needs no registration.
  struct Overlay : eng::Component {
    void OnGuiPass() override { eng::Gui::Label({0, 0, 100, 20}, "fps"); }
  };
  // Made before the canvas that has to be drawn first, so the order of creation would give the
  // wrong result.
  eng::SceneObject* top = MakeCanvas("Top", 3);
  auto* top_img = MakeBox("A", top, {100, 100}, {10, 10})->Attach<eng::Image>();
  top_img->color = eng::Color::Red();
  eng::SceneObject* bottom = MakeCanvas("Bottom", -1);
  auto* text = MakeBox("B", bottom, {100, 100}, {100, 20})->Attach<eng::Text>();
  text->text = "Rats: 4";
  text->fontSize = 20;
  text->alignment = eng::TextAlign::MidRight;
  auto* half = MakeBox("C", bottom, {300, 300}, {100, 20})->Attach<eng::Image>();
  // The box is x 250 to 350, and a quarter of its 100 pixels leaves 25, measured from the left
  // edge.
  half->filled = 0.25f;
  world.CreateObject("Overlay")->Attach<Overlay>();
  Frame();
  // A second frame shows that the draw list is started afresh: there are still four entries, not
  // eight.
  Frame();
  const auto& ops = gui.drawList();
  ASSERT_EQ(ops.size(), 4u);
  // The Bottom canvas comes first with its children in sibling order, then Top, then the
  // immediate-mode label over both canvases.
  EXPECT_EQ(ops[0].text, "Rats: 4");
  EXPECT_EQ(ops[0].fontSize, 20);
  EXPECT_EQ(ops[0].alignment, eng::TextAlign::MidRight);
  EXPECT_EQ(ops[1].rect, (Rect{250, 290, 25, 20})) << "a quarter filled from the left";
  EXPECT_EQ(ops[2].color, eng::Color::Red());
  EXPECT_EQ(ops[3].text, "fps");
}

// The skin's pieces on a canvas: a rounded block with its edge drawn under
// it (the edge keeps its colour when the button's tint darkens the face), and
// a text sized by its role at the screen's density rather than by fontSize.
TEST_F(CanvasTest, RoundedBlocksDrawTheirEdgeBehindAndTextTakesItsRole) {
  // Needed for the text check at the end, where millimetres become pixels at 300 / 25.4 per
  // millimetre.
  world.device().SetDotsPerInch(300);
  eng::SceneObject* canvas = MakeCanvas("Menu");
  auto* face = MakeBox("Face", canvas, {400, 300}, {200, 80})->Attach<eng::Image>();
  face->color = eng::Color(1, 0.6f, 0.2f, 1);
  // A fraction of the box's shorter side: 0.25 * 80 = 20 pixels.
  face->rounding = 0.25f;
  face->shadowColor = eng::Color(0.5f, 0.2f, 0, 1);
  face->shadowDepth = 6;
  // Multiplied into the face's colour when it is drawn: red becomes 1 * 0.8 = 0.8. The shadow
  // colour is left out of this.
  face->stateTint = eng::Color(0.8f, 0.8f, 0.8f, 1);  // held down
  auto* plain = MakeBox("Plain", canvas, {100, 100}, {50, 50})->Attach<eng::Image>();
  auto* label = MakeBox("Label", canvas, {400, 500}, {300, 60})->Attach<eng::Text>();
  label->text = "Settings";
  // Deliberately set, to show that the role decides the size when both are given.
  label->fontSize = 14;
  label->textRole = eng::TextRole::Heading;
  Frame();
  const auto& ops = gui.drawList();
  // The face makes two entries because it has a shadow; the plain image, with its default
  // settings, makes one.
  ASSERT_EQ(ops.size(), 4u);  // edge, face, plain block, text
  // The face's top is 300 - 40 = 260, and the shadow depth of 6 puts the edge at 266 with the same
  // size.
  EXPECT_EQ(ops[0].rect, (Rect{300, 266, 200, 80})) << "the edge, 6 units lower";
  EXPECT_EQ(ops[0].color, eng::Color(0.5f, 0.2f, 0, 1)) << "not tinted";
  EXPECT_FLOAT_EQ(ops[0].rounding, 20);
  EXPECT_EQ(ops[1].rect, (Rect{300, 260, 200, 80}));
  EXPECT_FLOAT_EQ(ops[1].rounding, 20) << "a quarter of the 80-pixel side";
  EXPECT_FLOAT_EQ(ops[1].color.r, 0.8f) << "the face takes the tint";
  EXPECT_FLOAT_EQ(ops[2].rounding, 0) << "square by default, with no edge";
  EXPECT_NEAR(ops[3].fontSize, eng::TypeScale::Default().headingMillimetres * 300 / 25.4f, 0.01f);
  (void)plain;
}

}  // namespace
