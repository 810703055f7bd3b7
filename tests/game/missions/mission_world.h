// A headless world for the mission components: an in-memory store, the log
// captured, a build list with the scenes the missions load (each load is
// recorded and rebuilds the scene with the test's builder), and the screens
// every mission scene has. The ad kit is a bare "AdCallScriptPrefab" object:
// with no chain components on it every request is logged by name, so the
// log shows which requests were made and in which order.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "game/core/notice_queue.h"
#include "game/missions/screens.h"
#include "game/player/tp_controller.h"

namespace eng {
class Sound;
class Texture;
}  // namespace eng

namespace missions_test {

inline constexpr float kDt = 1.0f / 64.0f;  // exact in binary: clocks add up without drift

// What a request to the ad kit left in the log, in order: "interstitial",
// "show banners", "hide banners", or "offline" for "Put your functionality here".
std::vector<std::string> AdAsks(const eng::World& world);

// A pop-up queue that keeps what it was given.
class RecordingQueue : public eng::Component, public game::NoticeQueue {
 public:
  struct Notice {
    std::shared_ptr<eng::Texture> texture;
    float time;
    float speed;
  };
  void AddWindow(std::shared_ptr<eng::Texture> texture, float time, float speed) override {
    notices.push_back({std::move(texture), time, speed});
  }
  std::vector<Notice> notices;
};

// A picture for a pop-up, told apart by its size.
std::shared_ptr<eng::Texture> Picture(int width);
// A short silent sound named `name`.
std::shared_ptr<eng::Sound> Sound(const std::string& name);
// How many times `clip` started as a one-shot so far.
size_t OneShots(eng::World& world, const std::string& clip);

// The cat's animation player with a running clip and the resting clip
// "A_idle" (cat_animation.cpp); whether the cat has turned to rest.
void AddCatAnimation(eng::SceneObject* cat);
bool CatRests(eng::SceneObject* cat);

class MissionWorld : public testing::Test {
 protected:
  MissionWorld();
  ~MissionWorld() override;

  // Builds the mission scene of the test; called at once and again at every
  // load of a scene (so a restart gives fresh components).
  void BuildScene(std::function<void()> build);

  // The screens of a mission scene, made fresh in each build.
  struct Screens {
    eng::SceneObject* play = nullptr;      // in-play screen
    eng::SceneObject* complete = nullptr;  // completion screen (starts hidden)
    eng::SceneObject* over = nullptr;      // failure / game-over screen (starts hidden)
    eng::SceneObject* pause = nullptr;     // pause screen (starts hidden)
    eng::SceneObject* fx = nullptr;        // effect shown before a result screen (starts hidden)
    eng::SceneObject* stick = nullptr;     // GameUI: on-screen controls
    eng::SceneObject* jump = nullptr;
    game::missions::ObjectList GameUI() const { return {stick, jump}; }
  };
  Screens MakeScreens();
  // The cat: tagged "Player", with an animation player, a controller (frozen
  // and freed by the screens) and an audio source.
  eng::SceneObject* MakeCat();
  // The ad kit object, kept across loads (requests are then logged, see AdAsks).
  eng::SceneObject* MakeAdKit();
  // The "WindowsManager" object with a recording queue, kept across loads.
  RecordingQueue* MakeNoticeQueue();

  void Frames(int n = 1, float dt = kDt);
  std::string Stored(const std::string& key) const { return prefs->GetString(key); }
  bool Has(const std::string& key) const { return prefs->HasKey(key); }
  size_t LogCount(const std::string& line) const { return world.log.Count(line); }

  eng::World world;
  std::shared_ptr<eng::PrefStore> prefs;
  std::vector<std::string> loads;  // scenes loaded during the test, by name
  Screens screens;
  eng::SceneObject* cat = nullptr;
  game::TP_Controller* controller = nullptr;

 private:
  std::function<void()> build_;
};

}  // namespace missions_test
