// The whole menu flow of the shipped content, run headless from a script
// (tests/data/menus/menu_flow.txt): splash, settings (music off),
// mission descriptions and instructions, a locked and an open level, the cat
// screen and play. What the run leaves in the store and in the game-wide
// values shows every screen did its part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/app.h"
#include "engine/prefs.h"
#include "engine/reflect.h"

namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MenuFlow, AScriptedRunClicksFromTheSplashIntoALevel) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("catgame_menu_flow_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string store = (dir / "prefs.db").string();
  {
    // The third cat was unlocked by a reward in an earlier run.
    eng::PrefStore prefs = eng::PrefStore::Open(store);
    prefs.SetString("Cat2", "true");
    prefs.Save();
  }
  eng::AppSettings s = eng::DefaultAppSettings();
  s.headless = true;
  s.frames = 290;
  s.script = std::string(CATGAME_TEST_DATA) + "/menus/menu_flow.txt";
  s.prefs = store;
  s.log = (dir / "run.log").string();
  s.dump = (dir / "dump.json").string();
  s.quiet = true;
  std::ostringstream out, err;
  ASSERT_EQ(eng::RunApp(s, out, err), 0) << err.str();

  eng::PrefStore prefs = eng::PrefStore::Open(store);
  EXPECT_EQ(prefs.GetString("Privacy"), "true") << "written by the banner kit as it starts on the splash";
  EXPECT_EQ(prefs.GetString("MusicOn"), "False") << "the music toggle switched off on the settings screen";
  EXPECT_EQ(prefs.GetString("SoundOn"), "True");
  EXPECT_EQ(prefs.GetString("Mission10"), "true");
  EXPECT_EQ(prefs.GetString("Mission20"), "true");
  EXPECT_TRUE(prefs.HasKey("Coins")) << "the cat screen's reward value";

  const eng::Json dump = eng::Json::parse(Slurp(dir / "dump.json"));
  const eng::Json& wide = dump["gameWide"];
  EXPECT_EQ(wide["SelectionMission"]["missionMode"], 1) << "the first row";
  EXPECT_EQ(wide["SelectionMission"]["mission"], 0) << "its first level; the locked one was refused";
  EXPECT_EQ(wide["SelectCat"]["catCheck"], 2) << "the third cat was played";
  // The play button asks for the chosen row's scene ("ChallengeLight").
  const std::string log = Slurp(s.log);
  EXPECT_TRUE(log.find("ChallengeLight") != std::string::npos || dump["scene"]["name"] == "ChallengeLight") << log;
  std::filesystem::remove_all(dir);
}

}  // namespace
