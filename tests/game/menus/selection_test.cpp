// The mission selection screen (the first level of each row always open, the
// lock overlays from the stored level keys, a choice that loads the cat
// screen only for an open level) and the mission descriptions screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/game_wide.h"
#include "game/menus/mission_show.h"
#include "game/menus/selection_mission.h"
#include "menus_world.h"

namespace {

using menus_test::MenuWorld;
using Chosen = game::SelectionMissionGameWide;

class MissionScreen : public MenuWorld {
 protected:
  // `light` and `hard` lock overlays, all shown as the scene places them.
  void Open(int light = 15, int hard = 15) {
    Place([&] {
      screen = Object("Selection")->Attach<game::SelectionMission>();
      for (int i = 0; i < light; ++i) {
        locks.push_back(Object("Light " + std::to_string(i)));
        screen->locks.push_back(locks.back());
      }
      for (int i = 0; i < hard; ++i) {
        locks2.push_back(Object("Hard " + std::to_string(i)));
        screen->locks2.push_back(locks2.back());
      }
    });
    Frames(1);
  }
  std::vector<bool> Shown(const std::vector<eng::SceneObject*>& overlays) const {
    std::vector<bool> on;
    for (auto* o : overlays) on.push_back(o->activeOwn());
    return on;
  }
  game::SelectionMission* screen = nullptr;
  std::vector<eng::SceneObject*> locks, locks2;
};

TEST_F(MissionScreen, AFreshInstallOpensOnlyTheFirstLevelOfEachRow) {
  Open(3, 3);
  EXPECT_EQ(prefs->GetString("Mission10"), "true");
  EXPECT_EQ(prefs->GetString("Mission20"), "true");
  EXPECT_EQ(prefs->GetString("MusicOn"), "True");
  EXPECT_EQ(prefs->GetString("SoundOn"), "True");
  EXPECT_EQ(Shown(locks), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(Shown(locks2), (std::vector<bool>{false, true, true}));
}

TEST_F(MissionScreen, OverlaysFollowTheStoredKeysOfTheirOwnRow) {
  prefs->SetString("Mission113", "true");  // written when level 12 of the first row is won
  prefs->SetString("Mission212", "true");
  prefs->SetString("Mission12", "True");  // only "true" opens a level
  Open();
  std::vector<bool> light(15, true), hard(15, true);
  light[0] = hard[0] = false;
  light[13] = false;
  hard[12] = false;
  EXPECT_EQ(Shown(locks), light);
  EXPECT_EQ(Shown(locks2), hard);
}

struct ChoiceCase {
  const char* name;
  int mode;  // 1: MissionChallenge, 2: MissionChallenge2
  int level;
  const char* stored_key;  // set "true" before the screen opens ("" for none)
  bool loads;              // the cat screen is loaded
};

class MissionChoice : public MissionScreen, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(MissionChoice, SetsTheChoiceAndLoadsTheCatScreenOnlyWhenOpen) {
  const ChoiceCase& c = GetParam();
  if (*c.stored_key) prefs->SetString(c.stored_key, "true");
  Open(2, 2);  // shorter than the rows: the levels past the overlays obey their keys all the same
  if (c.mode == 1)
    screen->MissionChallenge(c.level);
  else
    screen->MissionChallenge2(c.level);
  Frames(1);
  EXPECT_EQ(Chosen::mission, c.level) << c.name;
  EXPECT_EQ(Chosen::missionMode, c.mode) << c.name;
  EXPECT_EQ(LastLoaded(), c.loads ? "SelectionCat" : "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, MissionChoice,
                         testing::Values(ChoiceCase{"FirstLightLevel", 1, 0, "", true},
                                         ChoiceCase{"FirstHardLevel", 2, 0, "", true},
                                         ChoiceCase{"LockedLightLevel", 1, 1, "", false},
                                         ChoiceCase{"LockedHardLevel", 2, 5, "Mission15", false},
                                         ChoiceCase{"OpenHardLevelTwelve", 2, 12, "Mission212", true},
                                         ChoiceCase{"OpenLightLevelThirteen", 1, 13, "Mission113", true},
                                         ChoiceCase{"LightKeyDoesNotOpenHard", 2, 13, "Mission113", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissionScreen, ALockedChoiceKeepsItsValuesForTheNextScreen) {
  Open();
  screen->MissionChallenge2(0);
  screen->MissionChallenge(7);
  Frames(1);
  EXPECT_EQ(Chosen::mission, 7);
  EXPECT_EQ(Chosen::missionMode, 1);
  ASSERT_EQ(loaded.size(), 1u) << "the open level asked for the cat screen; the locked one asked for nothing";
}

TEST_F(MissionScreen, TheMenuButtonLoadsTheMainMenu) {
  Open();
  screen->menu();
  Frames(1);
  EXPECT_EQ(LastLoaded(), "MainMenu");
}

// ---------------------------------------------------------------------------
// Mission descriptions

TEST_F(MenuWorld, MissionDescriptionsShowOnePanelAtATime) {
  game::MissionShow* show = nullptr;
  std::vector<eng::SceneObject*> panels;
  Place([&] {
    show = Object("About")->Attach<game::MissionShow>();
    for (int i = 1; i <= 4; ++i) panels.push_back(Object("Mission " + std::to_string(i)));
    show->mission1 = panels[0];
    show->mission2 = panels[1];
    show->mission3 = panels[2];
    show->mission4 = panels[3];
  });
  const std::vector<std::function<void()>> buttons = {[show] { show->btnMission1(); }, [show] { show->btnMission2(); },
                                                      [show] { show->btnMission3(); }, [show] { show->btnMission4(); }};
  for (int n = 0; n < 4; ++n) {
    buttons[n]();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(panels[i]->activeOwn(), i == n) << "button " << n + 1 << ", panel " << i + 1;
  }
  show->HowPlay();
  Frames(1);
  EXPECT_EQ(LastLoaded(), "HowPlay");
  Object("About")->Attach<game::MissionShow>()->menu();  // the load took the first screen away
  Frames(1);
  EXPECT_EQ(LastLoaded(), "MainMenu");
}

}  // namespace
