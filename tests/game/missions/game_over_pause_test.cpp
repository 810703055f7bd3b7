// Game over and pause: when the game is over and what happens once, the
// pause key once per pause, the pause and resume screens, and the buttons.
#include "game/missions/game_over_pause.h"

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "mission_world.h"

namespace missions_test {
namespace {

using game::GameOverManager1;
using game::Pausemanager;
using Health = game::GameManagerMyGameWide;

// Drives the game-over and pause components, which sit on one object and share the in-play screen
// and its widgets. A game over starts from the static PlayerHealth: a test writes it and runs a
// frame, in which the component notices it. A pause comes from a key, which needs a frame to be
// seen, or from a direct call, which acts at once and sets the clock rate to 0. Frames go on while
// the clock stands still, so keys and health are still looked at during a pause. SetUp spends the
// first frame before a test changes anything.
class GameOverPauseTest : public MissionWorld {
 protected:
  void SetUp() override {
    over_clip = Sound("over");
    BuildScene([this] {
      MakeScreens();
      MakeCat();
      eng::SceneObject* managers = world.CreateObject("Managers");
      managers->Attach<eng::Speaker>()->autoPlay = false;
      over = managers->Attach<GameOverManager1>();
      over->OverClip = over_clip;
      over->gameOverCanvas = screens.over;
      over->gamePlayCanvas = screens.play;
      over->controll = controller;
      over->GameUI = screens.GameUI();
      pause = managers->Attach<Pausemanager>();
      pause->gamePauseCovas = screens.pause;
      pause->gamePlayCanvas = screens.play;
      pause->GameUI = screens.GameUI();
    });
    Frames(1);
  }
  // Sets the key state and runs no frame. The key stays held over later frames until it is
  // released with false.
  void HoldP(bool held) { world.input.SetKey("p", held); }

  std::shared_ptr<eng::Sound> over_clip;
  GameOverManager1* over = nullptr;
  Pausemanager* pause = nullptr;
};

struct HealthCase {
  int health;
  bool over;
};
class GameOverHealthTest : public GameOverPauseTest, public testing::WithParamInterface<HealthCase> {};

// One flag decides all the checks: the game-over screen follows it, while the play screen, the
// stick and the controller are its opposite, and the sound is played once or not at all.
TEST_P(GameOverHealthTest, OverAtZeroOrBelow) {
  Health::PlayerHealth = GetParam().health;
  Frames(1);
  EXPECT_EQ(screens.over->activeOwn(), GetParam().over);
  EXPECT_EQ(screens.play->activeOwn(), !GetParam().over);
  EXPECT_EQ(screens.stick->activeOwn(), !GetParam().over);
  EXPECT_EQ(controller->enabled(), !GetParam().over);
  EXPECT_EQ(OneShots(world, "over"), GetParam().over ? 1u : 0u);
}

// 1 and 0 lie on the two sides of the limit, and -7 shows that the check is not for zero alone.
INSTANTIATE_TEST_SUITE_P(GameOver, GameOverHealthTest,
                         testing::Values(HealthCase{1000, false}, HealthCase{1, false}, HealthCase{0, true},
                                         HealthCase{-7, true}),
                         [](const auto& info) {
                           // Test names take no minus sign, so -7 becomes "Minus7".
                           return info.param.health < 0 ? "Minus" + std::to_string(-info.param.health)
                                                        : std::to_string(info.param.health);
                         });

TEST_F(GameOverPauseTest, OneTimeActionsOnceAndTheSwapEveryFrame) {
  MakeAdKit();
  Health::PlayerHealth = 0;
  Frames(1);
  // Undoes the screen swap and the controller's stop by hand. The frames below must apply both
  // again, while the sound and the ad requests stay as they were after the first frame, even with
  // health at a new value.
  screens.play->SetActiveOwn(true);
  controller->SetEnabled(true);
  Health::PlayerHealth = -30;  // the dogs bite on
  Frames(20);
  EXPECT_FALSE(screens.play->activeOwn());
  EXPECT_FALSE(controller->enabled());
  EXPECT_EQ(OneShots(world, "over"), 1u);
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"interstitial", "show banners"}));
}

TEST_F(GameOverPauseTest, GameOverWhilePausedKeepsTimeStopped) {
  pause->Pause();
  Health::PlayerHealth = 0;
  // The clock stands still here, so the health check cannot depend on the passing of world time.
  // The game over must not set the rate back to 1 either.
  Frames(2);
  EXPECT_TRUE(screens.over->activeOwn());
  EXPECT_EQ(world.clock.rate, 0);
}

TEST_F(GameOverPauseTest, WithoutANetworkTheKitIsNotCalled) {
  MakeAdKit();
  world.device().SetReachable(false);
  Health::PlayerHealth = 0;
  Frames(3);
  // One "offline" for each of the two requests, the interstitial and the banners. Three frames add
  // no more, since a refused request is not tried again.
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"offline", "offline"}));
  EXPECT_EQ(OneShots(world, "over"), 1u) << "the sound plays all the same";
}

struct OverButtonCase {
  const char* name;
  void (*press)(GameOverManager1&);
  std::string scene;
  std::string ask;
  // Whether the button enables the cat's controller again, which the game over had disabled.
  bool frees_cat;
};
class GameOverButtonTest : public GameOverPauseTest, public testing::WithParamInterface<OverButtonCase> {};

TEST_P(GameOverButtonTest, ZeroTheFirstTwoCountersLoadAndAsk) {
  MakeAdKit();
  Health::PlayerHealth = 0;
  Frames(1);
  // Drops the requests the game over made itself, so the list below holds just the one from the
  // button.
  world.log.ClearCaptured();
  // Three different values other than zero show which counters the button clears and which one it
  // leaves.
  game::Mission1ManagerGameWide::deathCounter = 4;
  game::Mission2ManagerGameWide::deathCounter = 5;
  game::Mission3ManagerGameWide::deathCounter = 6;
  GetParam().press(*over);
  EXPECT_EQ(controller->enabled(), GetParam().frees_cat);
  EXPECT_EQ(game::Mission1ManagerGameWide::deathCounter, 0);
  EXPECT_EQ(game::Mission2ManagerGameWide::deathCounter, 0);
  EXPECT_EQ(game::Mission3ManagerGameWide::deathCounter, 6) << "the third mission's counter is its manager's";
  EXPECT_EQ(AdAsks(world), std::vector<std::string>{GetParam().ask});
  Frames(1);
  EXPECT_EQ(loads, std::vector<std::string>{GetParam().scene});
}

INSTANTIATE_TEST_SUITE_P(GameOver, GameOverButtonTest,
                         testing::Values(OverButtonCase{"Restart", [](GameOverManager1& c) { c.Restart(); }, "Mission1",
                                                        "hide banners", true},
                                         OverButtonCase{"Menu", [](GameOverManager1& c) { c.Menu(); }, "Menu",
                                                        "interstitial", true},
                                         OverButtonCase{"AboutMission", [](GameOverManager1& c) { c.AboutMission(); },
                                                        "AboutMission", "interstitial", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Pause

TEST_F(GameOverPauseTest, PauseKeyPausesOncePerPause) {
  MakeAdKit();
  HoldP(true);
  // The key is held for five frames and still pauses once, as the first pause blocks the key until
  // resume.
  Frames(5);
  EXPECT_EQ(LogCount("PauseCounter"), 1u);
  EXPECT_EQ(world.clock.rate, 0);
  EXPECT_TRUE(screens.pause->activeOwn());
  EXPECT_FALSE(screens.play->activeOwn());
  EXPECT_FALSE(screens.jump->activeOwn());
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"interstitial", "show banners"}));
  pause->resume();
  EXPECT_EQ(world.clock.rate, 1);
  EXPECT_FALSE(screens.pause->activeOwn());
  EXPECT_TRUE(screens.play->activeOwn());
  EXPECT_EQ(AdAsks(world).back(), "hide banners");
  // The key was not let go, so the re-armed component pauses again in this one frame and the log
  // count goes from 1 to 2.
  Frames(1);
  EXPECT_EQ(LogCount("PauseCounter"), 2u) << "re-armed by resume, still held";
  EXPECT_EQ(world.clock.rate, 0);
}

TEST_F(GameOverPauseTest, PauseStopsTheClockOfTheWorld) {
  pause->Pause();
  // Ten frames at rate 0 add nothing to the time, so the two values can be compared for exact
  // equality.
  const double before = world.clock.time;
  Frames(10);
  EXPECT_EQ(world.clock.time, before);
  EXPECT_EQ(LogCount("PauseCounter"), 0u) << "the button writes no line";
}

TEST_F(GameOverPauseTest, ResumeShowsEveryPlayWidgetEvenOnesHiddenBefore) {
  // Hidden before the pause on purpose: resume keeps no record of what was showing and switches on
  // all the play widgets.
  screens.jump->SetActiveOwn(false);
  pause->Pause();
  pause->resume();
  EXPECT_TRUE(screens.jump->activeOwn());
  EXPECT_TRUE(screens.stick->activeOwn());
}

TEST_F(GameOverPauseTest, PauseButtonIsNotLimited) {
  MakeAdKit();
  // Unlike the key, a direct call has no once-per-pause limit, so two calls ask for both ads
  // twice.
  pause->Pause();
  pause->Pause();
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"interstitial", "show banners", "interstitial", "show banners"}));
}

struct PauseButtonCase {
  const char* name;
  void (*press)(Pausemanager&);
  std::string scene;
  std::string ask;
};
class PauseButtonTest : public GameOverPauseTest, public testing::WithParamInterface<PauseButtonCase> {};

TEST_P(PauseButtonTest, RestoreTimeZeroTheCountersAndLoad) {
  MakeAdKit();
  pause->Pause();
  // Pause has made two requests of its own; clearing the log leaves the button's request alone in
  // the list.
  world.log.ClearCaptured();
  game::Mission1ManagerGameWide::deathCounter = 4;
  game::Mission2ManagerGameWide::deathCounter = 5;
  game::Mission3ManagerGameWide::deathCounter = 6;
  GetParam().press(*pause);
  EXPECT_EQ(world.clock.rate, 1);
  EXPECT_EQ(game::Mission1ManagerGameWide::deathCounter, 0);
  EXPECT_EQ(game::Mission2ManagerGameWide::deathCounter, 0);
  EXPECT_EQ(game::Mission3ManagerGameWide::deathCounter, 6);
  EXPECT_EQ(AdAsks(world), std::vector<std::string>{GetParam().ask});
  Frames(1);
  EXPECT_EQ(loads, std::vector<std::string>{GetParam().scene});
}

INSTANTIATE_TEST_SUITE_P(
    Pause, PauseButtonTest,
    testing::Values(PauseButtonCase{"Restart", [](Pausemanager& p) { p.Restart(); }, "Mission1", "hide banners"},
                    PauseButtonCase{"Menu", [](Pausemanager& p) { p.Menu(); }, "Menu", "interstitial"}),
    [](const auto& info) { return std::string(info.param.name); });

// The back key (Escape) in a scene that gives it to the pause: from play it
// pauses, from the pause it resumes; over a result screen, which hides the
// in-play screen, it does nothing; a scene that leaves it off never sees it.
TEST_F(GameOverPauseTest, TheBackKeyPausesFromPlayAndResumesFromThePause) {
  // One frame with the key down and one with it up, so that the next call counts as a new press.
  auto back = [this] {
    world.input.SetKey(Pausemanager::kBackKey, true);
    Frames(1);
    world.input.SetKey(Pausemanager::kBackKey, false);
    Frames(1);
  };
  back();
  EXPECT_EQ(world.clock.rate, 1) << "off unless the scene asks for it";
  pause->backKeyPauses = true;
  back();
  EXPECT_TRUE(pause->paused());
  EXPECT_EQ(world.clock.rate, 0);
  EXPECT_TRUE(screens.pause->activeOwn());
  // The pause key is tried while the back key's pause is on. Both share the same paused state, so
  // no second pause and no log line may follow.
  HoldP(true);
  Frames(2);
  HoldP(false);
  EXPECT_EQ(LogCount("PauseCounter"), 0u) << "paused by the back key, the pause key does not pause again";
  back();
  EXPECT_FALSE(pause->paused());
  EXPECT_EQ(world.clock.rate, 1);
  EXPECT_TRUE(screens.play->activeOwn());
  EXPECT_FALSE(screens.pause->activeOwn());

  Health::PlayerHealth = 0;  // the game-over screen hides the in-play screen
  Frames(1);
  // Play is hidden although nothing is paused. The back key must neither open the pause screen
  // over the result nor stop the clock.
  back();
  EXPECT_FALSE(pause->paused());
  EXPECT_EQ(world.clock.rate, 1);
  EXPECT_FALSE(screens.pause->activeOwn());
}

TEST_F(GameOverPauseTest, ActiveThisScriptEnablesThePause) {
  pause->SetEnabled(false);
  pause->ActiveThisScript();
  EXPECT_TRUE(pause->enabled());
  // The enabled flag alone would not show that the component works again, so the key has to be
  // answered too.
  HoldP(true);
  Frames(1);
  EXPECT_EQ(LogCount("PauseCounter"), 1u);
}

}  // namespace
}  // namespace missions_test
