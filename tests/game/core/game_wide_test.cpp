// The game-wide values' registry: every value in game_wide.h is registered
// once under its owner and its own name, starts as its declaration says,
// comes back with ResetGameWide and shows in the headless dump.
#include "game/core/game_wide.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "engine/app.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "game/core/scenes.h"
#include "game/menus/states.h"
#include "game/player/tp_controller.h"
#include "game/player/tp_motor.h"

namespace {

using namespace game;

// The values as game_wide.h declares them, read from the header itself (not
// a copy kept here): owner -> name -> start value, as the dump writes it.
// Every line of a holder that declares a static member must be a value or
// the holder's registration, so a value this reading cannot see fails here
// instead of passing unseen.
nlohmann::json DeclaredStartValues() {
  const std::string path = std::string(CATGAME_TEST_DATA) + "/../../src/game/core/game_wide.h";
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  const std::regex holder(R"(^struct (\w+)GameWide \{)");
  const std::regex value(R"(^\s*static inline ([\w:<>]+) (\w+)(?: = ([^;]+))?;)");
  const std::regex registration(R"(^\s*static inline const GameWideOwner registered\{)");
  nlohmann::json out = nlohmann::json::object();
  std::string owner, line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch m;
    if (std::regex_search(line, m, holder)) {
      owner = m[1];
      out[owner] = nlohmann::json::object();
    } else if (line.rfind("};", 0) == 0) {
      owner.clear();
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
    } else if (!owner.empty() && line.find("static") != std::string::npos && !std::regex_search(line, registration)) {
      ADD_FAILURE() << path << ":" << number << ": a holder's member the test cannot read: " << line;
    }
  }
  return out;
}

std::string Name(const GameWideEntry& e) { return std::string(e.owner) + "." + e.field; }

// The objects the references are pointed at.
struct LiveObjects {
  eng::World world;
  eng::SceneObject* cat = world.CreateObject("Cat");
  eng::Walker* walker = cat->Attach<eng::Walker>();
  TP_Controller* controller = cat->Attach<TP_Controller>();
  TP_Motor* motor = cat->Attach<TP_Motor>();
  States* states = world.CreateObject("States")->Attach<States>();
};

// Sets a registered value to one that differs from its start; false for a
// type this test does not know (a new kind of value wants a line here).
bool Change(const GameWideEntry& e, LiveObjects& live) {
  if (int* v = e.As<int>()) return *v += 7, true;
  if (float* v = e.As<float>()) return *v += 7, true;
  if (bool* v = e.As<bool>()) return *v = !*v, true;
  if (std::string* v = e.As<std::string>()) return *v += "Gray", true;
  if (auto* v = e.As<eng::Ref<eng::Walker>>()) return *v = live.walker, true;
  if (auto* v = e.As<eng::Ref<TP_Controller>>()) return *v = live.controller, true;
  if (auto* v = e.As<eng::Ref<TP_Motor>>()) return *v = live.motor, true;
  if (auto* v = e.As<eng::Ref<States>>()) return *v = live.states, true;
  return false;
}

class GameWideTest : public testing::Test {
 protected:
  // Every test leaves the values as the app starts with them, so the
  // start-value test holds in any order.
  void TearDown() override { ResetGameWide(); }
};

TEST_F(GameWideTest, EveryValueIsRegisteredOnceUnderItsOwnerAndName) {
  const nlohmann::json declared = DeclaredStartValues();
  ASSERT_GE(declared.size(), 17u) << "the header's holders were not found";
  std::set<std::pair<std::string, std::string>> names;
  std::set<const void*> places;
  for (const GameWideEntry& e : GameWideRegistry()) {
    EXPECT_TRUE(names.emplace(e.owner, e.field).second) << Name(e) << " is registered twice";
    EXPECT_TRUE(places.insert(e.value).second) << Name(e) << " is a value registered under another name too";
    EXPECT_TRUE(declared.contains(e.owner) && declared[e.owner].contains(e.field))
        << Name(e) << " is registered but game_wide.h declares no such value";
  }
  for (auto& [owner, values] : declared.items())
    for (auto& [name, start] : values.items())
      EXPECT_EQ(names.count({owner, name}), 1u) << owner << "." << name << " is declared but not registered";
}

TEST_F(GameWideTest, ValuesStartAsTheirDeclarationsSay) {
  const nlohmann::json declared = DeclaredStartValues();
  // As text: 1000 and 1000.0 are equal numbers but not the same dump.
  EXPECT_EQ(GameWideValues().dump(2), declared.dump(2));
  // The start values the design fixes, beyond plain zeros and falses.
  EXPECT_EQ(declared["GamePlay"]["playerHealth"].dump(), "1000.0");
}

TEST_F(GameWideTest, ResetBringsBackEveryValue) {
  std::map<std::string, nlohmann::json> start;
  for (const GameWideEntry& e : GameWideRegistry()) start[Name(e)] = e.dump();
  LiveObjects live;
  for (const GameWideEntry& e : GameWideRegistry()) {
    ASSERT_TRUE(Change(e, live)) << Name(e) << ": the test cannot change a " << e.type->name();
    EXPECT_NE(e.dump(), start[Name(e)]) << Name(e) << " did not change";
  }

  ResetGameWide();
  for (const GameWideEntry& e : GameWideRegistry()) EXPECT_EQ(e.dump(), start[Name(e)]) << Name(e) << " was not reset";
  EXPECT_EQ(GameWideValues().dump(2), DeclaredStartValues().dump(2));
  EXPECT_FALSE(TP_Controller::Instance);
  EXPECT_FALSE(TP_Controller::CharacterController);
  EXPECT_FALSE(TP_Motor::Instance);
  EXPECT_FALSE(States::instance);
}

// The headless dump's "gameWide" holds every registered value, and nothing else.
TEST_F(GameWideTest, TheDumpListsEveryRegisteredValue) {
  LiveObjects live;
  for (const GameWideEntry& e : GameWideRegistry()) Change(e, live);
  const nlohmann::json wide = eng::DumpWorld(live.world)["gameWide"];
  size_t listed = 0;
  for (auto& [owner, values] : wide.items()) listed += values.size();
  EXPECT_EQ(listed, GameWideRegistry().size());
  for (const GameWideEntry& e : GameWideRegistry()) {
    ASSERT_TRUE(wide.contains(e.owner) && wide[e.owner].contains(e.field)) << Name(e) << " is not in the dump";
    EXPECT_EQ(wide[e.owner][e.field].dump(), e.dump().dump()) << Name(e);
  }
  EXPECT_EQ(wide["TP_Controller"]["CharacterController"], "set");
  EXPECT_EQ(wide["Mission3GameOver"]["tagCheck"], "Gray");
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
