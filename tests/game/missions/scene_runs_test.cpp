// The shipped mission scenes played whole by the catgame program: every
// scene is won once and lost once by a script (tests/data/missions/, written
// by tools/missions/make_scenes.py). A script presses a button of the result
// screen at its end, and a press on a hidden screen fails the run, so a clean
// exit shows the screen came up; the store and the scene the button led to
// show the rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/run_catgame.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadAll;
using test_support::RunCatgameBinary;

const std::string kScripts = CATGAME_TEST_DATA "/missions";
const std::string kContent = CATGAME_CONTENT_DIR;

// Where a button sends the game: a scene by name, or by build index when the
// name is empty. The menu screens may not be in the build list yet.
struct Destination {
  std::string name;  // "" when given by index
  int index = -1;
};

struct SceneRun {
  std::string scene;
  std::string outcome;                  // "win" or "lose": the script's name is <scene>_<outcome>.txt
  std::vector<std::string> stored;      // keys the run leaves in the store
  std::vector<std::string> not_stored;  // keys it must not write
  Destination end;                      // where the script's last press leads
  std::vector<std::string> log_lines;   // lines the run must log
};

void PrintTo(const SceneRun& r, std::ostream* os) { *os << r.scene << "_" << r.outcome; }

class MissionSceneRun : public testing::TestWithParam<SceneRun> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("catgame_missions_" + std::to_string(::getpid()) + "_" + GetParam().scene + "_" + GetParam().outcome);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& leaf) const { return (dir_ / leaf).string(); }

  fs::path dir_;
};

int Frames(const std::string& run) {
  nlohmann::json frames = nlohmann::json::parse(ReadAll(kScripts + "/frames.json"));
  return frames.at(run).get<int>();
}

bool InBuildList(const Destination& d) {
  nlohmann::json list = nlohmann::json::parse(ReadAll(kContent + "/scenes.json"));
  for (auto& e : list)
    if (d.name.empty() ? e.value("index", -1) == d.index : e.value("name", std::string()) == d.name) return true;
  return false;
}

TEST_P(MissionSceneRun, EndsOnItsResultScreenAndStoresItsKeys) {
  const SceneRun& p = GetParam();
  const std::string run = p.scene + "_" + p.outcome;
  const std::string prefs = Path("prefs.db"), log = Path("run.log"), dump = Path("end.json");
  auto r = RunCatgameBinary({"--headless", "--content", kContent, "--scene", p.scene, "--frames",
                             std::to_string(Frames(run)), "--script", kScripts + "/" + run + ".txt", "--prefs", prefs,
                             "--log", log, "--dump", dump, "--quiet"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  auto keys = RunCatgameBinary({"prefs", "dump", "--prefs", prefs});
  ASSERT_EQ(keys.exit_code, 0) << keys.err;
  for (auto& key : p.stored)
    EXPECT_NE(keys.out.find(key + "\tstring\ttrue\n"), std::string::npos) << key << "\n" << keys.out;
  for (auto& key : p.not_stored) EXPECT_EQ(keys.out.find(key + "\t"), std::string::npos) << key << "\n" << keys.out;

  std::string lines = ReadAll(log);
  for (auto& line : p.log_lines) EXPECT_NE(lines.find(line + "\n"), std::string::npos) << line;

  nlohmann::json end = nlohmann::json::parse(ReadAll(dump));
  if (InBuildList(p.end)) {
    if (p.end.name.empty())
      EXPECT_EQ(end["scene"]["index"], p.end.index);
    else
      EXPECT_EQ(end["scene"]["name"], p.end.name);
  } else {
    // A screen that is not built yet: the game says so and stays where it is.
    EXPECT_EQ(end["scene"]["name"], p.scene);
    EXPECT_NE(
        lines.find(p.end.name.empty() ? "SwitchScene: no scene has build index " + std::to_string(p.end.index) + "\n"
                                      : "SwitchScene: no scene is named '" + p.end.name + "'\n"),
        std::string::npos);
  }
}

// The timed rows start with the mission selection's values at their
// defaults: level 0 of mode 0, which the game counts as the hard row. Level 0
// gives 48 s and the next button's level 1 gives 92 s (their "divide ans: "
// lines), so the level was raised before the row was loaded.
INSTANTIATE_TEST_SUITE_P(
    Scenes, MissionSceneRun,
    testing::Values(
        SceneRun{"Mission1", "win", {"Achivement1", "Achivement2", "Achivement3", "Mission1"}, {}, {"Mission2"}, {}},
        SceneRun{"Mission1", "lose", {"Achivement1"}, {"Achivement2", "Mission1"}, {"Mission1"}, {}},
        SceneRun{"Mission2", "win", {"Achivement7", "Achivement8", "Achivement9", "Mission3"}, {}, {"Mission4"}, {}},
        SceneRun{"Mission2", "lose", {}, {"Mission3"}, {"Mission2"}, {}},
        SceneRun{"Mission4", "win", {"Achivement10"}, {}, {"", 1}, {"divide ans: 0.003333333"}},
        SceneRun{"Mission4", "lose", {}, {"Achivement10"}, {"AboutMission"}, {}},
        SceneRun{"ChallengeLight",
                 "win",
                 {"Mission21"},
                 {},
                 {"ChallengeHard"},
                 {"divide ans: 0.02083333", "divide ans: 0.01086957"}},
        SceneRun{"ChallengeLight", "lose", {}, {"Mission21"}, {"ChallengeLight"}, {}},
        SceneRun{"ChallengeHard",
                 "win",
                 {"Mission21"},
                 {},
                 {"ChallengeHard"},
                 {"divide ans: 0.02083333", "divide ans: 0.01086957"}},
        SceneRun{"ChallengeHard", "lose", {}, {"Mission21"}, {"", 1}, {}}),
    [](const testing::TestParamInfo<SceneRun>& i) { return i.param.scene + "_" + i.param.outcome; });

}  // namespace
