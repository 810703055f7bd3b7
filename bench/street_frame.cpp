// The test level (the first street, with the cat and the street's creatures)
// in a 1280x720 window under each quality setting, and the mission scenes
// beside the test level at the default and the phone's low setting (a mission
// should cost no more than 1.5 times the test level's frame): run under
// xvfb-run for Mesa's software GL (LP_NUM_THREADS sets its threads).
// Counters: "ms" a frame and "fps"; the label names the scene and the
// setting. Skipped with an error when no display can be opened. Game-side
// code: only the engine's headers, so the window's swap ends each frame.
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/scene_file.h"
#include "engine/window.h"
#include "engine/world.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

struct Quality {
  const char* label;
  int samples;
  float scale;
  bool shadows;
  bool soft;
};

const Quality kQualities[] = {
    {"default (4 samples, soft shadows)", 4, 1, true, true},
    {"no multisampling", 1, 1, true, true},
    {"hard shadows", 4, 1, true, false},
    {"no shadows", 4, 1, false, false},
    {"render scale 0.5", 1, 0.5f, true, true},
    {"phone low (scale 0.5, hard shadows)", 1, 0.5f, true, false},
};

// Frames of `scene_name` under `q` in a window of its own.
void RunScene(benchmark::State& state, const char* scene_name, const Quality& q) {
  if (!eng::Window::DisplayAvailable()) {
    state.SkipWithError("no display can be opened (run under xvfb-run -a -s \"-screen 0 1280x720x24\")");
    return;
  }
  eng::Window window;
  eng::WindowSettings s = eng::DefaultWindowSettings();
  s.vsync = false;
  s.title = "street benchmark";
  if (std::string err = window.Open(s); !err.empty()) {
    state.SkipWithError(("cannot open the window: " + err).c_str());
    return;
  }
  eng::World world;
  world.log.SetCapture(true);
  world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
  world.SetDevice(std::make_unique<eng::DesktopDevice>(world, &window));
  world.device().SetScreenSize(window.drawableWidth(), window.drawableHeight());
  if (std::string err = eng::InstallSceneFiles(world, eng::DefaultSceneFileSettings()); !err.empty()) {
    state.SkipWithError(err.c_str());
    return;
  }
  const eng::SceneEntry* scene = world.FindScene(scene_name);
  if (!scene || !world.SwitchSceneNow(*scene).empty()) {
    state.SkipWithError((std::string(scene_name) + " does not load").c_str());
    return;
  }
  auto& settings = world.GetService<eng::RenderService>().settings;
  settings.samples = q.samples;
  settings.renderScale = q.scale;
  settings.shadows = q.shadows;
  settings.softShadows = q.soft;
  auto frame = [&] {
    window.PumpEvents(world);
    world.Frame(1.0f / 60);
    window.Present();  // shows the frame, so its drawing is finished within the timed loop
  };
  for (int i = 0; i < 3; ++i) frame();  // uploads and shader variants
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double n = static_cast<double>(state.iterations());
  state.counters["ms"] = seconds * 1000 / n;
  state.counters["fps"] = seconds > 0 ? n / seconds : 0;
  state.counters["drawn"] = world.GetService<eng::RenderService>().lastFrame().objectsDrawn;
}
void BM_StreetFrame(benchmark::State& state) {
  const Quality& q = kQualities[state.range(0)];
  state.SetLabel(q.label);
  RunScene(state, "test_level", q);
}
BENCHMARK(BM_StreetFrame)
    ->DenseRange(0, static_cast<int>(std::size(kQualities)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

const char* const kScenes[] = {"test_level", "Mission1", "Mission2", "Mission4"};
// Quality rows measured for every scene: the default and the phone's low one.
const int kSceneQualities[] = {0, 5};

void BM_SceneFrame(benchmark::State& state) {
  const char* scene = kScenes[state.range(0)];
  const Quality& q = kQualities[kSceneQualities[state.range(1)]];
  state.SetLabel(std::string(scene) + ", " + q.label);
  RunScene(state, scene, q);
}
BENCHMARK(BM_SceneFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kScenes)) - 1, 1),
                   benchmark::CreateDenseRange(0, static_cast<int>(std::size(kSceneQualities)) - 1, 1)})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
