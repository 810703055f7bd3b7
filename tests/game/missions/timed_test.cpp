// The timed levels: the limit of each level and its log line, the clock and
// its texts, the win and the failure (apart and in the same frame), the
// achievements 4 to 6, the briefing, and the buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui.h"
#include "game/missions/timed_mission.h"
#include "mission_world.h"

namespace missions_test {
namespace {

using game::Mission2Complete;
using game::Mission2Manager;
using game::MyTimer;
using game::StartText;
using SM = game::SelectionMissionGameWide;

// There is no SetUp here: each test calls Build with its own level and mode, because both have to
// be known before the scene's first frame. Levels count from 0, and level m asks for m + 1 rats.
class TimedTest : public MissionWorld {
 protected:
  void Build(int m, int mode) {
    // Level and mode are static and are set before the scene is built, since the limit and the
    // texts are worked out from them by the end of the first frame.
    SM::mission = m;
    SM::missionMode = mode;
    pictures = {Picture(14), Picture(15), Picture(16)};
    BuildScene([this] {
      MakeScreens();
      MakeCat();
      complete_fx = world.CreateObject("CompleteFX");
      // The effect starts hidden, so finding it active later proves that the win switched it on.
      complete_fx->SetActiveOwn(false);
      time_text = world.CreateObject("TimeText")->Attach<eng::Text>();
      catch_text = world.CreateObject("CatchText")->Attach<eng::Text>();
      title = world.CreateObject("Title")->Attach<eng::Text>();
      timer = cat->Attach<MyTimer>();
      win = cat->Attach<Mission2Complete>();
      timer->progressText = time_text;
      timer->gameOverCanvas = screens.over;
      timer->gamePlayCanvas = screens.play;
      timer->GameUI = screens.GameUI();
      timer->missionFailFX = screens.fx;
      timer->controll = controller;
      // The timer and the win component point at each other, so both must be attached before
      // either link is set. The tests rely on both directions: a win stops the clock, and a lost
      // clock blocks the win.
      timer->mission2complete = win;
      win->timer = timer;
      win->gameCompleteCavas = screens.complete;
      win->gamePlayCanvas = screens.play;
      win->GameUI = screens.GameUI();
      win->missionCompleteFX = complete_fx;
      win->controll = controller;
      manager = world.CreateObject("Managers")->Attach<Mission2Manager>();
      manager->timer = timer;
      manager->bg1 = pictures[0];
      manager->bg2 = pictures[1];
      manager->bg3 = pictures[2];
      manager->progressText = catch_text;
      manager->missionText = title;
    });
    // The first frame fills in the limit and the texts. Tests set timer->time only after it. With
    // a negative limit the level is already lost when Build returns.
    Frames(1);
  }
  // Raises only the static counter; no rat object is involved. The effect is seen in the next
  // frame, so a catch and another event can be placed in the same frame on purpose.
  void Catch(int n = 1) { Mission2Manager::deathCounter += n; }

  std::vector<std::shared_ptr<eng::Texture>> pictures;
  eng::SceneObject* complete_fx = nullptr;
  eng::Text* time_text = nullptr;
  eng::Text* catch_text = nullptr;
  eng::Text* title = nullptr;
  MyTimer* timer = nullptr;
  Mission2Complete* win = nullptr;
  Mission2Manager* manager = nullptr;
};

// ---------------------------------------------------------------------------
// The limit

struct LimitCase {
  int m;
  float limit;
  // The limit as the game prints it, with up to seven significant digits, so it shows the rounding
  // that the float literal above hides.
  const char* limit_text;
  // One divided by the limit, as logged: for level 0 that is 1 / 48 = 0.02083333.
  const char* divide_text;
};
class TimedLimitTest : public TimedTest, public testing::WithParamInterface<LimitCase> {};

// The number is compared loosely, since 39.2f and the computed 39.20004 differ slightly. The exact
// digits are pinned by the log line and the text instead.
TEST_P(TimedLimitTest, LimitAndItsLogLine) {
  Build(GetParam().m, 1);
  EXPECT_NEAR(timer->timerValue, GetParam().limit, 1e-3f);
  EXPECT_EQ(LogCount(std::string("divide ans: ") + GetParam().divide_text), 1u);
  // A negative limit loses within Build, so its text no longer starts at 0. That level has a test
  // of its own further down.
  if (GetParam().limit > 0) {
    EXPECT_EQ(time_text->text, std::string("0-") + GetParam().limit_text);
    EXPECT_EQ(catch_text->text, "0-" + std::to_string(GetParam().m + 1));
  }
}

// Single precision throughout: level 26's limit is 39.20004, not 39.2.
INSTANTIATE_TEST_SUITE_P(
    Timed, TimedLimitTest,
    testing::Values(LimitCase{0, 48, "48", "0.02083333"}, LimitCase{1, 92, "92", "0.01086957"},
                    LimitCase{4, 200, "200", "0.005"}, LimitCase{9, 300, "300", "0.003333333"},
                    LimitCase{11, 312, "312", "0.003205128"}, LimitCase{12, 312, "312", "0.003205128"},
                    LimitCase{13, 372, "372", "0.002688172"}, LimitCase{14, 368, "368", "0.002717391"},
                    LimitCase{19, 294, "294", "0.00340136"}, LimitCase{26, 39.2f, "39.20004", "0.02551018"},
                    LimitCase{27, -11.6f, "-11.59993", "-0.08620739"}),
    [](const auto& info) { return "m" + std::to_string(info.param.m); });

TEST_F(TimedTest, LimitTextsOfLevel26AreItsSinglePrecisionValue) {
  Build(26, 1);
  timer->IsStartFtn();
  // 64 frames are exactly one second and the text already shows it. The clock side is cut to whole
  // seconds, while the limit side keeps its decimals.
  Frames(64);
  EXPECT_EQ(time_text->text, "1-39.20004");
}

// Even a clock at 0 is past a limit of -11.6, so the level is lost without a start and without any
// frame beyond the one in Build. The text shows the limit on both sides of its dash, hence the
// double minus.
TEST_F(TimedTest, NegativeLimitLosesOnTheFirstFrame) {
  Build(27, 1);
  EXPECT_TRUE(screens.fx->activeOwn()) << "the failure effect is up after the first frame";
  EXPECT_FALSE(controller->enabled());
  EXPECT_EQ(time_text->text, "-11.59993--11.59993");
}

// ---------------------------------------------------------------------------
// The clock

TEST_F(TimedTest, ClockWaitsForTheStartControl) {
  Build(0, 1);
  // A full second without IsStartFtn must leave both the clock and its text at 0.
  Frames(64);
  EXPECT_EQ(timer->time, 0);
  EXPECT_EQ(time_text->text, "0-48");
  timer->IsStartFtn();
  Frames(64 * 12 + 45);  // 12.703 s
  EXPECT_EQ(time_text->text, "12-48") << "whole seconds, the fraction cut off";
  // Level 0 needs a single rat, so this catch also wins the level. The catch text must still move
  // on to 1-1 in that frame.
  Catch(1);
  Frames(1);
  EXPECT_EQ(catch_text->text, "1-1");
  EXPECT_EQ(title->text, "Mission 1");
}

// At 1/64 s a frame, 48 s take 3072 frames. The clock stands at 47.98 after 3071, reaches 48 in
// the next, and the loss is declared one frame later. That gap is what lets a catch at exactly the
// limit still win.
TEST_F(TimedTest, TimeOverFailsAndFreezesTheTextAtTheLimit) {
  MakeAdKit();
  Build(0, 1);
  timer->IsStartFtn();
  Frames(64 * 48 - 1);
  EXPECT_FALSE(screens.fx->activeOwn());
  Frames(1);  // the clock reaches 48 at the end of this frame's update
  EXPECT_FALSE(screens.fx->activeOwn());
  Frames(1);  // now time >= limit with no rat
  EXPECT_TRUE(screens.fx->activeOwn());
  EXPECT_FALSE(screens.play->activeOwn());
  EXPECT_FALSE(screens.stick->activeOwn());
  EXPECT_FALSE(controller->enabled());
  EXPECT_TRUE(CatRests(cat));
  EXPECT_EQ(time_text->text, "48-48");
  EXPECT_FALSE(screens.over->activeOwn());
  // The failing frame has already run, so 190 frames stay just inside the 192 that make up 3 s.
  // The two frames after them complete the wait and bring the failure screen.
  Frames(64 * 3 - 2);
  EXPECT_FALSE(screens.over->activeOwn()) << "the effect lasts 3 s";
  Frames(2);
  EXPECT_FALSE(screens.fx->activeOwn());
  EXPECT_TRUE(screens.over->activeOwn());
  // Enabling the controller by hand shows whether the loss holds the cat for good or only switched
  // it off once.
  controller->SetEnabled(true);
  Frames(64);
  EXPECT_FALSE(controller->enabled()) << "disabled again every frame of the loss";
  // 257 frames have passed since the clock stood at 48, which gives 48 + 257/64 = 52.016. The
  // displayed text stays at the limit all the same.
  EXPECT_GT(timer->time, 52) << "the clock runs on after a loss";
  EXPECT_EQ(time_text->text, "48-48");
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"interstitial", "show banners"})) << "once";
}

// ---------------------------------------------------------------------------
// The win

struct WinCase {
  const char* name;
  int mode;
  int m;
  // The key is "Mission", then the row, then the level counted from 1. Row 1 is mode 1; modes 2
  // and 0 both use row 2. Mode 0 with level 3 therefore gives Mission24.
  const char* key;
};
class TimedWinTest : public TimedTest, public testing::WithParamInterface<WinCase> {};

// The win depends on the count alone and not on a running clock, so it has to come with time still
// at 0.
TEST_P(TimedWinTest, CatchBeforeTheStartWinsAtTimeZeroAndSavesTheUnlockKey) {
  MakeAdKit();
  Build(GetParam().m, GetParam().mode);
  Catch(GetParam().m + 1);
  Frames(1);
  EXPECT_TRUE(win->ismissioncomplete);
  EXPECT_TRUE(complete_fx->activeOwn());
  EXPECT_FALSE(screens.play->activeOwn());
  EXPECT_FALSE(controller->enabled());
  EXPECT_TRUE(CatRests(cat));
  EXPECT_EQ(Stored(GetParam().key), "true");
  // Writing the key is not enough: a clean store shows that it was also saved, not merely held in
  // memory.
  EXPECT_FALSE(prefs->dirty()) << "the unlock key is saved";
  // The start is pressed after the win on purpose. The clock must stay at 0 through the following
  // 193 frames, unlike after a loss, when it runs on.
  timer->IsStartFtn();
  Frames(64 * 3 + 1);
  EXPECT_EQ(timer->time, 0) << "a won level's clock stands";
  EXPECT_FALSE(complete_fx->activeOwn());
  EXPECT_TRUE(screens.complete->activeOwn());
  EXPECT_FALSE(screens.over->activeOwn());
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"interstitial", "show banners"}));
}

INSTANTIATE_TEST_SUITE_P(Timed, TimedWinTest,
                         testing::Values(WinCase{"LightLevel0", 1, 0, "Mission11"},
                                         WinCase{"HardLevel0", 2, 0, "Mission21"},
                                         WinCase{"NoModeIsTheHardRow", 0, 3, "Mission24"},
                                         WinCase{"LightLevel7", 1, 7, "Mission18"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The frame finds the limit reached and the count complete at once, and the win takes precedence.
// The clock is set by hand and not started, so it stands exactly on the limit.
TEST_F(TimedTest, LastRatAtExactlyTheLimitWins) {
  Build(0, 1);
  timer->time = timer->timerValue;  // the clock shows 48 when the catch comes
  Catch(1);
  Frames(1);
  EXPECT_TRUE(win->ismissioncomplete);
  EXPECT_FALSE(screens.fx->activeOwn()) << "no failure";
  EXPECT_EQ(Stored("Mission11"), "true");
}

// The counterpart of the test above: here a frame has already seen the full time without enough
// rats, so the loss is settled and a later catch cannot turn it into a win.
TEST_F(TimedTest, LastRatOneFrameAfterTheLimitComesTooLate) {
  Build(0, 1);
  timer->IsStartFtn();
  timer->time = timer->timerValue - kDt;
  Frames(1);  // the clock reaches the limit with no rat caught
  Frames(1);  // lost
  EXPECT_TRUE(screens.fx->activeOwn());
  Catch(1);
  Frames(1);
  EXPECT_FALSE(win->ismissioncomplete);
  EXPECT_FALSE(Has("Mission11"));
  // Waiting out the 3 s effect shows that the sequence ends on the failure screen and that the
  // late catch brought no completion screen.
  Frames(64 * 3);
  EXPECT_TRUE(screens.over->activeOwn());
  EXPECT_FALSE(screens.complete->activeOwn());
}

// Lost health does not give way to a win as a run-out clock does. Both effects start in the same
// frame, and after 3 s both screens are up.
TEST_F(TimedTest, HealthGoneInTheFrameOfTheWinningCatchStartsBothSequences) {
  Build(0, 1);
  timer->IsStartFtn();
  Frames(10);
  Catch(1);
  game::GameManagerMyGameWide::PlayerHealth = 0;
  Frames(1);
  EXPECT_TRUE(win->ismissioncomplete);
  EXPECT_TRUE(complete_fx->activeOwn());
  EXPECT_TRUE(screens.fx->activeOwn());
  Frames(64 * 3 + 1);
  EXPECT_TRUE(screens.complete->activeOwn());
  EXPECT_TRUE(screens.over->activeOwn());
}

// Three rats are more than level 0 needs, so only the raised flag can be holding back the win. No
// unlock key may be written either.
TEST_F(TimedTest, BrokenColourRuleBlocksTheWinForTheAttempt) {
  Build(0, 2);
  game::Mission3GameOverGameWide::isgameovertagchecker = true;
  Catch(3);
  Frames(5);
  EXPECT_FALSE(win->ismissioncomplete);
  EXPECT_FALSE(Has("Mission21"));
}

// Deleting the key behind the level's back shows that it is written repeatedly and not once at the
// win. Code that clears the key while a won level is still running will see it come back.
TEST_F(TimedTest, UnlockKeyIsWrittenEveryFrameAfterTheWin) {
  Build(0, 1);
  Catch(1);
  Frames(1);
  prefs->DeleteKey("Mission11");
  Frames(1);
  EXPECT_EQ(Stored("Mission11"), "true");
}

// ---------------------------------------------------------------------------
// Achievements 4 to 6

struct TimedAchievementCase {
  const char* name;
  // The count is matched exactly, not as a minimum: jumping from 0 to 6 passes over 5 and earns
  // nothing.
  int count;
  float at;  // clock when the count is reached
  int achievement;
  bool earned;
};
class TimedAchievementTest : public TimedTest, public testing::WithParamInterface<TimedAchievementCase> {};

// The clock is set but not started, so it keeps the case's value. Two frames run so that a notice
// sent in each of them would be counted twice.
TEST_P(TimedAchievementTest, EarnedAtItsCountWithinItsTime) {
  RecordingQueue* queue = MakeNoticeQueue();
  Build(19, 1);  // 20 rats in 294 s: every mark can be reached before the win
  timer->time = GetParam().at;
  Catch(GetParam().count);
  Frames(2);
  const std::string key = "Achivement" + std::to_string(GetParam().achievement);
  EXPECT_EQ(Stored(key), GetParam().earned ? "true" : "");
  ASSERT_EQ(queue->notices.size(), GetParam().earned ? 1u : 0u);
  if (GetParam().earned) {
    // Achievements 4, 5 and 6 use pictures 0, 1 and 2, which Build assigned to bg1, bg2 and bg3.
    EXPECT_EQ(queue->notices[0].texture, pictures[GetParam().achievement - 4]);
    EXPECT_EQ(queue->notices[0].time, 500);
    EXPECT_EQ(queue->notices[0].speed, 4);
  }
}

// Each time limit is inclusive. The late cases add 0.015625 s, exactly one frame of 1/64 s, which
// is the smallest delay that play can produce.
INSTANTIATE_TEST_SUITE_P(Timed, TimedAchievementTest,
                         testing::Values(TimedAchievementCase{"FiveAt100", 5, 100, 4, true},
                                         TimedAchievementCase{"FiveLate", 5, 100.015625f, 4, false},
                                         TimedAchievementCase{"TenAt150", 10, 150, 5, true},
                                         TimedAchievementCase{"TenLate", 10, 150.015625f, 5, false},
                                         TimedAchievementCase{"FifteenAt200", 15, 200, 6, true},
                                         TimedAchievementCase{"FifteenLate", 15, 200.015625f, 6, false},
                                         TimedAchievementCase{"SixIsNotFive", 6, 0, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The briefing

TEST_F(TimedTest, BriefingTextsByMode) {
  // The whole text is compared, spelling and spacing included, so a change to the briefing's
  // wording has to be made here as well. Level 0 reads as Mission 1 with one rat.
  EXPECT_EQ(StartText::Briefing(1, 0, 48),
            "Mission 1:In this Mission You have to eat 1 rats, Mouse with in a 48 Seconds.You can freely move in all "
            "city.Thier are also moving Dogs in whole city. If they found you. They will attack to you.When they "
            "attack, you can move to any Human and when you reach to man or women they will ask Don't Fight, then Dog "
            "will go away.");
  // The limit comes from TimeLimit, so the briefing has to print the same 39.20004 that the clock
  // text shows. The hard mode puts the colour rule in front of the shared ending.
  EXPECT_EQ(
      StartText::Briefing(2, 26, MyTimer::TimeLimit(26)),
      "Mission 27:In this Mission You have to eat 27 rats, Mouse with in a 39.20004 Seconds.But you can't eat "
      "selected color rat which Computer AI choose for a specific time.This is more challeging mode from "
      "previous.You can freely move in all city.Thier are also moving Dogs in whole city. If they found you. They "
      "will attack to you.When they attack, you can move to any Human and when you reach to man or women they "
      "will ask Don't Fight, then Dog will go away.");
  // Without a mode the briefing is empty, and the widget test below shows that such a result does
  // not overwrite the text in the scene.
  EXPECT_EQ(StartText::Briefing(0, 0, 48), "");
}

TEST_F(TimedTest, BriefingWidgetIsLeftAloneWithoutAMode) {
  for (const int mode : {0, 1}) {
    // Level, mode and counters are static and would carry over from the first pass, so they are
    // reset before the scene is built again.
    game::ResetGameWide();
    Build(4, mode);
    auto* text = world.CreateObject("Briefing")->Attach<eng::Text>();
    text->text = "designer's text";
    text->sceneObject()->Attach<StartText>()->mytimer = timer;
    Frames(1);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    // Level 4 gives Mission 5, 5 rats and 200 s.
    EXPECT_EQ(
        text->text.rfind(mode == 1 ? "Mission 5:In this Mission You have to eat 5 rats, Mouse with in a 200 Seconds"
                                   : "designer's text",
                         0),
        0u);
  }
}

// ---------------------------------------------------------------------------
// Buttons

TEST_F(TimedTest, NextRaisesTheLevelBeforeItLoadsTheRow) {
  MakeAdKit();
  Build(3, 1);
  Catch(4);
  Frames(1);
  win->Next();
  // The order matters: the new scene reads the level when it starts, so raising it after the load
  // would replay the same level.
  EXPECT_EQ(SM::mission, 4) << "raised at once, before the load";
  Frames(1);
  EXPECT_EQ(loads, std::vector<std::string>{"ChallengeLight"});
  // The second frame lets the loaded scene start. 200 is the limit that the cases above give for
  // level 4, so the raised number was in place by then.
  Frames(1);
  EXPECT_EQ(timer->timerValue, 200) << "the new scene starts at the following level";
  EXPECT_EQ(Mission2Manager::deathCounter, 0);
  // Only the last ask is compared, because the win before it has already asked for an interstitial
  // and the banners.
  EXPECT_EQ(AdAsks(world).back(), "hide banners");
}

// The scene choice follows the same rule as the unlock key: mode 0 goes to the hard row. Next
// works here without a win before it.
TEST_F(TimedTest, NextWithoutAModeLoadsTheHardRow) {
  Build(0, 0);
  win->Next();
  Frames(1);
  EXPECT_EQ(loads, std::vector<std::string>{"ChallengeHard"});
}

// The two buttons treat a stopped clock rate differently, so their order matters: the timer's
// Restart must leave the 0 that the win's Restart then lifts. Both presses fall in one frame and
// leave a single load.
TEST_F(TimedTest, TimerRestartKeepsTheTimeScaleAndCompletionRestartResetsIt) {
  Build(0, 1);
  world.clock.rate = 0;
  timer->Restart();
  EXPECT_EQ(world.clock.rate, 0);
  win->Restart();
  EXPECT_EQ(world.clock.rate, 1);
  Frames(1);
  EXPECT_EQ(loads, std::vector<std::string>{"Mission1"}) << "the scene at its build index";
}

struct TimerButtonCase {
  const char* name;
  // The button to press, as a plain function pointer, so that the same checks run for each case.
  void (*press)(MyTimer&);
  std::string scene;
  std::string ask;
};
class TimerButtonTest : public TimedTest, public testing::WithParamInterface<TimerButtonCase> {};

TEST_P(TimerButtonTest, ZeroesTheFirstTwoCountersAndFreesTheCat) {
  MakeAdKit();
  Build(0, 1);
  // The controller is switched off first, so finding it enabled afterwards shows that the button
  // did it.
  controller->SetEnabled(false);
  game::Mission1ManagerGameWide::deathCounter = 3;
  Mission2Manager::deathCounter = 4;
  game::Mission3ManagerGameWide::deathCounter = 5;
  GetParam().press(*timer);
  EXPECT_EQ(game::Mission1ManagerGameWide::deathCounter, 0);
  EXPECT_EQ(Mission2Manager::deathCounter, 0);
  EXPECT_EQ(game::Mission3ManagerGameWide::deathCounter, 5) << "the third mission's counter stays";
  // For the button that leads to the level selection, the state of the controller is left
  // unchecked.
  if (GetParam().scene != "SelectionMission") {
    EXPECT_TRUE(controller->enabled());
  }
  EXPECT_EQ(AdAsks(world), std::vector<std::string>{GetParam().ask});
  Frames(1);
  EXPECT_EQ(loads, std::vector<std::string>{GetParam().scene});
}

// AboutMission leads to SelectionMission here, whereas the survival clock's button of the same
// name loads a scene called AboutMission.
INSTANTIATE_TEST_SUITE_P(Timed, TimerButtonTest,
                         testing::Values(TimerButtonCase{"Restart", [](MyTimer& t) { t.Restart(); }, "Mission1",
                                                         "hide banners"},
                                         TimerButtonCase{"Menu", [](MyTimer& t) { t.Menu(); }, "Menu", "interstitial"},
                                         TimerButtonCase{"AboutMission", [](MyTimer& t) { t.AboutMission(); },
                                                         "SelectionMission", "interstitial"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimedTest, CompletionMenuRestoresTimeAndAsksForAnInterstitial) {
  MakeAdKit();
  Build(0, 1);
  world.clock.rate = 0;
  win->Menu();
  EXPECT_EQ(world.clock.rate, 1);
  EXPECT_EQ(AdAsks(world), std::vector<std::string>{"interstitial"});
  // Calling the manager directly adds one ask to the list, which keeps growing in order, so the
  // earlier interstitial is still expected in front.
  manager->HideBannerAds();
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"interstitial", "hide banners"}));
  Frames(1);
  EXPECT_EQ(loads, std::vector<std::string>{"Menu"});
}

}  // namespace
}  // namespace missions_test
