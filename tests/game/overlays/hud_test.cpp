// The HUD: what starting it resets and loads, the sound switch, the play
// HUD's labels and layout, pausing by button or Escape, the pause dialog's
// three buttons, and textures that are missing.
#include <filesystem>

#include "engine/audio.h"
#include "engine/scene_file.h"
#include "game/core/saved_keys.h"
#include "game/overlays/game_play.h"
#include "support/overlay_world.h"

namespace {

using game::GamePlay;

// Runs a GamePlay component in a simulated world and checks it from outside: the rectangles and
// texts drawn, the log, the stored prefs, the master volume and the clock rate. Make attaches the
// component, fills its fields and runs one frame, so whatever that first frame does sees the
// fields already set; tests that need other fields repeat those steps by hand. Input goes in
// through Tap and Key, and the results are read afterwards. GamePlay::score and GamePlay::isPause
// are static, so their values outlive one HUD and are still there when the next is created.
class HudTest : public test_support::OverlayWorld {
 protected:
  // Capture is on before a HUD exists, so lines logged during its first frame are kept for the log
  // checks.
  HudTest() { world.log.SetCapture(true); }
  GamePlay* Make() {
    hud = world.CreateObject("HUD")->Attach<GamePlay>();
    hud->guiSkin.extraStyles.resize(7);
    hud->gameLevel = banner;
    hud->shootTex = shoot;
    Frames(1);
    return hud;
  }
  float Volume() { return world.GetService<eng::AudioService>().masterVolume(); }

 public:
  // The pause dialog's buttons on 1280 x 720: 0.18 SH by 0.14 SH at y = 0.5 SH.
  static eng::Vec2 Resume() { return {0.25f * 1280 + 50, 0.5f * 720 + 40}; }
  // The offset of 50 by 40 falls inside the button, which is about 130 by 101 pixels here: it
  // spans x 563 to 693 and the tap lands at 613, 400.
  static eng::Vec2 Restart() { return {0.44f * 1280 + 50, 0.5f * 720 + 40}; }
  static eng::Vec2 Menu() { return {0.62f * 1280 + 50, 0.5f * 720 + 40}; }
  static eng::Vec2 PauseButton() { return {0.05f * 1280, 0.02f * 720 + 30}; }

 protected:
  std::shared_ptr<eng::Texture> banner = Picture(64, 32, "banner");
  std::shared_ptr<eng::Texture> shoot = Picture(64, 64, "shoot");
  GamePlay* hud = nullptr;
};

TEST_F(HudTest, StartingResetsTheScoreAndThePauseAndLoadsItsTexturesByName) {
  // Both statics get values that differ from the expected ones, so the checks fail if starting
  // leaves them alone.
  GamePlay::score = 12;
  GamePlay::isPause = true;
  hud = world.CreateObject("HUD")->Attach<GamePlay>();
  // Set after attaching but before the first frame, which shows that the load by name happens in
  // that frame and overwrites the field.
  hud->zoomTex = Picture(8, 8, "set in the scene");
  Frames(1);
  EXPECT_EQ(GamePlay::score, 0);
  EXPECT_FALSE(GamePlay::isPause);
  ASSERT_NE(hud->pauseTexture(), nullptr);
  EXPECT_EQ(hud->pauseTexture()->contentName(), "Pause");
  ASSERT_NE(hud->pausedTitle(), nullptr);
  EXPECT_EQ(hud->pausedTitle()->contentName(), "paused");
  ASSERT_NE(hud->zoomTex, nullptr);
  EXPECT_EQ(hud->zoomTex->contentName(), "texzoom") << "the resource replaces the scene's value";
}

TEST_F(HudTest, TheScreenSizeIsTakenWhenCreated) {
  world.device().SetScreenSize(1000, 500);
  hud = world.CreateObject("HUD")->Attach<GamePlay>();
  // Changed between attaching and the first frame: a HUD that read the size on its first frame
  // would report 1280 by 720.
  world.device().SetScreenSize(1280, 720);
  Frames(1);
  EXPECT_EQ(hud->screenWidthAtCreation(), 1000);
  EXPECT_EQ(hud->screenHeightAtCreation(), 500);
}

// One stored value of the sound switch, with the string and the master volume expected once the
// HUD has started.
struct SoundCase {
  const char* name;
  const char* stored;  // nullptr: missing
  const char* after;
  float volume;
};
class SoundSwitchTest : public HudTest, public testing::WithParamInterface<SoundCase> {};

TEST_P(SoundSwitchTest, StartingAppliesTheStoredSoundSwitch) {
  const SoundCase& c = GetParam();
  if (c.stored) prefs->SetString(game::keys::kSoundOn, c.stored);
  // Neither 0 nor 1, so a start that never touches the volume fails in all the cases.
  world.GetService<eng::AudioService>().SetMasterVolume(0.5f);
  Make();
  EXPECT_EQ(prefs->GetString(game::keys::kSoundOn), c.after);
  EXPECT_EQ(Volume(), c.volume);
}

// A missing key and "true" both end up stored as "True" at full volume; "False" stays and mutes.
INSTANTIATE_TEST_SUITE_P(Switches, SoundSwitchTest,
                         testing::Values(SoundCase{"Missing", nullptr, "True", 1}, SoundCase{"On", "True", "True", 1},
                                         SoundCase{"LowerCase", "true", "True", 1},
                                         SoundCase{"Off", "False", "False", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTest, ThePlayHudShowsScoreZeroAndTheStoredBest) {
  prefs->SetInt(game::keys::kBestScore, 37);
  Make();
  Frames(1);
  std::vector<std::string> texts = TextsDrawn();
  EXPECT_EQ(texts, (std::vector<std::string>{"Score : 0", "Best   : 37"}));
  EXPECT_EQ(DrawsOf(banner), (std::vector<eng::Rect>{{0.44f * 1280, 0.01f * 720, 0.17f * 1280, 0.08f * 720}}));
  // A fixed 200 pixel square against the right edge (x = 1080); its top alone scales with the
  // screen, 0.64 * 720 = 460.8.
  EXPECT_EQ(DrawsOf(shoot), (std::vector<eng::Rect>{{1280 - 200, 0.64f * 720, 200, 200}}));
  // Integer divisions of the screen width: 32 here, then 128, then 42 with the remainder of 1280 /
  // 30 dropped.
  EXPECT_EQ(hud->guiSkin.extraStyles[2].fontSize, 1280 / 40);
  EXPECT_EQ(hud->guiSkin.extraStyles[3].fontSize, 1280 / 10);
  EXPECT_EQ(hud->guiSkin.extraStyles[1].fontSize, 1280 / 30);
}

// The score counts the rats caught since the HUD started (the catch count
// that every caught rat raises, and a mission's start sets back to 0); the
// stored best follows a score that beats it and stays when it is not beaten.
TEST_F(HudTest, TheScoreCountsCatchesAndABeatenBestIsStored) {
  struct Case {
    const char* name;
    int stored_best;  // -1: none stored
    int best_after;   // after three catches
  };
  for (const Case& c :
       {Case{"NoBestYet", -1, 3}, Case{"BestBeaten", 2, 3}, Case{"BestEqualled", 3, 3}, Case{"BestHigher", 10, 10}}) {
    SCOPED_TRACE(c.name);
    if (hud) world.DestroyAtOnce(hud->sceneObject());
    if (c.stored_best >= 0)
      prefs->SetInt(game::keys::kBestScore, c.stored_best);
    else
      prefs->DeleteKey(game::keys::kBestScore);
    game::Mission1ManagerGameWide::deathCounter = 5;  // caught before this HUD started: not its score
    Make();
    EXPECT_EQ(GamePlay::score, 0);
    game::Mission1ManagerGameWide::deathCounter += 1;
    Frames(1);
    game::Mission1ManagerGameWide::deathCounter = 0;  // a mission starts and sets the count back
    Frames(1);
    game::Mission1ManagerGameWide::deathCounter += 2;
    Frames(2);
    EXPECT_EQ(GamePlay::score, 3);
    EXPECT_EQ(prefs->GetInt(game::keys::kBestScore), c.best_after);
    const std::vector<std::string> texts = TextsDrawn();
    EXPECT_EQ(texts, (std::vector<std::string>{"Score : 3", "Best   : " + std::to_string(c.best_after)}));
  }
  game::Mission1ManagerGameWide::deathCounter = 0;
}

TEST_F(HudTest, TheLabelFontFollowsTheScreenFromTheNextPass) {
  Make();
  world.device().SetScreenSize(1920, 1080);
  Frames(1);
  // The layout pass drew with the old size, every later pass with the new.
  for (const eng::GuiDrawOp& op : gui.drawList())
    if (op.kind == eng::GuiDrawOp::Kind::Text) {
      // 64 for the new width; a size left over from 1280 would be 42.
      EXPECT_EQ(op.fontSize, 1920 / 30);
    }
}

TEST_F(HudTest, ThePauseButtonPausesAndHoldsTimeInEveryPass) {
  Make();
  Tap(PauseButton());
  EXPECT_TRUE(GamePlay::isPause);
  EXPECT_EQ(world.clock.rate, 0);
  EXPECT_EQ(DrawsOf(hud->pausedTitle()).size(), 1u);
  EXPECT_TRUE(TextsDrawn().empty()) << "the play HUD is gone";
  world.clock.rate = 1;  // someone else restores time: the dialog takes it back
  Frames(1);
  EXPECT_EQ(world.clock.rate, 0);
}

TEST_F(HudTest, EscapePausesOnlyFromThePlayHud) {
  Make();
  Key("escape");
  EXPECT_TRUE(GamePlay::isPause);
  // A frame with the dialog up, so that the second Escape reaches the dialog and not the play HUD.
  Frames(1);
  Key("escape");
  EXPECT_TRUE(GamePlay::isPause) << "Escape does not resume";
  EXPECT_EQ(world.clock.rate, 0);
}

struct DialogCase {
  const char* name;
  // A plain function pointer, which is why the button positions are public static functions: the
  // case list below names them from outside the class.
  eng::Vec2 (*where)();
  bool paused_after;
  float volume_after;
  std::vector<std::string> loads;
  bool logs_restart;
};
class DialogTest : public HudTest, public testing::WithParamInterface<DialogCase> {};

TEST_P(DialogTest, EachButtonOfThePauseDialog) {
  const DialogCase& c = GetParam();
  test_support::RecordedLoads loads(world);
  // Makes "level" the active scene, the one Restart must reload. An empty string means the switch
  // succeeded.
  ASSERT_EQ(world.SwitchSceneNow(*world.FindScene("level")), "");
  // Sound starts off, so the volume is 0 before the tap and a button that turns it up to 1 can be
  // told from one that leaves it.
  prefs->SetString(game::keys::kSoundOn, "False");
  Make();
  ASSERT_EQ(Volume(), 0);
  Key("escape");
  // Drops whatever was recorded while setting up, leaving the loads caused by the tap.
  loads.loads.clear();
  Tap(c.where());
  EXPECT_EQ(GamePlay::isPause, c.paused_after);
  // Time runs again after all three buttons, even after Menu, which leaves isPause set.
  EXPECT_EQ(world.clock.rate, 1);
  EXPECT_EQ(Volume(), c.volume_after);
  EXPECT_EQ(loads.loads, c.loads);
  EXPECT_EQ(LogCount("Restart"), c.logs_restart ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, DialogTest,
    testing::Values(DialogCase{"Resume", &HudTest::Resume, false, 1, {}, false},
                    DialogCase{"RestartReloadsTheCurrentScene", &HudTest::Restart, false, 1, {"level"}, true},
                    // Build index 0, with the flag still set; the volume is left as it was.
                    DialogCase{"MenuLoadsIndexZero", &HudTest::Menu, true, 0, {"first"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTest, RestartReloadsASceneWithoutABuildIndexByName) {
  test_support::RecordedLoads loads(world);
  ASSERT_EQ(world.SwitchSceneNow(*world.FindScene("Mission1")), "");
  Make();
  Key("escape");
  loads.loads.clear();
  Tap(Restart());
  EXPECT_EQ(loads.loads, (std::vector<std::string>{"Mission1"}));
}

// A scene with a pause screen of its own (the mission scenes) leaves the
// HUD's pause out: no button where it would be, Escape left to the scene, and
// no dialog; the rest of the play HUD is drawn as ever.
TEST_F(HudTest, WithoutItsOwnPauseTheHudNeitherDrawsNorTakesAPause) {
  hud = world.CreateObject("HUD")->Attach<GamePlay>();
  // Make would run the first frame with the default, so this HUD is built by hand and the flag is
  // off from the start.
  hud->ownPause = false;
  hud->guiSkin.extraStyles.resize(7);
  Frames(1);
  Tap(PauseButton());
  Key("escape");
  Frames(1);
  EXPECT_FALSE(GamePlay::isPause);
  EXPECT_EQ(world.clock.rate, 1);
  EXPECT_TRUE(DrawsOf(hud->pauseTexture()).empty());
  EXPECT_EQ(TextsDrawn().size(), 2u) << "the play HUD is still up";
  GamePlay::isPause = true;  // set by some other scene's HUD: this one shows no dialog for it
  Frames(1);
  EXPECT_TRUE(DrawsOf(hud->pausedTitle()).empty());
  // An open dialog would hold the rate at 0 in its passes, so a rate of 1 confirms that none ran.
  EXPECT_EQ(world.clock.rate, 1);
  EXPECT_EQ(TextsDrawn().size(), 2u);
  for (const GamePlay::Piece& p : hud->piecesDrawn()) EXPECT_STRNE(p.name, "pause");
}

// A place with a size puts its piece there, in fractions of the current
// screen; the pieces without one keep the level layout.
TEST_F(HudTest, APlacedPieceGoesWhereItsPlaceSays) {
  hud = world.CreateObject("HUD")->Attach<GamePlay>();
  hud->guiSkin.extraStyles.resize(7);
  hud->gameLevel = banner;
  hud->shootTex = shoot;
  // x and width are fractions of the screen width, y and height of its height: on 1280 by 720 this
  // gives 640, 180, 128, 144.
  hud->pawPlace = {0.5f, 0.25f, 0.1f, 0.2f};
  hud->bannerPlace = {0.5f, 0.25f, 0, 0.2f};  // no width: not a place
  Frames(2);
  EXPECT_EQ(DrawsOf(shoot), (std::vector<eng::Rect>{{640, 180, 128, 144}}));
  EXPECT_EQ(DrawsOf(banner), (std::vector<eng::Rect>{{0.44f * 1280, 0.01f * 720, 0.17f * 1280, 0.08f * 720}}));
  world.device().SetScreenSize(1600, 720);
  Frames(1);
  EXPECT_EQ(DrawsOf(shoot), (std::vector<eng::Rect>{{800, 180, 160, 144}})) << "a place follows the screen";
  std::vector<std::string> names;
  for (const GamePlay::Piece& p : hud->piecesDrawn()) names.emplace_back(p.name);
  // The comparison includes the order of the pieces, so moving one in the draw sequence fails here
  // too.
  EXPECT_EQ(names, (std::vector<std::string>{"banner", "score", "best", "pause", "paw", "zoom"}))
      << "the frame has no picture here, so it is not drawn";
}

TEST_F(HudTest, MissingTexturesAreReportedAndTheRestIsLaidOutAsEver) {
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "catgame-hud-empty-content";
  std::filesystem::create_directories(empty);
  // Must come before Make, because the textures are looked up during the first frame.
  world.GetService<eng::SceneFiles>().SetContentRoot(empty.string());
  Make();
  EXPECT_EQ(hud->pauseTexture(), nullptr);
  for (const char* name : {"Pause", "paused", "texzoom"})
    EXPECT_EQ(LogLinesStartingWith(std::string("GamePlay on HUD: texture '") + name + "' not loaded").size(), 1u)
        << "the line names the component and its object: " << name;
  Frames(1);
  EXPECT_EQ(TextsDrawn().size(), 2u);
  Tap(PauseButton());
  EXPECT_TRUE(GamePlay::isPause) << "the pause button answers without its picture";
  // The checks above are all EXPECTs, which do not return on failure, so the folder is removed
  // after a failed check as well.
  std::filesystem::remove_all(empty);
}

}  // namespace
