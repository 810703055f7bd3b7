// The first mission: progress against 20, achievements 1 to 3 at exact
// counts, the completion screen and its three buttons.
#include <gtest/gtest.h>

#include "engine/ui.h"
#include "game/missions/mission1.h"
#include "mission_world.h"

namespace missions_test {
namespace {

using game::Mission1Complete;
using game::Mission1Manager;

// Plays the first mission's count from zero to past its goal. Catch raises the static deathCounter
// and runs a frame, in which the manager rewrites the progress text and looks for achievements,
// and the completion component opens its screen at 20. The count outlives a scene and is zeroed in
// the manager's first frame, so a test runs one frame before it catches anything; a catch made
// earlier would be lost. Notices, stored values, ad requests and scene loads are then read back as
// the results.
class CatchCountTest : public MissionWorld {
 protected:
  void SetUp() override {
    pictures = {Picture(11), Picture(12), Picture(13)};
    BuildScene([this] {
      MakeScreens();
      eng::SceneObject* managers = world.CreateObject("Managers");
      progress = world.CreateObject("Progress")->Attach<eng::Text>();
      manager = managers->Attach<Mission1Manager>();
      manager->bg1 = pictures[0];
      manager->bg2 = pictures[1];
      manager->bg3 = pictures[2];
      manager->progressText = progress;
      complete = managers->Attach<Mission1Complete>();
      complete->gameCompleteCavas = screens.complete;
      complete->gamePlayCanvas = screens.play;
      complete->GameUI = screens.GameUI();
    });
  }
  // Raises the catch count by `n` in one frame, as catches do between frames.
  void Catch(int n = 1) {
    // The count goes up before the frame, so the manager sees just the new total: from 2, a step
    // of 7 shows it 9 and hides 3 to 8.
    Mission1Manager::deathCounter += n;
    Frames(1);
  }

  // Index n - 1 holds the picture of achievement n, in the order of bg1 to bg3.
  std::vector<std::shared_ptr<eng::Texture>> pictures;
  eng::Text* progress = nullptr;
  Mission1Manager* manager = nullptr;
  Mission1Complete* complete = nullptr;
};

TEST_F(CatchCountTest, FirstFrameZeroesEveryCatchCounter) {
  // Values other than zero, so that the zeroes below can come from nothing but the first frame.
  // The first mission's manager has to clear the counters of the other two missions as well.
  game::Mission1ManagerGameWide::deathCounter = 7;
  game::Mission2ManagerGameWide::deathCounter = 8;
  game::Mission3ManagerGameWide::deathCounter = 9;
  // This second scene sets progress anew, while manager and complete still hold what SetUp gave
  // them, so the test leaves those two alone.
  BuildScene([this] {
    MakeScreens();
    progress = world.CreateObject("Progress")->Attach<eng::Text>();
    world.CreateObject("Managers")->Attach<Mission1Manager>()->progressText = progress;
  });
  Frames(1);
  EXPECT_EQ(game::Mission1ManagerGameWide::deathCounter, 0);
  EXPECT_EQ(game::Mission2ManagerGameWide::deathCounter, 0);
  EXPECT_EQ(game::Mission3ManagerGameWide::deathCounter, 0);
  EXPECT_EQ(progress->text, "0-20");
}

TEST_F(CatchCountTest, ProgressKeepsCountingPastTheGoal) {
  Frames(1);
  EXPECT_EQ(progress->text, "0-20");
  Catch(20);
  EXPECT_EQ(progress->text, "20-20");
  Catch(1);
  EXPECT_EQ(progress->text, "21-20");
}

struct AchievementCase {
  const char* name;
  std::vector<int> steps;      // catches added frame by frame
  std::vector<int> announced;  // achievements announced, in order
};
class CatchAchievementTest : public CatchCountTest, public testing::WithParamInterface<AchievementCase> {};

TEST_P(CatchAchievementTest, AnnouncedAtExactCountsOnly) {
  RecordingQueue* queue = MakeNoticeQueue();
  Frames(1);
  for (int step : GetParam().steps) Catch(step);
  Frames(3);  // the count stays: nothing is announced twice

  ASSERT_EQ(queue->notices.size(), GetParam().announced.size());
  for (size_t i = 0; i < GetParam().announced.size(); ++i) {
    const int n = GetParam().announced[i];
    EXPECT_EQ(queue->notices[i].texture, pictures[n - 1]) << "achievement " << n;
    EXPECT_EQ(queue->notices[i].time, 500);
    EXPECT_EQ(queue->notices[i].speed, 4);
  }
  // All three keys are looked at, so an achievement that was jumped over must also have stored
  // nothing.
  for (int n = 1; n <= 3; ++n) {
    const bool earned =
        std::find(GetParam().announced.begin(), GetParam().announced.end(), n) != GetParam().announced.end();
    EXPECT_EQ(Stored("Achivement" + std::to_string(n)), earned ? "true" : "") << "achievement " << n;
  }
}

// The achievements fall at totals 2, 10 and 15. JumpOverTwo runs 1, 3, 4 and on to 15, and so
// misses the first. JumpOverTen runs 1, 2, 9, 11 and on to 16, and misses the second.
// JumpOverFifteen runs 1, 2, 10, 14, 16, and misses the third. A total passed over in one step is
// not made up for later.
INSTANTIATE_TEST_SUITE_P(Mission1, CatchAchievementTest,
                         testing::Values(AchievementCase{"OneByOne", std::vector<int>(16, 1), {1, 2, 3}},
                                         AchievementCase{
                                             "JumpOverTwo", {1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {2, 3}},
                                         AchievementCase{"JumpOverTen", {1, 1, 7, 2, 1, 1, 1, 1, 1}, {1, 3}},
                                         AchievementCase{"JumpOverFifteen", {1, 1, 8, 4, 2}, {1, 2}},
                                         AchievementCase{"StraightToTwenty", {20}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatchCountTest, AchievementAlreadyStoredIsAnnouncedAgain) {
  // The stored value does not hold the notice back; what counts is the total reached in this
  // scene.
  prefs->SetString("Achivement1", "true");
  RecordingQueue* queue = MakeNoticeQueue();
  Frames(1);
  Catch(2);
  ASSERT_EQ(queue->notices.size(), 1u);
  EXPECT_EQ(Stored("Achivement1"), "true");
}

TEST_F(CatchCountTest, WithoutAQueueTheAchievementIsStillStored) {
  Frames(1);
  Catch(2);
  EXPECT_EQ(Stored("Achivement1"), "true");
}

TEST_F(CatchCountTest, TwentyCatchesShowTheCompletionAndAskForAdsOnce) {
  MakeAdKit();
  Frames(1);
  Catch(19);
  EXPECT_FALSE(screens.complete->activeOwn());
  EXPECT_FALSE(Has("Mission1"));
  Catch(1);
  EXPECT_TRUE(screens.complete->activeOwn());
  EXPECT_FALSE(screens.play->activeOwn());
  EXPECT_FALSE(screens.stick->activeOwn());
  EXPECT_FALSE(screens.jump->activeOwn());
  EXPECT_EQ(Stored("Mission1"), "true");
  EXPECT_FALSE(Has("Mission10")) << "the first mission unlocks no timed level";
  // Showing the play screen again by hand tells the two kinds of action apart: the next frame
  // hides it once more, while the ad requests stay at two after five frames.
  screens.play->SetActiveOwn(true);
  Frames(5);
  EXPECT_FALSE(screens.play->activeOwn()) << "the screen swap is applied every frame";
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"interstitial", "show banners"}));
  EXPECT_EQ(world.clock.rate, 1) << "winning freezes nothing";
}

struct ButtonCase {
  const char* name;
  void (*press)(Mission1Complete&);
  std::string scene;
  std::vector<std::string> asks;
};
class CatchButtonTest : public CatchCountTest, public testing::WithParamInterface<ButtonCase> {};

TEST_P(CatchButtonTest, LoadsThenAsksTheKit) {
  MakeAdKit();
  Frames(1);
  // Time is stopped first, so the rate of 1 after the press has to come from the button.
  world.clock.rate = 0;
  GetParam().press(*complete);
  EXPECT_EQ(world.clock.rate, 1);
  EXPECT_EQ(AdAsks(world), GetParam().asks) << "the request after the load still runs";
  EXPECT_TRUE(loads.empty()) << "the load waits for the end of the frame";
  Frames(1);
  EXPECT_EQ(loads, std::vector<std::string>{GetParam().scene});
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in
// ButtonCase.
INSTANTIATE_TEST_SUITE_P(
    Mission1, CatchButtonTest,
    testing::Values(ButtonCase{"Restart", [](Mission1Complete& c) { c.Restart(); }, "Mission1", {"hide banners"}},
                    ButtonCase{"Menu", [](Mission1Complete& c) { c.Menu(); }, "Menu", {"interstitial"}},
                    ButtonCase{"Next", [](Mission1Complete& c) { c.Next(); }, "Mission2", {"hide banners"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatchCountTest, RestartStartsTheCountAgain) {
  Frames(1);
  // Twelve lies below the goal of 20, so the restart is tried in the middle of play, before any
  // completion.
  Catch(12);
  complete->Restart();
  Frames(1);  // the reload happens at the end of this frame
  EXPECT_EQ(Mission1Manager::deathCounter, 12) << "nothing but the new manager resets it";
  Frames(1);
  EXPECT_EQ(Mission1Manager::deathCounter, 0);
  EXPECT_EQ(progress->text, "0-20");
}

}  // namespace
}  // namespace missions_test
