/*
 * Sets up the world the mission tests run in and the helpers that read back what happened there.
 * The constructor installs a scene loader that records the scene's name, resets the health and
 * calls the test's builder, so a restart inside a test goes through the same path as the first
 * load. Builders call MakeScreens and MakeCat, which refresh the fixture's pointers on each load.
 * AdAsks and OneShots read the captured log and the play log afterwards.
 */
#include "mission_world.h"

#include "engine/audio.h"
#include "engine/render.h"

namespace missions_test {

std::vector<std::string> AdAsks(const eng::World& world) {
  std::vector<std::string> out;
  // The offline line must match whole, while the other requests are found anywhere in a line; the
  // result keeps the log's order.
  for (const std::string& line : world.log.captured()) {
    if (line == "Put your functionality here") out.push_back("offline");
    if (line.find("ShowAllInterstitialAds") != std::string::npos) out.push_back("interstitial");
    if (line.find("ShowAllBannerAds") != std::string::npos) out.push_back("show banners");
    if (line.find("HideAllBannerAds") != std::string::npos) out.push_back("hide banners");
  }
  return out;
}

// The store is shared with the world, so Stored and Has read the same store the components use.
MissionWorld::MissionWorld() : prefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory())) {
  game::ResetGameWide();
  world.SetPrefs(prefs);
  world.log.SetCapture(true);
  EXPECT_EQ(world.SetBuildList({{0, "Splash", ""},
                                {1, "Menu", ""},
                                {5, "Mission1", ""},
                                {6, "Mission2", ""},
                                {7, "Mission4", ""},
                                {8, "ChallengeLight", ""},
                                {9, "ChallengeHard", ""},
                                {-1, "SelectionMission", ""},
                                {-1, "AboutMission", ""}}),
            "");
  world.SetSceneFileLoader([this](eng::World&, const eng::SceneEntry& s) {
    loads.push_back(s.name);
    // What the scene's health component does before its first frame (its
    // own tests are in health_test.cpp).
    game::GameManagerMyGameWide::PlayerHealth = 1000;
    // Empty until BuildScene is called; a load before that builds nothing.
    if (build_) build_();
    return std::string();
  });
}

MissionWorld::~MissionWorld() { game::ResetGameWide(); }

void MissionWorld::BuildScene(std::function<void()> build) {
  // Must be set before the switch below, since the loader calls it during that load.
  build_ = std::move(build);
  // The scene under test stands at build index 5 ("Mission1") unless a test
  // loads another; loading it now gives it a build index to reload by.
  EXPECT_EQ(world.SwitchSceneNow(*world.FindScene(5)), "");
  // Drops the setup's own "Mission1", so a test sees only the loads it caused.
  loads.clear();
}

MissionWorld::Screens MissionWorld::MakeScreens() {
  Screens s;
  s.play = world.CreateObject("GamePlayCanvas");
  s.complete = world.CreateObject("GameCompleteCanvas");
  s.over = world.CreateObject("GameOverCanvas");
  s.pause = world.CreateObject("GamePauseCanvas");
  s.fx = world.CreateObject("ResultFX");
  s.stick = world.CreateObject("Stick");
  s.jump = world.CreateObject("JumpButton");
  for (eng::SceneObject* hidden : {s.complete, s.over, s.pause, s.fx}) hidden->SetActiveOwn(false);
  screens = s;
  return s;
}

eng::SceneObject* MissionWorld::MakeCat() {
  cat = world.CreateObject("Cat");
  cat->tag = "Player";
  AddCatAnimation(cat);
  controller = cat->Attach<game::TP_Controller>();
  cat->Attach<eng::Speaker>()->autoPlay = false;
  return cat;
}

std::shared_ptr<eng::Texture> Picture(int width) { return std::make_shared<eng::Texture>(width, 4); }

std::shared_ptr<eng::Sound> Sound(const std::string& name) {
  eng::PcmData pcm;
  pcm.channels = 1;
  pcm.frequency = 8000;
  pcm.bitsPerSample = 16;
  // 8000 bytes at 2 bytes a sample are 4000 samples, which at 8000 Hz last 0.5 s.
  pcm.bytes.assign(8000, 0);  // half a second
  return std::make_shared<eng::Sound>(name, std::move(pcm));
}

// Counts over the whole play log, so compare two readings to count the starts in between.
size_t OneShots(eng::World& world, const std::string& clip) {
  size_t n = 0;
  for (const eng::PlayRecord& r : world.GetService<eng::AudioService>().playLog())
    if (r.clip == clip && r.oneShot) ++n;
  return n;
}

// Call it outside the builder: the object outlives loads, so each rebuild would add another.
eng::SceneObject* MissionWorld::MakeAdKit() {
  eng::SceneObject* kit = world.CreateObject("AdCallScriptPrefab");
  world.KeepAcrossLoads(kit);
  return kit;
}

RecordingQueue* MissionWorld::MakeNoticeQueue() {
  eng::SceneObject* holder = world.CreateObject("WindowsManager");
  world.KeepAcrossLoads(holder);
  return holder->Attach<RecordingQueue>();
}

void MissionWorld::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world.Frame(dt);
}

}  // namespace missions_test
