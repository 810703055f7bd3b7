// A world with the simulated networks and a small content folder of its own
// whose templates are the game's: each test writes the scene it needs (the
// ad kit placed from the shipped template, status texts, a reward object).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/prefs.h"
#include "engine/scene_file.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/ads/ad_config.h"
#include "game/core/game_wide.h"
#include "sdk/sim_networks.h"

namespace adstest {

namespace fs = std::filesystem;
using game::sdk::SimSettings;

// Answers on the next frame, every load fills.
inline SimSettings FastNetworks() {
  SimSettings s = game::sdk::DefaultSimSettings();
  for (auto* n : {&s.admob, &s.appLovin, &s.tavalo}) {
    n->initSeconds = 0;
    n->loadSeconds = 0;
    n->fillRate = 1;
  }
  return s;
}

// A text object for status lines.
inline std::string TextObject(const std::string& name) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "Text"}]})";
}

class AdsWorld : public testing::Test {
 protected:
  void SetUp() override {
    game::ResetGameWide();
    world.log.SetCapture(true);
    prefs = std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory());
    world.SetPrefs(prefs);
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    root = fs::path(testing::TempDir()) / ("catgame_ads_" + name);
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directory_symlink(fs::path(CATGAME_CONTENT_DIR) / "templates", root / "templates");
  }
  void TearDown() override {
    game::ResetGameWide();
    fs::remove_all(root);
  }

  // Writes the scene (its objects as JSON) as build index `index` (the
  // other of 0 and 1 is an empty scene), installs the networks and loads it.
  void Launch(const std::string& objects, int index = 0, bool online = true, const std::string& reward_objects = "") {
    Write("scenes/ads.json", R"({"objects": [)" + objects + "]}");
    Write("scenes/reward.json", R"({"objects": [)" + reward_objects + "]}");
    Write("scenes/empty.json", R"({"objects": []})");
    const std::string other = index == 0 ? "1" : "0";
    Write("scenes.json", "[{\"index\": " + std::to_string(index) +
                             ", \"name\": \"AdsScene\", \"file\": \"scenes/ads.json\"},"
                             "{\"index\": " +
                             other +
                             ", \"name\": \"Empty\", \"file\": \"scenes/empty.json\"},"
                             "{\"name\": \"Reward\", \"file\": \"scenes/reward.json\"},"
                             "{\"name\": \"ChallengeLight\", \"file\": \"scenes/empty.json\"},"
                             "{\"name\": \"ChallengeHard\", \"file\": \"scenes/empty.json\"}]");
    ASSERT_EQ(eng::InstallSceneFiles(world, {root.string()}), "");
    sim = &game::sdk::InstallSimNetworks(world, settings);
    world.device().SetReachable(online);
    ASSERT_EQ(world.SwitchSceneNow(*world.FindScene("AdsScene")), "");
  }

  // The kit, kept, is there when the reward scene loads (as when the player
  // comes to the cat screen); its networks have started.
  void EnterRewardScene() {
    Frames(3);
    ASSERT_NE(Kit(), nullptr);
    world.KeepAcrossLoads(Kit());
    world.SwitchScene("Reward");
    Frames(3);
    ASSERT_EQ(world.activeSceneName(), "Reward");
  }

  // Frames of `dt` real seconds; network A's thread has delivered after each.
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) {
      world.Frame(dt);
      sim->admob->Drain();
    }
  }

  int Journal(const std::string& part) const {
    return static_cast<int>(std::count_if(sim->core->journal.begin(), sim->core->journal.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
  bool Logged(const std::string& line) const {
    const auto& c = world.log.captured();
    return std::find(c.begin(), c.end(), line) != c.end();
  }
  int LogCount(const std::string& line) const {
    const auto& c = world.log.captured();
    return static_cast<int>(std::count(c.begin(), c.end(), line));
  }
  // Which networks' banners are on screen ("Admob", ...), in install order.
  std::vector<std::string> VisibleBanners() const {
    std::vector<std::string> out;
    for (auto& b : sim->core->Banners())
      if (b->visible) out.push_back(b->network);
    return out;
  }
  std::string StatusText(const std::string& object) {
    eng::SceneObject* o = world.FindNamed(object);
    if (!o || !o->Get<eng::Text>()) return "(no object)";
    return o->Get<eng::Text>()->text;
  }
  eng::SceneObject* Kit() { return world.FindNamed(game::ads::kKitObject); }
  template <class T>
  T* OnKit() {
    return Kit() ? Kit()->GetBelow<T>() : nullptr;
  }

  void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }

  eng::World world;
  std::shared_ptr<eng::PrefStore> prefs;
  SimSettings settings = FastNetworks();
  game::sdk::SimAds* sim = nullptr;
  fs::path root;
};

inline const std::string kKit = R"({"template": "AdCallScriptPrefab"})";

}  // namespace adstest
