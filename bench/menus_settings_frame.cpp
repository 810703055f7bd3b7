// One frame of the settings screen, which writes both audio switches and
// flushes the store twice in every frame. The store is a real file: a frame
// whose toggles did not change writes nothing to it, and a frame in which the
// player flips a toggle commits one change.
// Goals (release build, desktop): a steady frame at most 20 us; a frame that
// stores a flipped toggle at most 10 ms (one small SQLite transaction).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/audio/soundmanager.h"

namespace {

struct SettingsScreen {
  explicit SettingsScreen(const std::string& file) {
    world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
    prefs = std::make_shared<eng::PrefStore>(eng::PrefStore::Open(file));
    world.SetPrefs(prefs);
    eng::SceneObject* root = world.CreateObject("UiRoot");
    root->Attach<eng::UiRoot>();
    music = world.CreateObject("Music", root)->Attach<eng::Toggle>();
    sound = world.CreateObject("Sound", root)->Attach<eng::Toggle>();
    world.BeginBatch();
    auto* screen = world.CreateObject("Settings")->Attach<game::Soundmanager>();
    screen->music = music;
    screen->sound = sound;
    world.EndBatch();
    world.Frame(1.0f / 60.0f);
  }
  eng::World world;
  std::shared_ptr<eng::PrefStore> prefs;
  eng::Toggle* music = nullptr;
  eng::Toggle* sound = nullptr;
};

std::string StoreFile(const char* name) {
  const auto path = std::filesystem::temp_directory_path() /
                    (std::string("catgame_bench_") + name + "_" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  return path.string();
}

void BM_SettingsFrameSteady(benchmark::State& state) {
  const std::string file = StoreFile("steady");
  {
    SettingsScreen screen(file);
    for (auto _ : state) screen.world.Frame(1.0f / 60.0f);
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_SettingsFrameSteady)->Unit(benchmark::kMicrosecond);

void BM_SettingsFrameWithAFlippedToggle(benchmark::State& state) {
  const std::string file = StoreFile("flip");
  {
    SettingsScreen screen(file);
    for (auto _ : state) {
      screen.sound->isOn = !screen.sound->isOn;
      screen.world.Frame(1.0f / 60.0f);
    }
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_SettingsFrameWithAFlippedToggle)->Unit(benchmark::kMicrosecond);

}  // namespace
