// The link window: where it and its buttons sit, opening and closing, what
// its buttons open, and that it lies in front of controls at depth 0.
#include "game/achievements/window.h"

#include <filesystem>

#include "engine/scene_file.h"
#include "game/achievements/links.h"
#include "support/overlay_world.h"

namespace {

using game::Window;

// A depth-0 button under the window, counting its presses.
class BehindButton : public eng::Component {
 public:
  eng::Rect rect;
  int presses = 0;
  void OnGuiPass() override {
    if (eng::Gui::Button(rect, "behind")) ++presses;
  }
};

class WindowTest : public test_support::OverlayWorld {
 protected:
  Window* Make(bool start_active) {
    window = world.CreateObject("Window")->Attach<Window>();
    window->size = {600, 400};
    window->buttonPosition = {560, 10};
    window->startActive = start_active;
    window->texture = picture;
    // Size and startActive have to be set before this frame, since the window takes its position
    // and its first open state from them.
    Frames(1);
    return window;
  }
  std::string PageLink() const {
    game::LinkSettings links;
    // Uses EXPECT because ASSERT returns without a value and cannot be used in a function that
    // returns a string. Reading the shipped file keeps the expected link in step with the content.
    EXPECT_EQ(game::ReadLinkSettings(eng::DefaultSceneFileSettings().contentRoot + "/links.json", links), "");
    return links.pageLink;
  }
  static eng::Vec2 Middle(const eng::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

  std::shared_ptr<eng::Texture> picture = Picture(600, 400, "about");
  Window* window = nullptr;
};

TEST_F(WindowTest, CentredOnTheScreenWithItsButtonsInside) {
  Make(true);
  // On a 1280 by 720 screen, (1280 - 600) / 2 = 340 and (720 - 400) / 2 = 160.
  EXPECT_EQ(window->topLeft(), eng::Vec2(340, 160));
  ASSERT_EQ(window->linkButtons().size(), 2u);
  EXPECT_EQ(window->linkButtons()[0].skin, "pageLink");
  // Relative to the window's corner this button is at (410, 260), so its right edge at 936 stays
  // just inside the window's at 940.
  EXPECT_EQ(window->ScreenRect(window->linkButtons()[0]), (eng::Rect{750, 420, 186, 47}));
  EXPECT_EQ(window->linkButtons()[1].skin, "assetLink");
  EXPECT_EQ(window->ScreenRect(window->linkButtons()[1]), (eng::Rect{490, 420, 186, 47}));
  EXPECT_EQ(window->linkButtons()[1].url, "");
  EXPECT_EQ(DrawsOf(picture), (std::vector<eng::Rect>{{340, 160, 600, 400}}));
  // Fixed before the first frame.
  world.device().SetScreenSize(1920, 1080);
  Frames(1);
  // Centring again on the new size would have given (660, 340).
  EXPECT_EQ(window->topLeft(), eng::Vec2(340, 160));
}

TEST_F(WindowTest, ChangeTwiceLeavesItAsItWas) {
  for (bool start : {false, true}) {
    Make(start);
    window->Change();
    EXPECT_EQ(window->open(), !start);
    window->Change();
    EXPECT_EQ(window->open(), start);
    // Make adds a new window each time, so the old one is removed before the second pass.
    world.DestroyAtOnce(window->sceneObject());
  }
}

TEST_F(WindowTest, AClosedWindowDrawsNothingAndItsButtonsDoNotAnswer) {
  Make(false);
  EXPECT_TRUE(DrawsOf(picture).empty());
  // Taps where the page button would be if the window were open.
  Tap(Middle(window->ScreenRect(window->linkButtons()[0])));
  EXPECT_TRUE(LogLinesStartingWith("OpenAddress").empty());
  window->Show();
  Frames(1);
  EXPECT_EQ(DrawsOf(picture).size(), 1u);
  window->Hide();
  Frames(1);
  EXPECT_TRUE(DrawsOf(picture).empty());
}

TEST_F(WindowTest, ThePageButtonOpensThePageAndTheAssetButtonNothing) {
  Make(true);
  // The asset button's url is empty, so its tap must log nothing. It goes first, while the log is
  // still free of opened links.
  Tap(Middle(window->ScreenRect(window->linkButtons()[1])));
  EXPECT_TRUE(LogLinesStartingWith("OpenAddress").empty());
  Tap(Middle(window->ScreenRect(window->linkButtons()[0])));
  EXPECT_EQ(LogLinesStartingWith("OpenAddress"), (std::vector<std::string>{"OpenAddress " + PageLink()}));
  EXPECT_TRUE(window->open());
}

TEST_F(WindowTest, TheCloseButtonClosesIt) {
  Make(true);
  // The window's corner plus buttonPosition gives the close button's corner, and a few pixels more
  // land inside it, at (915, 186).
  Tap({340 + 560 + 15, 160 + 10 + 16});
  EXPECT_FALSE(window->open());
  EXPECT_TRUE(DrawsOf(picture).empty());
}

TEST_F(WindowTest, ItCoversControlsAtDepthZero) {
  auto* behind = world.CreateObject("Behind")->Attach<BehindButton>();
  // Spans x 700 to 1000 and y 400 to 500, so it contains the page button's middle at (843, 443.5)
  // and both buttons compete for that tap.
  behind->rect = {700, 400, 300, 100};  // under the page button
  Make(true);
  Tap(Middle(window->ScreenRect(window->linkButtons()[0])));
  EXPECT_EQ(behind->presses, 0);
  EXPECT_EQ(LogLinesStartingWith("OpenAddress").size(), 1u);
  window->Hide();
  Frames(1);
  // This point is left of the page button but within the area the window covered, so the press
  // shows that a hidden window no longer blocks it.
  Tap({710, 410});
  EXPECT_EQ(behind->presses, 1);
}

TEST(WebAddressTest, OnlyHttpAndHttpsWithSomethingAfterThem) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {{"https://a.example.com", true},
               {"HTTP://a.example.com/x?y=1", true},
               {"", false},
               {"https://", false},
               {"ftp://a.example.com", false},
               {"javascript:alert(1)", false},
               {"file:///etc/passwd", false},
               {"https://a.example.com/a b", false},
               {"mailto:a@example.com", false}};
  for (const Case& c : cases) EXPECT_EQ(game::IsWebAddress(c.url), c.ok) << c.url;
}

}  // namespace
