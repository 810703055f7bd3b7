// A headless world for the menu screens: an in-memory store, the headless
// device (connected unless a test says otherwise), a build list whose scenes
// load empty (the test records which one was asked for), and helpers to
// place a screen's objects with their fields set before they wake, as a
// scene file does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "game/ads/ad_call_site.h"
#include "game/core/game_wide.h"

namespace menus_test {

inline constexpr float kDt = 1.0f / 60.0f;

class MenuWorld : public testing::Test {
 protected:
  MenuWorld() {
    game::ResetGameWide();
    audio.SetDeviceMode(eng::AudioDeviceMode::None);
    world.log.SetCapture(true);
    world.SetPrefs(prefs);
    EXPECT_EQ(world.SetBuildList({{0, "Splash", ""},
                                  {1, "MainMenu", ""},
                                  {2, "SelectionMission", ""},
                                  {3, "SelectionCat", ""},
                                  {4, "Settings", ""},
                                  {-1, "Mission1", ""},
                                  {-1, "AboutMission", ""},
                                  {-1, "AboutAchivements", ""},
                                  {-1, "HowPlay", ""},
                                  {-1, "ChallengeLight", ""},
                                  {-1, "ChallengeHard", ""}}),
              "");
    world.SetSceneFileLoader([this](eng::World&, const eng::SceneEntry& e) {
      loaded.push_back(e.name);
      return std::string();
    });
  }
  ~MenuWorld() override { game::ResetGameWide(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  // Runs `place` inside a batch: the components it attaches wake together at
  // its end, with their fields set.
  void Place(const std::function<void()>& place) {
    world.BeginBatch();
    place();
    world.EndBatch();
  }
  eng::SceneObject* Object(const std::string& name, eng::SceneObject* parent = nullptr) {
    return world.CreateObject(name, parent);
  }
  // The ad kit object, without chain components: a request that reaches it
  // (present and connected) is reported as a missing chain, which is how the
  // tests see it was made.
  eng::SceneObject* AdKit() { return Object(game::ads::kKitName); }
  size_t Asks(const std::string& chain_operation) const {
    return world.log.Count(std::string("ad kit \"") + game::ads::kKitName + "\" has no " + chain_operation);
  }
  size_t BannerShows() const { return Asks("AdCallScriptBannerAll.ShowAllBannerAds"); }
  size_t BannerHides() const { return Asks("AdCallScriptBannerAll.HideAllBannerAds"); }
  size_t Interstitials() const { return Asks("AdCallScriptsInterstitialAll.ShowAllInterstitialAds"); }
  size_t Offline() const { return world.log.Count("Put your functionality here"); }
  // The scene the last frame loaded ("" for none).
  std::string LastLoaded() const { return loaded.empty() ? "" : loaded.back(); }

  eng::World world;
  eng::AudioService& audio = world.GetService<eng::AudioService>();
  std::shared_ptr<eng::PrefStore> prefs = std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory());
  std::vector<std::string> loaded;
};

}  // namespace menus_test
