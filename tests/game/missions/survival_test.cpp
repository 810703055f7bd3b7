// The survival mission: the 300 s clock and its texts, the win at the girl,
// achievement 10 at 100 s, the failure (also after a win) and the buttons.
#include "game/missions/survival.h"

#include <gtest/gtest.h>

#include "engine/ui.h"
#include "mission_world.h"

namespace missions_test {
namespace {

using game::Mission4Complete;
using game::Mission4GameOver;
using game::Mission4Manager;

// The scene holds the three mission components, and tests drive them from outside: they write
// clock->time or the static flags and counters, step frames, then read the screens, texts and
// recorded ad asks.
class SurvivalTest : public MissionWorld {
 protected:
  void SetUp() override {
    // The picture and the sound must exist before BuildScene, because the build function reads
    // them from the fixture through its captured this.
    picture = Picture(20);
    over_clip = Sound("game_over");
    BuildScene([this] {
      MakeScreens();
      MakeCat();
      progress = world.CreateObject("TimeText")->Attach<eng::Text>();
      clock = cat->Attach<Mission4GameOver>();
      clock->time = 300;  // the scene's value: only the log line reads it
      clock->progressText = progress;
      clock->gameOverCanvas = screens.over;
      clock->gamePlayCanvas = screens.play;
      clock->GameUI = screens.GameUI();
      clock->controll = controller;
      clock->OverClip = over_clip;
      eng::SceneObject* managers = world.CreateObject("Managers");
      complete = managers->Attach<Mission4Complete>();
      complete->timer = clock;
      complete->gameCompleteCavas = screens.complete;
      complete->gamePlayCanvas = screens.play;
      complete->GameUI = screens.GameUI();
      manager = managers->Attach<Mission4Manager>();
      manager->timer = clock;
      manager->bg1 = picture;
    });
    // This first frame brings the clock from the scene's 300 down to 0, so a test that wants its
    // own start time has to set it after SetUp.
    Frames(1);
  }
  // The flag is static, so it can be raised without a trigger object in the scene, and it outlives
  // the scene it was raised in.
  void ReachGirl() { Mission4Complete::isComplete = true; }

  std::shared_ptr<eng::Texture> picture;
  std::shared_ptr<eng::Sound> over_clip;
  eng::Text* progress = nullptr;
  Mission4GameOver* clock = nullptr;
  Mission4Complete* complete = nullptr;
  Mission4Manager* manager = nullptr;
};

// The logged number is 1 / 300 in single precision. The 64 frames before IsStartFtn amount to one
// second and must leave the text at 0.
TEST_F(SurvivalTest, ClockLogsTheScenesValueAndWaitsForTheStart) {
  EXPECT_EQ(LogCount("divide ans: 0.003333333"), 1u);
  EXPECT_EQ(clock->time, 0);
  Frames(64);
  EXPECT_EQ(progress->text, "0-300");
  clock->IsStartFtn();
  // That is 2746 frames of 1/64 s. The text has to show 42, not 43, which tells cutting off the
  // fraction from rounding.
  Frames(64 * 42 + 58);  // 42.906 s
  EXPECT_EQ(progress->text, "42-300");
}

// Since the static flag survives a scene change, a goal left over from the last attempt would win
// the next one at once. The second scene holds only the completion component, with none of its
// links set, so its first frame has to drop the flag.
TEST_F(SurvivalTest, FirstFrameClearsALeftoverGoal) {
  ReachGirl();
  BuildScene([this] { world.CreateObject("Managers")->Attach<Mission4Complete>(); });
  Frames(1);
  EXPECT_FALSE(Mission4Complete::isComplete);
}

struct GirlCase {
  const char* name;
  // Clock reading in seconds at which the girl is reached. The achievement's limit of 100 is
  // inclusive.
  float at;
  bool achievement;
};
class SurvivalGirlTest : public SurvivalTest, public testing::WithParamInterface<GirlCase> {};

// IsStartFtn is not called here, so the clock stays at the case's value while the frames run. That
// keeps the cases at the 100 s mark exact.
TEST_P(SurvivalGirlTest, ReachingTheGirlWinsAndEarlyEarnsAchievementTen) {
  MakeAdKit();
  RecordingQueue* queue = MakeNoticeQueue();
  clock->time = GetParam().at;
  ReachGirl();
  // Three frames instead of one, so that a win which repeated its ads or its notice each frame
  // would show up as extra entries below.
  Frames(3);
  EXPECT_TRUE(screens.complete->activeOwn());
  EXPECT_FALSE(screens.play->activeOwn());
  EXPECT_FALSE(screens.stick->activeOwn());
  EXPECT_TRUE(controller->enabled()) << "winning freezes nothing";
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"interstitial", "show banners"}));
  EXPECT_EQ(Stored("Achivement10"), GetParam().achievement ? "true" : "");
  // A fatal check, because the lines below index the first notice and would read past the end of
  // an empty list.
  ASSERT_EQ(queue->notices.size(), GetParam().achievement ? 1u : 0u);
  if (GetParam().achievement) {
    EXPECT_EQ(queue->notices[0].texture, picture);
    EXPECT_EQ(queue->notices[0].time, 500);
    EXPECT_EQ(queue->notices[0].speed, 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Survival, SurvivalGirlTest,
                         testing::Values(GirlCase{"AtZero", 0, true}, GirlCase{"At99_9", 99.9f, true},
                                         GirlCase{"At100", 100, true}, GirlCase{"At100_1", 100.1f, false},
                                         GirlCase{"At299_9", 299.9f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each frame adds 1/64 s, so 299.98 becomes about 299.996 after the first frame and 300.011 after
// the second. The failure and the text 300-300 follow only in the third.
TEST_F(SurvivalTest, ClockPassingThreeHundredFailsInTheNextFrame) {
  MakeAdKit();
  clock->time = 299.98f;
  clock->IsStartFtn();
  Frames(1);
  EXPECT_EQ(progress->text, "299-300");
  Frames(1);
  EXPECT_GT(clock->time, 300);
  EXPECT_EQ(progress->text, "299-300") << "the frame that passes 300 s keeps the last text";
  EXPECT_FALSE(screens.over->activeOwn());
  Frames(1);
  EXPECT_EQ(progress->text, "300-300");
  EXPECT_TRUE(screens.over->activeOwn()) << "no effect and no delay";
  EXPECT_FALSE(screens.play->activeOwn());
  EXPECT_FALSE(controller->enabled());
  EXPECT_EQ(OneShots(world, "game_over"), 1u);
  // Control is handed back by hand to tell two kinds of work apart: the failure switches the
  // controller off again in later frames, while its sound and ads must not repeat.
  controller->SetEnabled(true);
  Frames(10);
  EXPECT_FALSE(controller->enabled());
  EXPECT_EQ(OneShots(world, "game_over"), 1u) << "the sound and the ads come once";
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"interstitial", "show banners"}));
}

// The limit is inclusive, and the loss does not depend on the start: IsStartFtn is not called, yet
// a clock standing at 300 fails in the next frame.
TEST_F(SurvivalTest, ClockAtExactlyThreeHundredLoses) {
  clock->time = 300;
  Frames(1);
  EXPECT_TRUE(screens.over->activeOwn());
  EXPECT_EQ(progress->text, "300-300");
}

// Winning does not stop this clock. From 250 it needs 3200 frames to reach 300 and one more to
// fail; the test runs 3203 in all. The ad pair is asked for twice, once by the win and once by the
// failure.
TEST_F(SurvivalTest, FailureFollowsAWinWhenTheClockRunsOut) {
  MakeAdKit();
  clock->IsStartFtn();
  clock->time = 250;
  ReachGirl();
  Frames(1);
  EXPECT_TRUE(screens.complete->activeOwn());
  EXPECT_FALSE(screens.over->activeOwn());
  Frames(64 * 50 + 2);
  EXPECT_TRUE(screens.over->activeOwn());
  EXPECT_TRUE(screens.complete->activeOwn()) << "the completion screen stays up underneath";
  EXPECT_EQ(OneShots(world, "game_over"), 1u);
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"interstitial", "show banners", "interstitial", "show banners"}));
}

// The failure leaves the clock running: 640 + 1 + 320 frames make 961, or 15.016 s, so the text
// reads 15. A goal reached after the failure still brings up the completion screen.
TEST_F(SurvivalTest, HealthGoneFailsAndTheClockRunsOn) {
  clock->IsStartFtn();
  Frames(64 * 10);
  game::GameManagerMyGameWide::PlayerHealth = 0;
  Frames(1);
  EXPECT_TRUE(screens.over->activeOwn());
  EXPECT_FALSE(controller->enabled());
  Frames(64 * 5);
  EXPECT_EQ(progress->text, "15-300");
  ReachGirl();
  Frames(1);
  EXPECT_TRUE(screens.complete->activeOwn()) << "the girl still counts while the clock is within 300 s";
}

// The lower edge of the health rule: 0 fails, 1 does not.
TEST_F(SurvivalTest, HealthOneIsStillAlive) {
  game::GameManagerMyGameWide::PlayerHealth = 1;
  Frames(5);
  EXPECT_FALSE(screens.over->activeOwn());
}

struct SurvivalButtonCase {
  const char* name;
  // A plain function pointer, which the capture-free lambdas in the case list convert to. It lets
  // one test body press different buttons.
  void (*press)(Mission4GameOver&);
  std::string scene;
  std::string ask;
};
class SurvivalButtonTest : public SurvivalTest, public testing::WithParamInterface<SurvivalButtonCase> {};

// The counters start at three different values, so a reset of the wrong one cannot go unnoticed.
// The third has to keep its 3.
TEST_P(SurvivalButtonTest, FailureButtonsZeroTheFirstTwoCounters) {
  MakeAdKit();
  game::Mission1ManagerGameWide::deathCounter = 1;
  game::Mission2ManagerGameWide::deathCounter = 2;
  game::Mission3ManagerGameWide::deathCounter = 3;
  GetParam().press(*clock);
  EXPECT_EQ(game::Mission1ManagerGameWide::deathCounter, 0);
  EXPECT_EQ(game::Mission2ManagerGameWide::deathCounter, 0);
  EXPECT_EQ(game::Mission3ManagerGameWide::deathCounter, 3);
  EXPECT_EQ(AdAsks(world), std::vector<std::string>{GetParam().ask});
  // The ad ask is checked right after the press; the scene load is looked for after one more
  // frame.
  Frames(1);
  EXPECT_EQ(loads, std::vector<std::string>{GetParam().scene});
}

INSTANTIATE_TEST_SUITE_P(
    Survival, SurvivalButtonTest,
    testing::Values(SurvivalButtonCase{"Restart", [](Mission4GameOver& c) { c.Restart(); }, "Mission1", "hide banners"},
                    SurvivalButtonCase{"Menu", [](Mission4GameOver& c) { c.Menu(); }, "Menu", "interstitial"},
                    SurvivalButtonCase{"AboutMission", [](Mission4GameOver& c) { c.AboutMission(); }, "AboutMission",
                                       "interstitial"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rate is put back to 0 before Restart and Menu, so each button has to prove by itself that it
// sets time running again. More adds no ad ask: the final list holds only those of Restart and
// Menu.
TEST_F(SurvivalTest, CompletionButtons) {
  MakeAdKit();
  world.clock.rate = 0;
  complete->More();
  EXPECT_EQ(world.clock.rate, 1);
  EXPECT_EQ(LogCount("OpenAddress " + complete->moreAppsUrl), 1u);
  EXPECT_TRUE(loads.empty());
  // Without an address More must log a message instead of opening a page. The count of 1 above was
  // checked before this second press.
  complete->moreAppsUrl.clear();
  complete->More();
  EXPECT_EQ(LogCount("Mission4Complete: no store page is set (moreAppsUrl)"), 1u);
  world.clock.rate = 0;
  complete->Restart();
  EXPECT_EQ(world.clock.rate, 1);
  Frames(1);
  world.clock.rate = 0;
  complete->Menu();
  EXPECT_EQ(world.clock.rate, 1);
  Frames(1);
  EXPECT_EQ(loads, (std::vector<std::string>{"Mission1", "Menu"}));
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"hide banners", "interstitial"}));
}

}  // namespace
}  // namespace missions_test
