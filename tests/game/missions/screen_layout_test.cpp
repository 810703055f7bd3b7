// The shipped mission scenes laid out headless on the phone screens the game
// aims at: whatever shows at once must not lie on top of anything else. A
// button under a label or a picture over a jump button is a press that
// lands on the wrong thing. Checked in play (the in-play screen, the touch
// controls, the HUD and the radar, and the start screen where a scene has
// one) and paused (the pause screen, over the start screen where that is
// still up).
//
// The pieces are the canvases' widgets (by object, as the phone-screen check
// of tests/game/menus collects them), the HUD's pieces as its last GUI pass
// drew them, and the radar's disc. Allowed to overlap: the parts of one
// piece of a screen (a button's label, a slider's fill, handle and label
// plate: one object straight under the canvas and what is below it), a
// screen's backdrop ("Panel") and what lies on that screen, a backdrop that
// fills the whole screen (a tint over what is behind it; an opaque one hides
// the screens behind it altogether), the camera's drag
// area (it draws nothing and lies under everything), the HUD's banner on
// its frame and its score and best on their panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/scene_file.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "game/missions/game_over_pause.h"
#include "game/overlays/game_play.h"
#include "game/overlays/newradar_system.h"

namespace {

struct PhoneScreen {
  const char* name;
  int width, height;
  float dotsPerInch;
};
constexpr PhoneScreen kScreens[] = {
    {"1280x720", 1280, 720, 267}, {"1600x720", 1600, 720, 270}, {"2400x1080", 2400, 1080, 400}};
const char* const kMissionScenes[] = {"Mission1", "Mission2", "Mission4", "ChallengeLight", "ChallengeHard"};
constexpr float kSlack = 0.5f;  // pixels of rounding where two pieces meet

// One thing on the screen.
struct Piece {
  std::string name;
  const eng::SceneObject* object = nullptr;  // the widget's object; the HUD's or radar's for those
  const eng::SceneObject* canvas = nullptr;  // the canvas object (null: immediate-mode)
  eng::Rect rect;
  bool tint = false;  // a screen's backdrop that fills the whole screen
};

const eng::SceneObject* CanvasObject(const eng::SceneObject* o) {
  while (o && !o->Get<eng::UiRoot>()) o = o->parent();
  return o;
}

// The piece of its screen an object belongs to: its ancestor (or itself)
// straight under the canvas. A slider's fill, handle and label are one piece.
const eng::SceneObject* ScreenPiece(const eng::SceneObject* o, const eng::SceneObject* canvas) {
  while (o && o->parent() != canvas) o = o->parent();
  return o;
}

std::vector<Piece> ShownPieces(eng::World& world) {
  std::vector<Piece> out;
  std::vector<const eng::SceneObject*> seen;
  for (eng::Widget* w : world.FindAllOf<eng::Widget>()) {
    if (!w->isLive()) continue;
    const eng::SceneObject* o = w->sceneObject();
    if (std::find(seen.begin(), seen.end(), o) != seen.end()) continue;  // an image and a button on one object
    seen.push_back(o);
    eng::Rect r;
    if (!eng::ScreenRectOf(*o, r) || r.width <= 0 || r.height <= 0) continue;
    const float sw = static_cast<float>(world.device().screenWidth());
    const float sh = static_cast<float>(world.device().screenHeight());
    const bool fills = r.x <= kSlack && r.y <= kSlack && r.x + r.width >= sw - kSlack && r.y + r.height >= sh - kSlack;
    out.push_back({o->Path(), o, CanvasObject(o), r, o->name == "Panel" && fills});
  }
  // What lies behind an opaque backdrop over the whole screen, on a screen
  // drawn behind it, does not show.
  int hidden_below = INT_MIN;
  for (const Piece& p : out) {
    const eng::Image* image = p.object->Get<eng::Image>();
    const eng::UiRoot* root = p.canvas ? p.canvas->Get<eng::UiRoot>() : nullptr;
    if (p.tint && image && image->color.a >= 1 && root) hidden_below = std::max(hidden_below, root->drawOrder);
  }
  std::erase_if(out, [&](const Piece& p) {
    const eng::UiRoot* root = p.canvas ? p.canvas->Get<eng::UiRoot>() : nullptr;
    return root && root->drawOrder < hidden_below;
  });
  for (game::GamePlay* hud : world.FindAllOf<game::GamePlay>()) {
    if (!hud->isLive()) continue;
    for (const auto& p : hud->piecesDrawn())
      out.push_back({hud->sceneObject()->Path() + ":" + p.name, hud->sceneObject(), nullptr, p.rect});
  }
  for (game::NewradarSystem* radar : world.FindAllOf<game::NewradarSystem>()) {
    if (!radar->isLive()) continue;
    const float w = static_cast<float>(radar->radarWidth());
    const eng::Vec2 c = radar->radarCenter();
    out.push_back({radar->sceneObject()->Path(), radar->sceneObject(), nullptr, {c.x - w / 2, c.y - w / 2, w, w}});
  }
  return out;
}

bool Overlap(const eng::Rect& a, const eng::Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > kSlack && h > kSlack;
}

bool IsBackdrop(const Piece& p) { return p.canvas && p.object->name == "Panel"; }

bool MayOverlap(const Piece& a, const Piece& b) {
  if (a.canvas && a.canvas == b.canvas && ScreenPiece(a.object, a.canvas) == ScreenPiece(b.object, b.canvas))
    return true;
  if (a.name == "Controls/DragArea" || b.name == "Controls/DragArea") return true;
  if ((IsBackdrop(a) || IsBackdrop(b)) && a.canvas == b.canvas) return true;
  if (a.tint || b.tint) return true;  // it dims everything behind its screen
  auto hud = [](const Piece& p, const char* piece) {
    const std::string tail = std::string(":") + piece;
    return p.name.size() > tail.size() && p.name.compare(p.name.size() - tail.size(), tail.size(), tail) == 0;
  };
  auto on = [&](const char* under, const char* over) {
    return (hud(a, under) && hud(b, over)) || (hud(b, under) && hud(a, over));
  };
  return on("frame", "banner") || on("panel", "score") || on("panel", "best");
}

std::string Describe(const Piece& p) {
  std::ostringstream s;
  s << "'" << p.name << "' (" << p.rect.x << ", " << p.rect.y << ", " << p.rect.width << " x " << p.rect.height << ")";
  return s.str();
}

// Every pair of shown pieces that overlaps without leave; the names of the pieces.
std::vector<std::string> Overlaps(const std::vector<Piece>& pieces) {
  std::vector<std::string> out;
  for (size_t i = 0; i < pieces.size(); ++i)
    for (size_t j = i + 1; j < pieces.size(); ++j)
      if (Overlap(pieces[i].rect, pieces[j].rect) && !MayOverlap(pieces[i], pieces[j]))
        out.push_back(Describe(pieces[i]) + " overlaps " + Describe(pieces[j]));
  return out;
}

class MissionScreenLayout : public testing::TestWithParam<const char*> {
 protected:
  // Loads the scene on `screen` and runs a few frames.
  void Load(const PhoneScreen& screen) {
    game::ResetGameWide();
    world_ = std::make_unique<eng::World>();
    eng::World& world = *world_;
    world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
    world.log.SetCapture(true);
    world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
    world.device().SetScreenSize(screen.width, screen.height);
    world.device().SetDotsPerInch(screen.dotsPerInch);
    ASSERT_EQ(eng::InstallSceneFiles(world, {CATGAME_CONTENT_DIR}), "");
    world.GetService<eng::GuiService>();
    eng::RunWorldSetup(world);
    // From the splash, as the game runs: its ad kit reports the banner's strip.
    ASSERT_EQ(world.SwitchSceneNow(*world.FindScene(0)), "");
    world.Frame(1.0f / 60);
    ASSERT_NE(world.FindScene(GetParam()), nullptr);
    world.SwitchScene(GetParam());  // at the end of the next frame, as a button would
    world.Frame(1.0f / 60);
    ASSERT_EQ(world.activeSceneName(), GetParam());
    Frames(5);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_->Frame(1.0f / 60);
  }
  void TearDown() override {
    world_.reset();
    game::ResetGameWide();
  }
  // The names of the shown pieces, for the messages.
  static std::string Names(const std::vector<Piece>& pieces) {
    std::string s;
    for (const Piece& p : pieces) s += " " + p.name;
    return s;
  }

  std::unique_ptr<eng::World> world_;
};

TEST_P(MissionScreenLayout, NothingShownInPlayOverlapsAtEachPhoneScreen) {
  for (const PhoneScreen& screen : kScreens) {
    SCOPED_TRACE(std::string(GetParam()) + " on " + screen.name);
    Load(screen);
    const std::vector<Piece> pieces = ShownPieces(*world_);
    // The pieces the play screens always have, so that a scene that failed
    // to show them does not pass for want of anything to overlap.
    for (const char* needed : {"PlayScreen/HealthSlider", "PlayScreen/PauseButton", "Controls/JumpButton",
                               "Controls/Stick", "HUD:score", "HUD:paw", "Radar"}) {
      EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.name == needed; }))
          << needed << " is not shown; shown:" << Names(pieces);
    }
    for (const std::string& o : Overlaps(pieces)) ADD_FAILURE() << o;
  }
}

// One pause control shows in play: the mission screen's button, not the HUD's.
// The back key opens the mission's pause screen (and only that) and a second
// press, like its resume button, puts time back.
TEST_P(MissionScreenLayout, TheMissionScreenOwnsThePauseAndTheBackKeyOpensIt) {
  Load(kScreens[0]);
  eng::World& world = *world_;
  std::vector<Piece> pieces = ShownPieces(world);
  const auto pause_controls = std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) {
    return p.name == "PlayScreen/PauseButton" || p.name == "HUD:pause";
  });
  EXPECT_EQ(pause_controls, 1) << "shown:" << Names(pieces);
  game::Pausemanager* pause = world.FindFirstOf<game::Pausemanager>();
  ASSERT_NE(pause, nullptr);
  const eng::SceneObject* pause_screen = pause->gamePauseCovas.Get();
  const eng::SceneObject* play = pause->gamePlayCanvas.Get();
  const eng::SceneObject* hud = world.FindNamed("HUD");
  ASSERT_TRUE(pause_screen && play && hud);

  for (const char* second : {"back key", "resume button"}) {
    SCOPED_TRACE(std::string("resumed by the ") + second);
    world.input.SetKey("escape", true);
    Frames(1);
    world.input.SetKey("escape", false);
    Frames(1);
    EXPECT_EQ(world.clock.rate, 0);
    EXPECT_TRUE(pause_screen->activeInTree());
    EXPECT_FALSE(game::GamePlay::isPause) << "the HUD's own pause stays out of it";
    pieces = ShownPieces(world);
    for (const Piece& p : pieces) {
      for (const char* in_play : {"PlayScreen", "Controls", "HUD", "Radar"})
        EXPECT_NE(p.name.rfind(in_play, 0), 0u) << Describe(p) << " shows over the pause screen";
    }
    for (const std::string& o : Overlaps(pieces)) ADD_FAILURE() << o;

    if (std::string(second) == "back key") {
      world.input.SetKey("escape", true);
      Frames(1);
      world.input.SetKey("escape", false);
    } else {
      pause->resume();
    }
    Frames(1);
    EXPECT_EQ(world.clock.rate, 1);
    EXPECT_FALSE(pause_screen->activeInTree());
    EXPECT_TRUE(play->activeInTree());
    EXPECT_TRUE(hud->activeInTree());
  }
}

// A tap or a click on the in-play pause button pauses, at every phone size:
// the finger reaches the button before the camera's drag area, which lies
// under the whole play screen.
TEST_P(MissionScreenLayout, TappingThePauseButtonPauses) {
  for (const PhoneScreen& screen : kScreens) {
    SCOPED_TRACE(std::string(GetParam()) + " on " + screen.name);
    Load(screen);
    eng::World& world = *world_;
    game::Pausemanager* pause = world.FindFirstOf<game::Pausemanager>();
    ASSERT_NE(pause, nullptr);
    const eng::SceneObject* button = world.FindByPath("PlayScreen/PauseButton");
    ASSERT_NE(button, nullptr);
    eng::Rect r;
    ASSERT_TRUE(eng::ScreenRectOf(*button, r));
    const eng::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    world.input.SetPointer(centre);
    world.input.SetPointerButton(0, true);
    Frames(1);
    EXPECT_FALSE(world.input.ButtonHeld("Fire2")) << "the drag area took the finger";
    world.input.SetPointerButton(0, false);
    Frames(1);
    EXPECT_TRUE(pause->gamePauseCovas.Get()->activeInTree()) << "the pause screen did not open";
    EXPECT_EQ(world.clock.rate, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, MissionScreenLayout, testing::ValuesIn(kMissionScenes),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// The overlap rule itself, on pieces made by hand: a title on its own
// panel, the parts of one button and the drag area are allowed; a title on a
// button, one screen's panel under another's text, and two immediate-mode
// pieces are not.
TEST(ScreenOverlapRule, AllowsOnlyTheKnownCases) {
  eng::World world;
  eng::SceneObject* screen = world.CreateObject("Screen");
  screen->Attach<eng::UiRoot>();
  eng::SceneObject* panel = world.CreateObject("Panel", screen);
  eng::SceneObject* title = world.CreateObject("Title", screen);
  eng::SceneObject* button = world.CreateObject("Button", screen);
  eng::SceneObject* label = world.CreateObject("Label", button);
  eng::SceneObject* fill = world.CreateObject("Fill", button);
  eng::SceneObject* other = world.CreateObject("Other");
  other->Attach<eng::UiRoot>();
  eng::SceneObject* other_label = world.CreateObject("Text", other);
  eng::SceneObject* hud = world.CreateObject("HUD");
  const eng::Rect r{10, 10, 100, 40};
  auto piece = [&](const std::string& name, eng::SceneObject* o, eng::SceneObject* canvas,
                   eng::Rect at = {10, 10, 100, 40}) {
    return Piece{name, o, canvas, at};
  };
  EXPECT_TRUE(Overlaps({piece("Screen/Panel", panel, screen), piece("Screen/Title", title, screen)}).empty());
  EXPECT_TRUE(Overlaps({piece("Screen/Button", button, screen), piece("Screen/Button/Label", label, screen)}).empty());
  EXPECT_TRUE(
      Overlaps({piece("Screen/Button/Fill", fill, screen), piece("Screen/Button/Label", label, screen)}).empty());
  EXPECT_TRUE(Overlaps({piece("Controls/DragArea", other, other), piece("HUD:score", hud, nullptr)}).empty());
  EXPECT_TRUE(Overlaps({piece("HUD:banner", hud, nullptr), piece("HUD:frame", hud, nullptr)}).empty());
  Piece tint = piece("Screen/Panel", panel, screen, {0, 0, 1280, 720});
  tint.tint = true;
  EXPECT_TRUE(Overlaps({tint, piece("Other/Text", other_label, other)}).empty()) << "a full-screen tint";
  EXPECT_TRUE(
      Overlaps({piece("Screen/Title", title, screen), piece("Screen/Button", button, screen, {110, 10, 50, 40})})
          .empty())
      << "pieces that only meet at an edge";
  EXPECT_EQ(Overlaps({piece("Screen/Title", title, screen), piece("Screen/Button", button, screen)}).size(), 1u);
  EXPECT_EQ(Overlaps({piece("Screen/Panel", panel, screen), piece("Other/Text", other_label, other)}).size(), 1u)
      << "a panel is a backdrop for its own screen only";
  EXPECT_EQ(Overlaps({piece("HUD:score", hud, nullptr), piece("HUD:best", hud, nullptr)}).size(), 1u);
  EXPECT_EQ(Overlaps({piece("Radar", other, nullptr, r), piece("HUD:paw", hud, nullptr)}).size(), 1u);
}

}  // namespace
