// The record of what the last frame showed: every immediate-mode call in
// draw order with its kind, text, rectangle, colour, texture, depth and the
// component that drew it; every retained widget with its text or texture and
// rectangle; and the dump's form of both.
#include <memory>

#include "engine/render.h"
#include "gui_fixture.h"

using eng::Gui;
using eng::GuiItemShown;
using eng::Rect;
using eng::Vec2;

namespace {

using Kind = GuiItemShown::Kind;

// The texture's name is what the record and the dump report for it, so the tests recognise a
// picture by the string given here. The 16 by 16 size plays no part in the checks.
std::shared_ptr<eng::Texture> Picture(const std::string& name) {
  return std::make_shared<eng::Texture>(16, 16, eng::PixelFormat::Rgba8, name);
}

// Draws one of each immediate-mode call, the first two behind the rest.
class EveryCall : public eng::Component {
 public:
  std::shared_ptr<eng::Texture> picture = Picture("paw");
  std::shared_ptr<eng::Texture> icon = Picture("bell");
  // Filled in by the test that checks colours. Other tests leave it as a default style.
  eng::Style tinted;
  float volume = 0.25f;
  // Gui::order and Gui::color are shared state that stays in force until assigned again, so the
  // order of these lines matters. The two calls at depth 5 come first in the record because a
  // larger depth is drawn earlier.
  void OnGuiPass() override {
    Gui::order = 5;
    Gui::Box({0, 0, 800, 100}, "Top bar");
    Gui::DrawTexture({10, 10, 32, 32}, picture);
    Gui::order = 0;
    Gui::Label({20, 120, 200, 40}, "Score : 0");
    Gui::Button({20, 200, 160, 48}, "Resume");
    Gui::Button({200, 200, 48, 48}, icon);
    // Halves the alpha of the next label and is put back to white straight after, so the slide bar
    // is not tinted too.
    Gui::color = {1, 1, 1, 0.5f};
    Gui::Label({20, 300, 200, 40}, "Half seen", tinted);
    Gui::color = eng::Color::White();
    // The returned value is fed back in on the next pass. No test here presses this bar, so it
    // stays at 0.25, which the tests then read from the record.
    volume = Gui::SlideBar({20, 400, 300, 20}, volume, 0, 1);
  }
};

// One label, on its own object, to tell drawers apart.
class OneLabel : public eng::Component {
 public:
  std::string text = "Best   : 3";
  void OnGuiPass() override { Gui::Label({600, 20, 180, 40}, text); }
};

// Runs during static initialisation, before the tests start. The names registered here are the
// ones the record gives in its component field. Neither class registers fields, hence the empty
// lambdas.
const bool kRegistered = [] {
  eng::RegisterComponent<EveryCall>("ShownTestCalls", [](auto&) {});
  eng::RegisterComponent<OneLabel>("ShownTestLabel", [](auto&) {});
  return true;
}();

class FrameShownTest : public guitest::GuiTest {};

struct ItemCase {
  Kind kind;
  const char* text;
  Rect rect;
  const char* texture;
  int order;
};

TEST_F(FrameShownTest, EveryCallIsRecordedOnceInDrawOrderWithWhatItShowed) {
  eng::SceneObject* hud = world.CreateObject("HUD");
  auto* calls = hud->Attach<EveryCall>();
  calls->tinted.normal.textColor = {1, 0, 0, 1};
  Frame();
  // The point is the centre of the "Resume" button. A tap runs two frames, one with a pointer-down
  // pass and one with a pointer-up pass, and the list must still hold seven items afterwards.
  Tap({100, 224});  // the pointer passes of a tap add nothing to the record

  // Back to front: the larger depth first, call order within a depth.
  const ItemCase expected[] = {
      {Kind::Box, "Top bar", {0, 0, 800, 100}, "", 5},       {Kind::Texture, "", {10, 10, 32, 32}, "paw", 5},
      {Kind::Label, "Score : 0", {20, 120, 200, 40}, "", 0}, {Kind::Button, "Resume", {20, 200, 160, 48}, "", 0},
      {Kind::Button, "", {200, 200, 48, 48}, "bell", 0},     {Kind::Label, "Half seen", {20, 300, 200, 40}, "", 0},
      {Kind::SlideBar, "", {20, 400, 300, 20}, "", 0},
  };
  const auto& items = gui.frameShown().items;
  // Stops the test on a wrong count, so the loop below can't index past the end of the expected
  // list.
  ASSERT_EQ(items.size(), std::size(expected));
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i) + " " + eng::GuiItemKindName(expected[i].kind));
    EXPECT_EQ(items[i].kind, expected[i].kind);
    EXPECT_EQ(items[i].text, expected[i].text);
    EXPECT_EQ(items[i].rect, expected[i].rect);
    EXPECT_EQ(items[i].texture, expected[i].texture);
    EXPECT_EQ(items[i].order, expected[i].order);
    EXPECT_EQ(items[i].component, "ShownTestCalls");
    EXPECT_EQ(items[i].object, "HUD");
  }
  // Red (1, 0, 0, 1) times the tint (1, 1, 1, 0.5) gives (1, 0, 0, 0.5).
  EXPECT_EQ(items[5].color, (eng::Color{1, 0, 0, 0.5f})) << "the style's text colour, tinted by Gui::color";
  EXPECT_FLOAT_EQ(items[6].value, 0.25f);
}

TEST_F(FrameShownTest, TheRecordIsTheLastFramesOnly) {
  auto* label = world.CreateObject("Best")->Attach<OneLabel>();
  Frame();
  // A second identical frame: a record that piled up would hold two items here instead of one.
  Frame();
  ASSERT_EQ(gui.frameShown().items.size(), 1u);
  label->text = "Best   : 4";
  Frame();
  ASSERT_EQ(gui.frameShown().items.size(), 1u);
  EXPECT_EQ(gui.frameShown().items[0].text, "Best   : 4");
  label->SetEnabled(false);
  Frame();
  EXPECT_TRUE(gui.frameShown().items.empty()) << "a switched-off drawer shows nothing";
}

// The object field is a path from the root joined with slashes. Both labels have the same depth,
// so they keep call order, with the object created first in front of the list.
TEST_F(FrameShownTest, EachItemNamesTheComponentThatDrewIt) {
  eng::SceneObject* hud = world.CreateObject("HUD");
  world.CreateObject("Score", hud)->Attach<OneLabel>()->text = "Score : 1";
  world.CreateObject("Best", hud)->Attach<OneLabel>();
  Frame();
  Frame();
  const auto& items = gui.frameShown().items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].object, "HUD/Score");
  EXPECT_EQ(items[0].component, "ShownTestLabel");
  EXPECT_EQ(items[0].text, "Score : 1");
  EXPECT_EQ(items[1].object, "HUD/Best");
}

TEST_F(FrameShownTest, AHoveredButtonRecordsItsHoverTextColour) {
  eng::Style look;
  look.normal.textColor = {1, 1, 1, 1};
  look.hover.textColor = {0, 1, 0, 1};
  struct Hover : eng::Component {
    // Points at the test's local style, which must stay alive for as long as frames are run.
    eng::Style* style = nullptr;
    void OnGuiPass() override { Gui::Button({0, 0, 100, 50}, "Play", *style); }
  };
  world.CreateObject("Menu")->Attach<Hover>()->style = &look;
  // Well outside the button's 100 by 50 area, so the first look recorded is the normal one. The
  // later point (50, 25) is its centre.
  world.input.SetPointer({500, 500});
  Frame();
  Frame();
  EXPECT_EQ(gui.frameShown().items.at(0).color, look.normal.textColor);
  world.input.SetPointer({50, 25});
  Frame();
  EXPECT_EQ(gui.frameShown().items.at(0).color, look.hover.textColor);
}

TEST_F(FrameShownTest, RetainedWidgetsAreRecordedWithTheirTextAndRectangle) {
  eng::SceneObject* canvas = world.CreateObject("Canvas");
  canvas->AttachByName("UiRoot");
  eng::SceneObject* title = world.CreateObject("Title", canvas);
  auto* box = static_cast<eng::UiBox*>(title->AttachByName("UiBox"));
  box->anchorLow = box->anchorHigh = {0, 0};
  // The offset is measured upwards from the bottom-left anchor: 550 up on a 600-pixel screen is 50
  // from the top. With a size of 300 by 60 the rectangle starts at (400 - 150, 50 - 30) = (250,
  // 20).
  box->offset = {400, 600 - 50};  // centre at (400, 50) from the top-left
  box->extraSize = {300, 60};
  auto* image = static_cast<eng::Image*>(title->AttachByName("Image"));
  image->texture = Picture("title_plate");
  auto* text = static_cast<eng::Text*>(title->AttachByName("Text"));
  text->text = "Cat City";
  Frame();

  const auto& widgets = gui.frameShown().widgets;
  // Two widgets on the same object are recorded separately, here in the order they were attached,
  // and both carry the rectangle of the object's box.
  ASSERT_EQ(widgets.size(), 2u);
  EXPECT_EQ(widgets[0].object, "Canvas/Title");
  EXPECT_EQ(widgets[0].type, "Image");
  EXPECT_EQ(widgets[0].texture, "title_plate");
  EXPECT_EQ(widgets[1].type, "Text");
  EXPECT_EQ(widgets[1].text, "Cat City");
  for (const auto& w : widgets) EXPECT_EQ(w.rect, (Rect{250, 20, 300, 60})) << w.type;

  text->text = "Paused";
  Frame();
  EXPECT_EQ(gui.frameShown().widgets.at(1).text, "Paused") << "the text shown now, not the first";
}

TEST_F(FrameShownTest, TheDumpFormNamesEveryFieldAndWritesNumbersByTheCodecs) {
  world.CreateObject("HUD")->Attach<EveryCall>();
  Frame();
  Frame();
  eng::Json j = eng::FrameShownJson(gui.frameShown());
  ASSERT_EQ(j["items"].size(), 7u);
  // Compares the whole object, so an added or dropped key fails as well as a wrong value.
  EXPECT_EQ(j["items"][0], (eng::Json{{"kind", "box"},
                                      {"text", "Top bar"},
                                      {"rect", {0.0, 0.0, 800.0, 100.0}},
                                      {"color", {1.0, 1.0, 1.0, 1.0}},
                                      {"texture", ""},
                                      {"order", 5},
                                      {"component", "ShownTestCalls"},
                                      {"object", "HUD"}}));
  EXPECT_EQ(j["items"][6]["kind"], "slideBar");
  EXPECT_EQ(j["items"][6]["value"], 0.25);
  EXPECT_FALSE(j["items"][0].contains("value")) << "only a slide bar has a value";
  // Without retained widgets the key still holds an empty list.
  EXPECT_EQ(j["widgets"], eng::Json::array());
}

}  // namespace
