// The first mission watched from outside: a script (tests/data/watch/
// Mission1_look.txt) holds a dog, catches two rats, slows the clock and
// writes two dumps on the way; the dumps show the clips playing and the
// private state the mission's rules hang on. Two runs with the same seed
// leave the same files, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/run_catgame.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::ReadAll;
using test_support::RunCatgameBinary;

const std::string kScript = CATGAME_TEST_DATA "/watch/Mission1_look.txt";

class MissionLook : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("catgame_look_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* run : {"a", "b"}) fs::create_directories(root_ / run);
  }
  void TearDown() override { fs::remove_all(root_); }
  // One run in its own folder; the script's dumps land there too.
  test_support::ProcessResult Run(const std::string& folder) {
    return RunCatgameBinary(
        {"--headless", "--content", CATGAME_CONTENT_DIR, "--scene", "Mission1", "--frames", "60", "--seed", "3",
         "--script", kScript, "--prefs", ":memory:", "--log", "run.log", "--dump", "end.json", "--quiet"},
        (root_ / folder).string());
  }
  std::string File(const std::string& folder, const std::string& name) const {
    return ReadAll((root_ / folder / name).string());
  }
  fs::path root_;
};

// Copies, so that a key the dump lacks reads as null and fails a check
// instead of stopping the test program.
json Object(const json& dump, const std::string& path) {
  for (auto& o : dump["objects"])
    if (o["path"] == path) return o;
  ADD_FAILURE() << "no object " << path;
  return json::object();
}

json Component(const json& dump, const std::string& path, const std::string& type) {
  json object = Object(dump, path);
  for (auto& c : object["components"])
    if (c["type"] == type) return c;
  ADD_FAILURE() << "no " << type << " on " << path;
  return json::object();
}

TEST_F(MissionLook, DumpsShowTheClipsAndTheRulesStateAndRepeat) {
  auto a = Run("a");
  ASSERT_EQ(a.exit_code, 0) << a.err;
  auto b = Run("b");
  ASSERT_EQ(b.exit_code, 0) << b.err;
  for (const char* file : {"run.log", "early.json", "mid.json", "end.json"})
    EXPECT_EQ(File("a", file), File("b", file)) << file << " differs between two runs of the same script and seed";

  json early = json::parse(File("a", "early.json"));
  json mid = json::parse(File("a", "mid.json"));
  EXPECT_EQ(early["frames"], 15);
  EXPECT_EQ(mid["frames"], 40);
  EXPECT_NEAR(mid["time"].get<double>(), 20 / 60.0 + 20 / 60.0 * 0.5, 1e-4) << "the rate did not hold from frame 20";

  // The held dog stays where it was; the other walks its round.
  EXPECT_EQ(Component(mid, "Dog B", "PatrolBehavior")["enabled"], false);
  // (On the ground plane: the body settles by a hair in y.)
  auto ground_moved = [&](const std::string& dog) {
    json from = Object(early, dog)["position"], to = Object(mid, dog)["position"];
    return std::hypot(to[0].get<double>() - from[0].get<double>(), to[2].get<double>() - from[2].get<double>());
  };
  EXPECT_LT(ground_moved("Dog B"), 1e-4);
  // Dog A walks at its speed in units a second of game time, so at half rate for most of the way.
  double game_time = mid["time"].get<double>() - early["time"].get<double>();
  double speed = Component(mid, "Dog A", "PatrolBehavior")["fields"]["speed"].get<double>();
  EXPECT_NEAR(ground_moved("Dog A"), speed * game_time, 0.03);
  EXPECT_TRUE(Component(mid, "Dog A", "PatrolBehavior")["readings"]["waypoint"].is_number_integer());

  // Before the cat comes near the dog walks its round and gives no chase;
  // put beside the cat (frame 45) it runs at it.
  json calm = Component(mid, "Dog A", "MarineTroopHitDownToRun");
  EXPECT_EQ(calm["enabled"], false);
  EXPECT_TRUE(calm["readings"]["catDistance"].is_null()) << calm;
  json end = json::parse(File("a", "end.json"));
  json chase = Component(end, "Dog A", "MarineTroopHitDownToRun");
  EXPECT_EQ(chase["enabled"], true);
  EXPECT_EQ(Component(end, "Dog A", "PatrolBehavior")["enabled"], false);
  EXPECT_EQ(chase["readings"]["cat"], "Cat");
  EXPECT_LT(chase["readings"]["catDistance"].get<double>(), 5) << chase;
  EXPECT_EQ(chase["readings"]["biteSoundArmed"], true);
  for (const json* dump : {&mid, &end}) {
    json playing = Component(*dump, "Dog A", "ClipPlayer")["readings"]["playing"];
    ASSERT_EQ(playing.size(), 1u) << playing;
    EXPECT_EQ(playing[0]["clip"], dump == &mid ? "dog_walk" : "dog_run");
    EXPECT_EQ(playing[0]["weight"], 1.0);
    EXPECT_EQ(playing[0]["speed"], 1.0);
    EXPECT_GT(playing[0]["time"].get<double>(), 0);
    EXPECT_EQ(playing[0]["wrapMode"], "Loop");
  }

  // Two catches: the first achievement is announced and on show, the next ones are still due.
  EXPECT_EQ(mid["gameWide"]["Mission1Manager"]["deathCounter"], 2);
  json manager = Component(mid, "GameManager", "Mission1Manager")["readings"];
  EXPECT_EQ(manager["achievement1Due"], false);
  EXPECT_EQ(manager["achievement2Due"], true);
  EXPECT_EQ(manager["achievement3Due"], true);
  EXPECT_EQ(Component(early, "GameManager", "Mission1Manager")["readings"]["achievement1Due"], false);
  EXPECT_EQ(Component(mid, "GameManager", "GameManagerMy")["readings"]["startHealth"], 1000);
  EXPECT_EQ(Component(mid, "GameManager", "Pausemanager")["readings"]["pauseKeyArmed"], true);
  json notice = Component(mid, "WindowsManager", "WindowsManager")["readings"];
  EXPECT_EQ(notice["waiting"], 0);
  ASSERT_TRUE(notice["onShow"].is_object()) << notice;
  EXPECT_NE(notice["onShow"]["picture"].get<std::string>().find("mission1"), std::string::npos) << notice;
  EXPECT_TRUE(notice["onShow"]["phase"].is_string());

  // A caught rat's patrol is off; one still waiting shows where it is in its round.
  EXPECT_EQ(Component(mid, "Rat Gray 1", "RatAI")["enabled"], false);
  json rat = Component(mid, "Rat White 7", "RatAI")["readings"];
  EXPECT_TRUE(rat["state"] == "MovingToNextPatrolPoint" || rat["state"] == "WaitingForNextMove") << rat;
  EXPECT_TRUE(rat["patrolPoint"].is_number_integer());
}

}  // namespace
