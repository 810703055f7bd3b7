// The game-wide values start as a freshly started app has them, and
// ResetGameWide brings every one of them back, references included.
#include "game/core/game_wide.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "engine/world.h"
#include "game/core/scenes.h"
#include "game/player/tp_controller.h"
#include "game/player/tp_motor.h"

namespace {

using namespace game;

// The values as game_wide.h declares them, read from the header itself (not
// a copy kept here): owner -> name -> start value, as the dump writes it.
// A value declared there but missing from the dump or the reset fails below.
nlohmann::json DeclaredStartValues() {
  const std::string path = std::string(CATGAME_TEST_DATA) + "/../../src/game/core/game_wide.h";
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  const std::regex holder(R"(^struct (\w+)GameWide \{)");
  const std::regex value(R"(^\s*static inline ([\w:<>]+) (\w+)(?: = ([^;]+))?;)");
  nlohmann::json out = nlohmann::json::object();
  std::string owner, line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch m;
    if (std::regex_search(line, m, holder)) {
      owner = m[1];
      out[owner] = nlohmann::json::object();
    } else if (std::regex_search(line, m, value)) {
      const std::string type = m[1], name = m[2], init = m[3];
      nlohmann::json v;
      if (type.rfind("eng::Ref<", 0) == 0)
        v = "none";
      else if (type == "bool")
        v = init == "true";
      else if (type == "int")
        v = init.empty() ? 0 : std::stoi(init);
      else if (type == "float")
        v = init.empty() ? 0.0 : std::stod(init);
      else if (type == "std::string")
        v = init.size() >= 2 ? init.substr(1, init.size() - 2) : "";
      else
        ADD_FAILURE() << path << ":" << number << ": the test does not know the type " << type;
      EXPECT_FALSE(owner.empty()) << path << ":" << number << ": a value outside a holder";
      out[owner][name] = v;
    }
  }
  return out;
}

class GameWideTest : public testing::Test {
 protected:
  // Every test leaves the values as the app starts with them, so the
  // start-value test holds in any order.
  void TearDown() override { ResetGameWide(); }
};

TEST_F(GameWideTest, ValuesStartAsTheirDeclarationsSay) {
  const nlohmann::json declared = DeclaredStartValues();
  ASSERT_GE(declared.size(), 17u) << "the header's holders were not found";
  EXPECT_EQ(GameWideValues(), declared);
  // The start values the design fixes, beyond plain zeros and falses.
  EXPECT_EQ(declared["GamePlay"]["playerHealth"], 1000.0);
}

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
  const nlohmann::json declared = DeclaredStartValues();
  for (auto& [owner, values] : declared.items()) {
    for (auto& [name, start] : values.items()) {
      if ((owner == "TP_Controller" && name == "CharacterController") || owner == "States") continue;
      EXPECT_NE(changed[owner][name], start) << owner << "." << name << " was not changed by the test";
    }
  }

  ResetGameWide();
  EXPECT_EQ(GameWideValues(), declared);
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
