// The forbidden-colour mission: the picks and their texts, when a catch
// breaks the rule and when it does not, the failure, achievements 7 to 9,
// the win and the buttons.
#include "game/missions/forbidden_colour.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/ui.h"
#include "mission_world.h"

namespace missions_test {
namespace {

using game::Mission3Complete;
using game::Mission3GameOver;
using game::Mission3Goal;
using game::Mission3Manager;
using Rule = game::Mission3GameOverGameWide;

// Plays the forbidden-colour mission from the pick of a colour to the failure or the win. Catch
// writes static state: the last colour, the counters by colour and the total. In the next frame
// the rule compares the last colour with its pick, the manager turns the counters into progress
// and achievements, and the goal enables the completion component at 20 if the rule still holds.
// SetUp runs one frame because the first frame clears that static state. Tests call tagChanger for
// a pick at once, or stay under one second to have none.
class ForbiddenColourTest : public MissionWorld {
 protected:
  void SetUp() override {
    pictures = {Picture(17), Picture(18), Picture(19)};
    BuildScene([this] {
      MakeScreens();
      MakeCat();
      status = world.CreateObject("RatTagStatus")->Attach<eng::Text>();
      progress = world.CreateObject("Progress")->Attach<eng::Text>();
      rule = cat->Attach<Mission3GameOver>();
      rule->ratTagStatus = status;
      rule->gameOverCanvas = screens.over;
      rule->gamePlayCanvas = screens.play;
      rule->GameUI = screens.GameUI();
      rule->missionFailFX = screens.fx;
      rule->controll = controller;
      eng::SceneObject* managers = world.CreateObject("Managers");
      manager = managers->Attach<Mission3Manager>();
      manager->bg1 = pictures[0];
      manager->bg2 = pictures[1];
      manager->bg3 = pictures[2];
      manager->progressText = progress;
      complete = managers->Attach<Mission3Complete>();
      // The completion component acts once it is enabled, so it starts disabled and waits for the
      // goal to switch it on.
      complete->SetEnabled(false);
      complete->gameCompleteCavas = screens.complete;
      complete->gamePlayCanvas = screens.play;
      complete->GameUI = screens.GameUI();
      goal = managers->Attach<Mission3Goal>();
      goal->complete = complete;
      goal->rule = rule;
    });
    // Spends the frame that resets the static counters, so that catches made by a test are kept.
    Frames(1);
  }
  // A catch as the rat does it: the colour, its counter and the count.
  void Catch(const std::string& colour) {
    // No frame runs here, so several catches can fall between two frames. The counters then add
    // up, but tagCheck keeps just the last colour, and the rule sees no other. A colour outside
    // the four names would raise the total alone.
    Rule::tagCheck = colour;
    if (colour == "Gray") ++Rule::grayratCounter;
    if (colour == "Brown") ++Rule::brownratCounter;
    if (colour == "Black") ++Rule::blackratCounter;
    if (colour == "White") ++Rule::whiteratCounter;
    ++Mission3Manager::deathCounter;
  }
  // Before the first pick there is no forbidden colour, and "none" stands in for it, which matches
  // no rat colour.
  std::string Forbidden() const { return rule->forbidden().value_or("none"); }
  // Picks until the forbidden colour is (or is not) `colour`.
  void PickUntil(const std::string& colour, bool equal) {
    // The pick cannot be chosen, so it is repeated until it fits, at most 100 times. A state that
    // fits already costs no pick: with equal false and "Gray" asked for, "none" is different
    // enough and the loop ends at once.
    for (int i = 0; i < 100 && (Forbidden() == colour) != equal; ++i) rule->tagChanger();
    ASSERT_EQ(Forbidden() == colour, equal);
  }
  bool Broken() const { return Rule::isgameovertagchecker; }

  // Index n - 7 holds the picture of achievement n, for 7 to 9.
  std::vector<std::shared_ptr<eng::Texture>> pictures;
  eng::Text* status = nullptr;
  eng::Text* progress = nullptr;
  Mission3GameOver* rule = nullptr;
  Mission3Manager* manager = nullptr;
  Mission3Complete* complete = nullptr;
  Mission3Goal* goal = nullptr;
};

TEST_F(ForbiddenColourTest, FirstPickAfterOneSecondThenEveryTen) {
  EXPECT_EQ(Forbidden(), "none");
  // SetUp has already run the first frame. At 64 frames a second, 63 more leave the pick one frame
  // away.
  Frames(63);  // one second after the first frame less one frame
  EXPECT_EQ(Forbidden(), "none");
  Frames(1);
  ASSERT_NE(Forbidden(), "none");
  EXPECT_EQ(status->text, "Don't Kill " + Forbidden() + " Rat");
  EXPECT_EQ(LogCount(Forbidden()), 1u) << "the pick is logged";
  size_t picks = 0;
  // Which colour comes up is not known, so the log lines of all four names are added up: one line
  // for each pick.
  for (const char* name : {"Gray", "Brown", "White", "Black"}) picks += LogCount(name);
  EXPECT_EQ(picks, 1u);
  // Ten seconds of frames hold exactly one more pick, which takes the sum from 1 to 2.
  Frames(64 * 10);
  picks = 0;
  for (const char* name : {"Gray", "Brown", "White", "Black"}) picks += LogCount(name);
  EXPECT_EQ(picks, 2u);
}

TEST_F(ForbiddenColourTest, EveryColourHasItsTextAndColour) {
  const std::map<std::string, eng::Color> expected = {{"Gray", {0.5f, 0.5f, 0.5f, 1}},
                                                      {"Brown", {1, 128.0f / 255.0f, 0, 1}},
                                                      {"White", {1, 1, 1, 1}},
                                                      {"Black", {0, 0, 0, 1}}};
  std::set<std::string> seen;
  // Stops as soon as all four colours have been seen; the limit of 200 keeps a colour that does
  // not come up from hanging the test. Repeated colours are checked again.
  for (int i = 0; i < 200 && seen.size() < 4; ++i) {
    rule->tagChanger();
    seen.insert(Forbidden());
    // Has to stop the test here, since expected.at below throws for a name that is not in the
    // table.
    ASSERT_TRUE(expected.count(Forbidden())) << Forbidden();
    EXPECT_EQ(status->text, "Don't Kill " + Forbidden() + " Rat");
    EXPECT_EQ(status->color, expected.at(Forbidden()));
  }
  EXPECT_EQ(seen.size(), 4u) << "all four colours come up";
}

TEST_F(ForbiddenColourTest, CatchesBeforeTheFirstPickNeverBreakTheRule) {
  // No pick has been made yet, so there is nothing for this colour to match. The cleared colour
  // further down tries the other edge, where an empty string meets a missing pick and must not
  // count as equal.
  Catch("Gray");
  Frames(1);
  Rule::tagCheck.clear();  // an empty last colour is no colour either
  Frames(1);
  EXPECT_FALSE(Broken());
  EXPECT_TRUE(controller->enabled());
}

TEST_F(ForbiddenColourTest, ForbiddenFirstCatchBreaksTheRuleAndFails) {
  MakeAdKit();
  // Picks now instead of waiting a second, so the catch below is sure to have the forbidden
  // colour.
  rule->tagChanger();
  Catch(Forbidden());
  Frames(1);
  EXPECT_TRUE(Broken());
  EXPECT_TRUE(screens.fx->activeOwn());
  EXPECT_FALSE(screens.play->activeOwn());
  EXPECT_FALSE(screens.stick->activeOwn());
  EXPECT_FALSE(controller->enabled());
  EXPECT_TRUE(CatRests(cat));
  // Three seconds of frames: the failure effect has gone by then and the game-over screen has
  // taken its place.
  Frames(64 * 3);
  EXPECT_FALSE(screens.fx->activeOwn());
  EXPECT_TRUE(screens.over->activeOwn());
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"interstitial", "show banners"}));
  EXPECT_EQ(Mission3Manager::deathCounter, 1) << "the catch that breaks the rule still counts";
}

TEST_F(ForbiddenColourTest, CatchBeforeAChangeNeverCountsAgainstTheNewColour) {
  PickUntil("Gray", false);
  Catch("Gray");
  Frames(1);
  // The forbidden colour is now the one caught a moment ago. The old catch must not be held
  // against it, so the last colour has to be empty by the end; a "Gray" left there would match the
  // new pick.
  PickUntil("Gray", true);
  Frames(1);
  EXPECT_FALSE(Broken());
  EXPECT_EQ(Rule::tagCheck, "");
}

TEST_F(ForbiddenColourTest, BrokenRuleStaysBrokenUntilTheComponentStops) {
  rule->tagChanger();
  Catch(Forbidden());
  Frames(1);
  // Makes another pick after the break, to show that the broken state does not follow the current
  // colour.
  rule->tagChanger();
  controller->SetEnabled(true);
  Frames(64);
  EXPECT_TRUE(Broken()) << "a later pick does not clear it";
  rule->SetEnabled(false);
  EXPECT_FALSE(Broken()) << "leaving the scene (disabling the rule) does";
}

TEST_F(ForbiddenColourTest, FirstFrameResetsTheColourCounters) {
  // Leaves the static state as an earlier scene might, with values that differ from the reset
  // ones.
  Rule::grayratCounter = 3;
  Rule::whiteratCounter = 4;
  Rule::tagCheck = "Gray";
  Rule::isgameovertagchecker = true;
  // The rule stands alone here, with no text or screens set. One frame is enough for the reset and
  // ends well before the first timed pick, which writes the text.
  BuildScene([this] { rule = world.CreateObject("Cat")->Attach<Mission3GameOver>(); });
  Frames(1);
  EXPECT_EQ(Rule::grayratCounter, 0);
  EXPECT_EQ(Rule::whiteratCounter, 0);
  EXPECT_EQ(Rule::tagCheck, "");
  EXPECT_FALSE(Broken());
}

// ---------------------------------------------------------------------------
// Achievements 7 to 9

struct ColourAchievementCase {
  const char* name;
  std::vector<std::string> catches;  // one per frame
  std::vector<int> announced;
};
class ColourAchievementTest : public ForbiddenColourTest, public testing::WithParamInterface<ColourAchievementCase> {};

// No colour is forbidden in these runs: the longest has nine catches, so nine frames, far short of
// the second before the first pick. The catches therefore cannot break the rule.
TEST_P(ColourAchievementTest, CountedByColour) {
  RecordingQueue* queue = MakeNoticeQueue();
  for (const std::string& colour : GetParam().catches) {
    Catch(colour);
    Frames(1);
  }
  ASSERT_EQ(queue->notices.size(), GetParam().announced.size());
  for (size_t i = 0; i < GetParam().announced.size(); ++i)
    EXPECT_EQ(queue->notices[i].texture, pictures[GetParam().announced[i] - 7]);
  // Goes through all three numbers, so a colour that fell short must have stored nothing.
  for (int n = 7; n <= 9; ++n) {
    const bool earned =
        std::find(GetParam().announced.begin(), GetParam().announced.end(), n) != GetParam().announced.end();
    EXPECT_EQ(Stored("Achivement" + std::to_string(n)), earned ? "true" : "") << n;
  }
  // The total takes in catches of every colour, also those that earn nothing.
  EXPECT_EQ(progress->text, std::to_string(GetParam().catches.size()) + "-20");
}

// Two black rats earn 7, three white 8 and four gray 9, and other colours in between do no harm:
// in TwoBlack the third catch brings black to 2. AllThree reaches its counts at catches 2, 5 and
// 9, which gives the order 7, 8, 9.
INSTANTIATE_TEST_SUITE_P(
    Mission3, ColourAchievementTest,
    testing::Values(ColourAchievementCase{"TwoBlack", {"Black", "Brown", "Black"}, {7}},
                    ColourAchievementCase{"ThreeWhite", {"White", "White", "Gray", "White"}, {8}},
                    ColourAchievementCase{"FourGray", {"Gray", "Gray", "Gray", "Black", "Gray"}, {9}},
                    ColourAchievementCase{"BrownEarnsNothing", {"Brown", "Brown", "Brown", "Brown"}, {}},
                    ColourAchievementCase{"AllThree",
                                          {"Black", "Black", "White", "White", "White", "Gray", "Gray", "Gray", "Gray"},
                                          {7, 8, 9}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The win

TEST_F(ForbiddenColourTest, TwentyCatchesWithTheRuleUnbrokenWin) {
  MakeAdKit();
  // Nineteen catches at once stop one short of the goal. There has been no pick yet, so Brown
  // cannot be the forbidden colour.
  for (int i = 0; i < 19; ++i) Catch("Brown");
  Frames(1);
  EXPECT_FALSE(complete->enabled());
  Catch("Brown");
  Frames(2);  // enabled in one frame, acting from the next
  EXPECT_TRUE(complete->enabled());
  EXPECT_TRUE(screens.complete->activeOwn());
  EXPECT_FALSE(screens.play->activeOwn());
  EXPECT_EQ(Stored("Mission3"), "true");
  Frames(3);
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"interstitial", "show banners"}));
}

TEST_F(ForbiddenColourTest, ForbiddenTwentiethCatchDoesNotWin) {
  rule->tagChanger();
  // Fills the count to 19 with a colour that is allowed: Gray, or Black when Gray is the forbidden
  // one.
  for (int i = 0; i < 19; ++i) Catch(Forbidden() == "Gray" ? "Black" : "Gray");
  Rule::tagCheck.clear();
  Frames(1);
  // The total reaches 20 in the same frame in which the rule breaks, and the break has to win: the
  // completion stays disabled and nothing is stored.
  Catch(Forbidden());
  Frames(3);
  EXPECT_TRUE(Broken());
  EXPECT_FALSE(complete->enabled());
  EXPECT_FALSE(Has("Mission3"));
}

struct CompleteButtonCase {
  const char* name;
  void (*press)(Mission3Complete&);
  std::string scene;
  std::string ask;
};
class CompleteButtonTest : public ForbiddenColourTest, public testing::WithParamInterface<CompleteButtonCase> {};

TEST_P(CompleteButtonTest, RestoresTimeLoadsAndAsks) {
  MakeAdKit();
  world.clock.rate = 0;
  // The component is still disabled at this point; its button methods are called directly and work
  // all the same.
  GetParam().press(*complete);
  EXPECT_EQ(world.clock.rate, 1);
  EXPECT_EQ(AdAsks(world), std::vector<std::string>{GetParam().ask});
  Frames(1);
  EXPECT_EQ(loads, std::vector<std::string>{GetParam().scene});
}

INSTANTIATE_TEST_SUITE_P(
    Mission3, CompleteButtonTest,
    testing::Values(CompleteButtonCase{"Restart", [](Mission3Complete& c) { c.Restart(); }, "Mission1", "hide banners"},
                    CompleteButtonCase{"Menu", [](Mission3Complete& c) { c.Menu(); }, "Menu", "interstitial"},
                    CompleteButtonCase{"Next", [](Mission3Complete& c) { c.Next(); }, "Mission4", "hide banners"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForbiddenColourTest, FailureRestartLeavesTheThirdCounterToTheNewManager) {
  MakeAdKit();
  // Six catches and no frame, so the third counter stands at 6 when Restart is called.
  for (int i = 0; i < 6; ++i) Catch("Brown");
  game::Mission1ManagerGameWide::deathCounter = 2;
  game::Mission2ManagerGameWide::deathCounter = 2;
  // Puts the controller in the state a failure leaves it in, so Restart has to switch it on again.
  controller->SetEnabled(false);
  rule->Restart();
  EXPECT_TRUE(controller->enabled());
  EXPECT_EQ(game::Mission1ManagerGameWide::deathCounter, 0);
  EXPECT_EQ(game::Mission2ManagerGameWide::deathCounter, 0);
  EXPECT_EQ(AdAsks(world), std::vector<std::string>{"hide banners"});
  Frames(1);
  EXPECT_EQ(Mission3Manager::deathCounter, 6) << "unchanged until the reloaded scene's manager starts";
  // The first frame ended with the load; this one is the first of the new manager, which clears
  // its counter.
  Frames(1);
  EXPECT_EQ(Mission3Manager::deathCounter, 0);
}

TEST_F(ForbiddenColourTest, FailureMenuAndAboutMission) {
  MakeAdKit();
  // A frame follows each press, so the first load is done before the second is asked for and both
  // appear in order.
  rule->AboutMission();
  Frames(1);
  EXPECT_EQ(loads, std::vector<std::string>{"SelectionMission"});
  rule->Menu();
  Frames(1);
  EXPECT_EQ(loads, (std::vector<std::string>{"SelectionMission", "Menu"}));
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"interstitial", "interstitial"}));
}

}  // namespace
}  // namespace missions_test
