// One game from the splash to the last mission, run by the catgame program
// headless (tests/data/shell/playthrough.txt, written by
// tools/shell/make_playthrough.py from the missions' winning scripts): the
// splash moves on, quick play, 20 rats in "Mission1", next, the
// forbidden-colour mission, the survival mission, back to the main menu, the
// first light level chosen through the selection screens and won. What
// `catgame prefs dump` shows afterwards is the proof each step was played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/app/run_catgame.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadAll;
using test_support::RunCatgameBinary;

const std::string kData = CATGAME_TEST_DATA "/shell";

TEST(PlayThrough, FromTheSplashThroughEveryMissionStoresTheUnlocksAndAchievements) {
  const fs::path dir = fs::temp_directory_path() / ("catgame_playthrough_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string prefs = (dir / "prefs.db").string(), dump = (dir / "end.json").string();
  const int frames = nlohmann::json::parse(ReadAll(kData + "/playthrough.json")).at("frames").get<int>();

  auto run = RunCatgameBinary({"--headless", "--frames", std::to_string(frames), "--script", kData + "/playthrough.txt",
                               "--prefs", prefs, "--log", (dir / "run.log").string(), "--dump", dump, "--quiet"});
  ASSERT_EQ(run.exit_code, 0) << run.err;

  auto keys = RunCatgameBinary({"prefs", "dump", "--prefs", prefs});
  ASSERT_EQ(keys.exit_code, 0) << keys.err;
  struct Key {
    const char* name;
    const char* why;
  };
  const Key stored[] = {
      {"Privacy", "the ad kit started on the splash"},
      {"Achivement1", "Mission1: the first catch"},
      {"Achivement2", "Mission1: halfway"},
      {"Achivement3", "Mission1: won"},
      {"Mission1", "Mission1 won"},
      {"Achivement7", "forbidden colour: first"},
      {"Achivement8", "forbidden colour: second"},
      {"Achivement9", "forbidden colour: won"},
      {"Mission3", "the forbidden-colour mission won"},
      {"Achivement10", "the girl reached"},
      {"Mission10", "the first light level open"},
      {"Mission11", "the first light level won: the next one unlocked"},
  };
  for (const Key& k : stored)
    EXPECT_NE(keys.out.find(std::string(k.name) + "\tstring\ttrue\n"), std::string::npos)
        << k.name << " (" << k.why << ")\n"
        << keys.out;

  nlohmann::json end = nlohmann::json::parse(ReadAll(dump));
  EXPECT_EQ(end["scene"]["name"], "ChallengeLight") << "the timed level's next button: the same row";
  EXPECT_EQ(end["gameWide"]["SelectionMission"]["missionMode"], 1) << "the first row was chosen";
  EXPECT_EQ(end["gameWide"]["SelectionMission"]["mission"], 1) << "the next button raised the level";
  fs::remove_all(dir);
}

}  // namespace
