// Every scene of the game at each phone screen the game aims at (landscape,
// with the phone profile's density): loaded headless from the shipped
// content, run a few frames, then everything the frame drew (canvas widgets
// and the immediate-mode HUD, radar, pop-ups, link window, menus and ads)
// must lie on the screen and clear of the strip a banner may cover (after
// the splash, as the game runs), its text must be big enough to read on that
// phone, and every control a finger presses on a canvas must be big enough
// to hit. A widget half off the edge is a button nobody can press; a label of
// 16 pixels on a 400-dots-per-inch phone is a millimetre high.
//
// Each scene is checked twice: as it opens, and again with every hidden part
// of its canvases shown (the pause and game-over screens, the consent panel,
// the no-connection canvas, the low-memory dialog, the other description
// panels), so screens that only open later are held to the same rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/gui.h"
#include "engine/prefs.h"
#include "engine/scene_file.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/core/game_wide.h"

namespace eng {
void PrintTo(const PhoneScreen& p, std::ostream* os) { *os << p.width << "x" << p.height << "@" << p.dotsPerInch; }
}  // namespace eng

namespace {

// Text must stand at least this tall on the phone (a font's pixel size is
// its line height): about what a phone's own smallest settings text is.
constexpr float kMinTextMillimetres = 1.9f;
// A control pressed by a finger is at least this wide and tall.
constexpr float kMinTouchMillimetres = 7.0f;
constexpr float kSlack = 1.0f;  // pixels of rounding at the edges

std::string Named(const eng::PhoneScreen& p) {
  return std::to_string(p.width) + "x" + std::to_string(p.height) + "@" + std::to_string(int(p.dotsPerInch));
}

std::vector<std::string> SceneNames() {
  std::vector<eng::SceneEntry> scenes;
  std::string err = eng::ReadSceneManifest(CATGAME_CONTENT_DIR, scenes);
  EXPECT_EQ(err, "");
  std::vector<std::string> names;
  names.reserve(scenes.size());
  for (const auto& s : scenes) names.push_back(s.name);
  return names;
}

bool OnScreen(const eng::Rect& r, const eng::PhoneScreen& phone) {
  return r.x >= -kSlack && r.y >= -kSlack && r.x + r.width <= static_cast<float>(phone.width) + kSlack &&
         r.y + r.height <= static_cast<float>(phone.height) + kSlack;
}

std::string Where(const eng::Rect& r) {
  return "at (" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ") size " +
         std::to_string(int(r.width)) + " x " + std::to_string(int(r.height));
}

// The box overlaps a strip a banner may cover (the ad kit reports them).
bool InCoveredStrip(eng::World& world, const eng::Rect& r) {
  const eng::Device& device = world.device();
  const float h = static_cast<float>(device.screenHeight());
  return r.y < device.coveredTop() - kSlack || r.y + r.height > h - device.coveredBottom() + kSlack;
}

// A backdrop placed from the screen's own edges, or a part of one: it may
// reach under the banner's strip.
bool ReachesScreenEdges(const eng::SceneObject& o) {
  for (const eng::SceneObject* p = &o; p; p = p->parent())
    if (const auto* box = p->Get<eng::UiBox>(); box && box->screenEdges) return true;
  return false;
}

bool Overlap(const eng::Rect& a, const eng::Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > kSlack && h > kSlack;
}

// What the immediate-mode GUI drew on top of something else: one of its
// items over a control or a text of a canvas, or over an item another
// component drew. The items of one component make one piece (a slider in
// its frame, a label on its panel), and a canvas's backdrops and panels are
// what the items stand on.
std::vector<std::string> ImmediateOverlaps(eng::World& world) {
  std::vector<std::string> out;
  const eng::GuiFrameShown& shown = world.GetService<eng::GuiService>().frameShown();
  auto named = [](const eng::GuiItemShown& i) {
    return std::string(eng::GuiItemKindName(i.kind)) + " '" + i.text + "' of " + i.object + " " + Where(i.rect);
  };
  for (size_t i = 0; i < shown.items.size(); ++i) {
    const eng::GuiItemShown& a = shown.items[i];
    if (a.rect.width <= 0 || a.rect.height <= 0) continue;
    for (size_t j = i + 1; j < shown.items.size(); ++j) {
      const eng::GuiItemShown& b = shown.items[j];
      if (a.object != b.object && Overlap(a.rect, b.rect)) out.push_back(named(a) + " overlaps " + named(b));
    }
    for (eng::Widget* w : world.FindAllOf<eng::Widget>()) {
      if (!w->isLive()) continue;
      const bool control = w->HandlesPointer() && !w->TakesPointerLast();
      const bool text = dynamic_cast<eng::Text*>(w) != nullptr;
      if (!control && !text) continue;
      eng::Rect r;
      if (!eng::ScreenRectOf(*w->sceneObject(), r) || r.width <= 0 || r.height <= 0) continue;
      if (text && static_cast<eng::Text*>(w)->text.empty()) continue;
      if (Overlap(a.rect, r)) out.push_back(named(a) + " overlaps '" + w->sceneObject()->Path() + "' " + Where(r));
    }
  }
  return out;
}

// What one frame shows: every shown canvas widget and every draw op.
// Returns how many things were looked at.
// `overlaps`: also what the immediate-mode GUI drew over something else (not
// with every hidden screen forced on at once, which lie over one another).
// `player_screen`: a screen of the game a player reaches (not one of the
// test_* grounds of the engine's tests, reached only by --scene): held to the
// banner's strip, the touch floor and the immediate-mode GUI's rules too.
int CheckFrame(eng::World& world, const eng::PhoneScreen& phone, bool overlaps, bool player_screen) {
  const float min_text = world.device().PixelsForMillimetres(kMinTextMillimetres);
  const float min_touch = world.device().PixelsForMillimetres(kMinTouchMillimetres);
  EXPECT_GT(min_text, 0) << "the device does not know its density";
  int checked = 0;
  for (eng::Widget* w : world.FindAllOf<eng::Widget>()) {
    if (!w->isLive()) continue;
    eng::Rect r;
    if (!eng::ScreenRectOf(*w->sceneObject(), r)) continue;
    if (r.width <= 0 || r.height <= 0) continue;
    ++checked;
    const std::string& name = w->sceneObject()->name;
    EXPECT_TRUE(OnScreen(r, phone)) << "'" << name << "' leaves the screen: " << Where(r);
    if (player_screen && !ReachesScreenEdges(*w->sceneObject())) {
      EXPECT_FALSE(InCoveredStrip(world, r)) << "'" << name << "' lies under the banner's strip: " << Where(r);
    }
    if (player_screen && w->HandlesPointer() && w->Interactable()) {
      EXPECT_GE(std::min(r.width, r.height), min_touch - kSlack)
          << "'" << name << "' is too small for a finger: " << Where(r) << ", under " << kMinTouchMillimetres << " mm ("
          << min_touch << " pixels)";
    }
  }
  const eng::GuiFrameShown& shown = world.GetService<eng::GuiService>().frameShown();
  for (const eng::GuiItemShown& item : shown.items) {
    if (!player_screen || item.rect.width <= 0 || item.rect.height <= 0) continue;
    ++checked;
    const std::string what = std::string(eng::GuiItemKindName(item.kind)) + " '" + item.text + "' of " + item.component;
    EXPECT_TRUE(OnScreen(item.rect, phone)) << what << " leaves the screen: " << Where(item.rect);
    EXPECT_FALSE(InCoveredStrip(world, item.rect)) << what << " lies under the banner's strip: " << Where(item.rect);
    const bool control = item.kind == eng::GuiItemShown::Kind::Button || item.kind == eng::GuiItemShown::Kind::SlideBar;
    if (control) {
      EXPECT_GE(std::min(item.rect.width, item.rect.height), min_touch - kSlack)
          << what << " is too small for a finger: " << Where(item.rect) << ", under " << kMinTouchMillimetres << " mm ("
          << min_touch << " pixels)";
    }
  }
  if (overlaps && player_screen) {
    for (const std::string& o : ImmediateOverlaps(world)) ADD_FAILURE() << o;
  }
  for (const eng::GuiDrawOp& op : world.GetService<eng::GuiService>().drawList()) {
    if (op.rect.width <= 0 || op.rect.height <= 0) continue;
    if (op.kind == eng::GuiDrawOp::Kind::Text && op.text.empty()) continue;
    ++checked;
    const std::string what = op.kind == eng::GuiDrawOp::Kind::Text ? "the text '" + op.text + "'" : "a drawing";
    EXPECT_TRUE(OnScreen(op.rect, phone)) << what << " leaves the screen: " << Where(op.rect);
    if (player_screen && op.kind == eng::GuiDrawOp::Kind::Text) {
      EXPECT_FALSE(InCoveredStrip(world, op.rect)) << what << " lies under the banner's strip: " << Where(op.rect);
    }
    if (op.kind == eng::GuiDrawOp::Kind::Text) {
      EXPECT_GE(op.fontSize, min_text - 0.01f)
          << what << " is drawn " << op.fontSize << " pixels high, under " << kMinTextMillimetres << " mm (" << min_text
          << " pixels) on this phone";
    }
  }
  return checked;
}

// Shows every hidden object under a canvas (and every hidden canvas under a
// shown object) that the scene placed, so the screens that open later draw.
void ShowHiddenScreens(eng::World& world) {
  for (eng::SceneObject* o : world.AllObjects()) {
    if (o->isTemplate() || o->IsDestroyed() || o->activeOwn()) continue;
    bool on_canvas = o->Get<eng::UiRoot>() != nullptr;
    for (const eng::SceneObject* p = o->parent(); p && !on_canvas; p = p->parent())
      on_canvas = p->Get<eng::UiRoot>() != nullptr;
    if (on_canvas) o->SetActiveOwn(true);
  }
}

void CheckEveryScene(const eng::PhoneScreen& phone) {
  const std::vector<std::string> names = SceneNames();
  ASSERT_GT(names.size(), 5u);
  for (const std::string& scene : names) {
    SCOPED_TRACE(scene + " on " + Named(phone));
    game::ResetGameWide();
    eng::World world;
    world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
    world.log.SetCapture(true);
    world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
    world.device().SetScreenSize(phone.width, phone.height);
    world.device().SetDotsPerInch(phone.dotsPerInch);
    ASSERT_EQ(eng::InstallSceneFiles(world, {CATGAME_CONTENT_DIR}), "");
    world.GetService<eng::GuiService>();
    eng::RunWorldSetup(world);
    // The game starts on the splash, whose ad kit (kept for the whole run)
    // reports the strip its banners cover; every later screen keeps clear of it.
    ASSERT_EQ(world.SwitchSceneNow(*world.FindScene(0)), "");
    world.Frame(1.0f / 60);
    EXPECT_GT(world.device().coveredTop() + world.device().coveredBottom(), 0) << "the ad kit reported no strip";
    ASSERT_NE(world.FindScene(scene), nullptr);
    world.SwitchScene(scene);  // at the end of the next frame, as a button would
    world.Frame(1.0f / 60);
    ASSERT_EQ(world.activeSceneName(), scene);
    // Half a second on: the screen as a player acts on it, after the short
    // fade in from dark that every scene opens with (a veil over everything).
    for (int i = 0; i < 30; ++i) world.Frame(1.0f / 60);
    const bool player_screen = scene.rfind("test_", 0) != 0;
    const int checked = CheckFrame(world, phone, true, player_screen);
    if (player_screen) {  // the test_* grounds have no screens
      EXPECT_GT(checked, 0) << "nothing was checked";
    }
    {
      SCOPED_TRACE("with every hidden screen shown");
      ShowHiddenScreens(world);
      for (int i = 0; i < 2; ++i) world.Frame(1.0f / 60);
      CheckFrame(world, phone, false, player_screen);
    }
  }
  game::ResetGameWide();
}

class PhoneScreens : public testing::TestWithParam<eng::PhoneScreen> {};

TEST_P(PhoneScreens, EverySceneStaysOnTheScreenLegibleAndPressable) { CheckEveryScene(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Phones, PhoneScreens, testing::ValuesIn(eng::PhoneScreens()),
                         [](const testing::TestParamInfo<eng::PhoneScreen>& p) {
                           return "Screen" + std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

// The floors in pixels at the phone profile's densities, and a device that
// does not know its density gives no physical sizes at all.
TEST(PhoneScreenRules, TheFloorsFollowTheDensity) {
  struct Case {
    float dots_per_inch;
    float touch_pixels;  // 7 mm
    float text_pixels;   // 1.9 mm
  };
  eng::World world;
  for (const Case& c : {Case{267, 73.6f, 19.98f}, Case{400, 110.2f, 29.92f}, Case{160, 44.1f, 11.97f}}) {
    world.device().SetDotsPerInch(c.dots_per_inch);
    EXPECT_NEAR(world.device().PixelsForMillimetres(kMinTouchMillimetres), c.touch_pixels, 0.1f) << c.dots_per_inch;
    EXPECT_NEAR(world.device().PixelsForMillimetres(kMinTextMillimetres), c.text_pixels, 0.05f) << c.dots_per_inch;
  }
  world.device().SetDotsPerInch(-5);
  EXPECT_EQ(world.device().dotsPerInch(), 0) << "a density below zero is no density";
  EXPECT_EQ(world.device().PixelsForMillimetres(7), 0) << "no density, no physical sizes";
}

}  // namespace
