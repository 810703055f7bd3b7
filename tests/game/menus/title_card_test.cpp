// The title card at build index 0 (the main menu after its seconds, or at a
// tap) and the cat screen's play button, which loads the chosen row.
#include "game/menus/title_card.h"

#include <gtest/gtest.h>

#include <string>

#include "game/core/game_wide.h"
#include "menus_world.h"

namespace {

using menus_test::kDt;
using menus_test::MenuWorld;

// Runs the title card and the chosen-row loader in a MenuWorld and compares the scene they ask for
// with the expected name. The card is placed, given its seconds and then driven by frames or by a
// direct LoadMenu call. The row test has to write the static missionMode before LoadChosenRow,
// which takes no argument. A frame is run between a direct load call and the check of its scene.
TEST_F(MenuWorld, TheTitleCardGoesOnToTheMainMenuAfterItsSeconds) {
  Place([&] { Object("Title Card")->Attach<game::TitleCard>()->seconds = 3; });
  Frames(static_cast<int>(2.9f / kDt));
  EXPECT_TRUE(loaded.empty());
  // 2.9 and 0.2 seconds make 3.1, so the three-second limit is crossed even though each cast drops
  // part of a frame.
  Frames(static_cast<int>(0.2f / kDt));
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0], "MainMenu");
}

TEST_F(MenuWorld, ATitleCardWithoutSecondsWaitsForTheTap) {
  game::TitleCard* card = nullptr;
  Place([&] { (card = Object("Title Card")->Attach<game::TitleCard>())->seconds = 0; });
  Frames(600);
  EXPECT_TRUE(loaded.empty());
  card->LoadMenu();
  Frames(1);
  EXPECT_EQ(LastLoaded(), "MainMenu");
}

struct RowCase {
  const char* name;
  int missionMode;
  const char* scene;
};
class PlayButton : public MenuWorld, public testing::WithParamInterface<RowCase> {};

TEST_P(PlayButton, LoadsTheChosenRow) {
  game::SelectionMissionGameWide::missionMode = GetParam().missionMode;
  world.CreateObject("Cat Select")->Attach<game::RowSceneLoader>()->LoadChosenRow();
  Frames(1);
  EXPECT_EQ(LastLoaded(), GetParam().scene) << GetParam().name;
}

// Of these modes just 1 gives the light scene; 0, with nothing chosen, ends in the same scene as
// 2.
INSTANTIATE_TEST_SUITE_P(Table, PlayButton,
                         testing::Values(RowCase{"FirstRow", 1, "ChallengeLight"},
                                         RowCase{"SecondRow", 2, "ChallengeHard"},
                                         RowCase{"NoChoiceYet", 0, "ChallengeHard"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
