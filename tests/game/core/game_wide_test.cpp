// The game-wide values start as a freshly started app has them, and
// ResetGameWide brings every one of them back, references included.
#include "game/core/game_wide.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/world.h"
#include "game/core/scenes.h"
#include "game/player/tp_controller.h"
#include "game/player/tp_motor.h"

namespace {

using namespace game;

// The values at app start, as the headless dump writes them.
const nlohmann::json kAppStart = nlohmann::json::parse(R"({
  "SelectionMission": {"mission": 0, "missionMode": 0},
  "SelectCat": {"catCheck": 0},
  "Mission1Manager": {"deathCounter": 0},
  "Mission2Manager": {"deathCounter": 0},
  "Mission3Manager": {"deathCounter": 0},
  "Mission3GameOver": {"tagCheck": "", "grayratCounter": 0, "brownratCounter": 0, "blackratCounter": 0,
                       "whiteratCounter": 0, "isgameovertagchecker": false},
  "Mission4Complete": {"isComplete": false},
  "GameManagerMy": {"PlayerHealth": 0},
  "GamePlay": {"score": 0, "playerHealth": 1000.0, "isPause": false},
  "MarineTroopHitDownToRun": {"isEnemyHitDown": false, "isAttck": false},
  "TriggerCallMan": {"helpMe": false},
  "TP_Controller": {"Instance": "none", "CharacterController": "none"},
  "TP_Motor": {"Instance": "none"},
  "States": {"instance": "none"},
  "DonotDestroySound": {"created": false},
  "CheckMemoryDevice": {"NeverAsk": false},
  "RewardedAddsSettings": {"isRewardedAdsOneButtonClickStatic": false}
})");

class GameWideTest : public testing::Test {
 protected:
  // Every test leaves the values as the app starts with them, so the
  // start-value test holds in any order.
  void TearDown() override { ResetGameWide(); }
};

TEST_F(GameWideTest, ValuesStartAsTheAppStartsThem) { EXPECT_EQ(GameWideValues(), kAppStart); }

TEST_F(GameWideTest, ResetBringsBackEveryValue) {
  SelectionMissionGameWide::mission = 4;
  SelectionMissionGameWide::missionMode = 2;
  SelectCatGameWide::catCheck = 3;
  Mission1ManagerGameWide::deathCounter = 5;
  Mission2ManagerGameWide::deathCounter = 6;
  Mission3ManagerGameWide::deathCounter = 7;
  Mission3GameOverGameWide::tagCheck = "Gray";
  Mission3GameOverGameWide::grayratCounter = 1;
  Mission3GameOverGameWide::brownratCounter = 2;
  Mission3GameOverGameWide::blackratCounter = 3;
  Mission3GameOverGameWide::whiteratCounter = 4;
  Mission3GameOverGameWide::isgameovertagchecker = true;
  Mission4CompleteGameWide::isComplete = true;
  GameManagerMyGameWide::PlayerHealth = -12;
  GamePlayGameWide::score = 9;
  GamePlayGameWide::playerHealth = 10;
  GamePlayGameWide::isPause = true;
  MarineTroopHitDownToRunGameWide::isEnemyHitDown = true;
  MarineTroopHitDownToRunGameWide::isAttck = true;
  TriggerCallManGameWide::helpMe = true;
  DonotDestroySoundGameWide::created = true;
  CheckMemoryDeviceGameWide::NeverAsk = true;
  RewardedAddsSettingsGameWide::isRewardedAdsOneButtonClickStatic = true;

  // The cat's controller and motor publish themselves when they are created.
  eng::World world;
  eng::SceneObject* cat = world.CreateObject("Cat");
  cat->Attach<TP_Controller>();
  cat->Attach<TP_Motor>();
  ASSERT_TRUE(TP_Controller::Instance);
  ASSERT_TRUE(TP_Motor::Instance);

  nlohmann::json changed = GameWideValues();
  // Every value but the two references this test cannot set differs now.
  for (auto& [owner, values] : kAppStart.items()) {
    for (auto& [name, start] : values.items()) {
      if ((owner == "TP_Controller" && name == "CharacterController") || owner == "States") continue;
      EXPECT_NE(changed[owner][name], start) << owner << "." << name << " was not changed by the test";
    }
  }

  ResetGameWide();
  EXPECT_EQ(GameWideValues(), kAppStart);
  EXPECT_FALSE(TP_Controller::Instance);
  EXPECT_FALSE(TP_Motor::Instance);
}

// The owners' values are shared through the classes that derive from their holders.
TEST_F(GameWideTest, ComponentClassesShareTheirHoldersValues) {
  eng::World world;
  eng::SceneObject* first = world.CreateObject("First");
  auto* motor = first->Attach<TP_Motor>();
  EXPECT_EQ(TP_MotorGameWide::Instance.Get(), motor);
  // The last one created wins.
  auto* second = world.CreateObject("Second")->Attach<TP_Motor>();
  EXPECT_EQ(TP_Motor::Instance.Get(), second);
  // A destroyed motor is no longer the instance.
  world.DestroyAtOnce(second->sceneObject());
  EXPECT_FALSE(TP_Motor::Instance);
}

struct TimedRowCase {
  int missionMode;
  const char* scene;
};
class TimedRowTest : public testing::TestWithParam<TimedRowCase> {};

TEST_P(TimedRowTest, ModeOneIsTheLightRowAndEveryOtherModeTheHardRow) {
  EXPECT_STREQ(scenes::TimedRow(GetParam().missionMode), GetParam().scene);
}
INSTANTIATE_TEST_SUITE_P(Modes, TimedRowTest,
                         testing::Values(TimedRowCase{1, "ChallengeLight"}, TimedRowCase{2, "ChallengeHard"},
                                         // no selection made (quick play)
                                         TimedRowCase{0, "ChallengeHard"}, TimedRowCase{-1, "ChallengeHard"}));

}  // namespace
