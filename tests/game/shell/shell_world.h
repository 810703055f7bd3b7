// A headless world for the app shell: an in-memory store, the headless
// device (connected unless a test says otherwise), and a build list whose
// scenes are made in code; "Splash" places the gate, its canvas, the ad kit,
// the splash driver and the low-memory dialog as the splash scene file does
// (fields set before they wake). Every load is recorded.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "game/shell/check_memory_device.h"
#include "game/shell/open_internet_canvas.h"
#include "game/shell/splash_screen_scene.h"

namespace shell_test {

inline constexpr float kDt = 1.0f / 60.0f;

class ShellWorld : public testing::Test {
 protected:
  ShellWorld() {
    game::ResetGameWide();
    world.log.SetCapture(true);
    world.SetPrefs(prefs);
    EXPECT_EQ(world.SetBuildList({{0, "Splash", ""}, {1, "MainMenu", ""}, {-1, "Mission1", ""}}), "");
    world.SetSceneFileLoader([this](eng::World&, const eng::SceneEntry& e) {
      loaded.push_back(e.name);
      world.BeginBatch();
      if (e.name == "Splash") PlaceSplash();
      world.EndBatch();
      return std::string();
    });
  }
  ~ShellWorld() override { game::ResetGameWide(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }
  // The app starts: the splash scene is loaded and its first frame runs.
  void Launch(bool connected) {
    world.device().SetReachable(connected);
    ASSERT_EQ(world.SwitchSceneNow(*world.FindScene("Splash")), "");
    Frames(1);
  }
  // The player leaves the app, (dis)connects, comes back.
  void Return(bool connected) {
    world.SendFocusChange(false);
    world.device().SetReachable(connected);
    world.SendFocusChange(true);
  }
  void Load(const std::string& name) {
    world.SwitchScene(name);
    Frames(2);
  }

  // Objects of that name that are not being destroyed (active or not).
  int Live(const std::string& name) const {
    int n = 0;
    for (auto* o : world.AllObjects())
      if (o->name == name && !o->IsDestroyed() && !o->isTemplate()) ++n;
    return n;
  }
  eng::SceneObject* Named(const std::string& name) const {
    for (auto* o : world.AllObjects())
      if (o->name == name && !o->IsDestroyed() && !o->isTemplate()) return o;
    return nullptr;
  }
  bool CanvasShown() const { return Named("InternetCheckCanvas")->activeInTree(); }
  bool KitOn() const { return world.FindNamed("AdCallScriptPrefab") != nullptr; }
  bool DialogShown() const { return Named("LowMemoryDialogue")->activeInTree(); }
  game::CheckMemoryDevice* Memory() const { return Named("MemoryCheck")->Get<game::CheckMemoryDevice>(); }
  // Captured log lines that contain `part`.
  size_t LinesWith(const std::string& part) const {
    size_t n = 0;
    for (auto& l : world.log.captured()) n += l.find(part) != std::string::npos;
    return n;
  }
  int Loads(const std::string& name) const {
    int n = 0;
    for (auto& l : loaded) n += l == name;
    return n;
  }

  eng::World world;
  std::shared_ptr<eng::PrefStore> prefs = std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory());
  std::vector<std::string> loaded;

 private:
  void PlaceSplash() {
    eng::SceneObject* kit = world.CreateObject("AdCallScriptPrefab");
    eng::SceneObject* gate = world.CreateObject("InternetGate");
    eng::SceneObject* canvas = world.CreateObject("InternetCheckCanvas", gate);
    canvas->SetActiveOwn(false);
    auto* g = gate->Attach<game::OpenInternetCanvas>();
    g->InternetCheckCanvas = canvas;
    g->AddCallPrefab = kit;
    world.CreateObject("SplashScreen")->Attach<game::SplashScreenScene>();
    eng::SceneObject* memory = world.CreateObject("MemoryCheck");
    eng::SceneObject* dialog = world.CreateObject("LowMemoryDialogue", memory);
    dialog->SetActiveOwn(false);
    memory->Attach<game::CheckMemoryDevice>()->LowMemoryDialogue = dialog;
  }
};

}  // namespace shell_test
