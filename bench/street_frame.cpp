// The test level (the first street, with the cat and the street's creatures)
// in a 1280x720 window under each quality setting, and the mission scenes
// beside the test level at the default and the phone's low setting (a mission
// should cost no more than 1.5 times the test level's frame): run under
// xvfb-run for Mesa's software GL (LP_NUM_THREADS sets its threads).
// Counters: "ms" a frame, "fps", pieces drawn and draws; the label names the
// scene and the setting. Then the phone's sizes and the ratios measured in
// one run (below). Skipped with an error when no display can be opened.
// Game-side code: only the engine's headers, so the window's swap ends each
// frame. For the phone sizes the virtual screen must be 2400x1080 at least.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/scene_file.h"
#include "engine/window.h"
#include "engine/world.h"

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

// A scene loaded into a world of its own, drawn in a window of its own (the
// window outlives the world, as in the game).
struct Stage {
  eng::Window window;
  eng::World world;
  std::string error;
  void Frame() {
    window.PumpEvents(world);
    world.Frame(1.0f / 60);
    window.Present();  // shows the frame, so its drawing is finished within the timed loop
  }
  // Milliseconds a frame over `frames` frames.
  double MsAFrame(int frames) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) Frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1000 / frames;
  }
};

std::unique_ptr<Stage> OpenStage(const char* scene_name, const Quality& q, int width = 1280, int height = 720,
                                 bool gles = false) {
  auto stage = std::make_unique<Stage>();
  if (!eng::Window::DisplayAvailable()) {
    stage->error = "no display can be opened (run under xvfb-run -a -s \"-screen 0 2400x1080x24\")";
    return stage;
  }
  eng::WindowSettings s = eng::DefaultWindowSettings();
  s.vsync = false;
  s.title = "street benchmark";
  s.width = width;
  s.height = height;
  s.gles = gles;
  if (std::string err = stage->window.Open(s); !err.empty()) {
    stage->error = "cannot open the window: " + err;
    return stage;
  }
  eng::World& world = stage->world;
  world.log.SetCapture(true);
  world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
  world.SetDevice(std::make_unique<eng::DesktopDevice>(world, &stage->window));
  world.device().SetScreenSize(stage->window.drawableWidth(), stage->window.drawableHeight());
  if (std::string err = eng::InstallSceneFiles(world, eng::DefaultSceneFileSettings()); !err.empty()) {
    stage->error = err;
    return stage;
  }
  const eng::SceneEntry* scene = world.FindScene(scene_name);
  if (!scene || !world.SwitchSceneNow(*scene).empty()) {
    stage->error = std::string(scene_name) + " does not load";
    return stage;
  }
  auto& settings = world.GetService<eng::RenderService>().settings;
  settings.samples = q.samples;
  settings.renderScale = q.scale;
  settings.shadows = q.shadows;
  settings.softShadows = q.soft;
  for (int i = 0; i < 3; ++i) stage->Frame();  // uploads and shader variants
  return stage;
}

// Frames of `scene_name` under `q` in a window of its own.
void RunScene(benchmark::State& state, const char* scene_name, const Quality& q, int width = 1280, int height = 720) {
  auto stage = OpenStage(scene_name, q, width, height);
  if (!stage->error.empty()) {
    state.SkipWithError(stage->error.c_str());
    return;
  }
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) stage->Frame();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double n = static_cast<double>(state.iterations());
  const auto& stats = stage->world.GetService<eng::RenderService>().lastFrame();
  state.counters["ms"] = seconds * 1000 / n;
  state.counters["fps"] = seconds > 0 ? n / seconds : 0;
  state.counters["drawn"] = stats.objectsDrawn;
  state.counters["draw_calls"] = stats.drawCalls;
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

// The phone's screens: each mission scene at each phone size, at render
// scale 1 and 0.75, with the phone's own defaults (2 samples a pixel).
struct PhoneSize {
  int width, height;
};
const PhoneSize kPhoneSizes[] = {{2400, 1080}, {1600, 720}, {1280, 720}};
const char* const kPhoneScenes[] = {"Mission1", "Mission4"};
const float kPhoneScales[] = {1.0f, 0.75f};

void BM_PhoneFrame(benchmark::State& state) {
  const char* scene = kPhoneScenes[state.range(0)];
  const PhoneSize size = kPhoneSizes[state.range(1)];
  const float scale = kPhoneScales[state.range(2)];
  const Quality q{"phone", 2, scale, true, true};
  state.SetLabel(std::string(scene) + " " + std::to_string(size.width) + "x" + std::to_string(size.height) + " scale " +
                 (scale < 1 ? "0.75" : "1.0"));
  RunScene(state, scene, q, size.width, size.height);
}
BENCHMARK(BM_PhoneFrame)
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Ratios in one run (the machine is shared and noisy: only the ratios mean
// anything): a mission scene against the test level, both at 1280x720 and
// the default quality, measured test level, mission, test level again
// ("vs_test_level": the mission's frame over the test level's mean, goal at
// most 1.5); and the ES path against the desktop path on the test level,
// measured desktop, ES, desktop again ("es_vs_gl", goal at most 1.1).
constexpr int kRatioFrames = 60;

void BM_MissionAgainstTestLevel(benchmark::State& state) {
  const char* scene = kPhoneScenes[state.range(0)];
  state.SetLabel(scene);
  double level = 0, mission = 0;
  for (auto _ : state) {
    for (const char* name : {"test_level", scene, "test_level"}) {
      auto stage = OpenStage(name, kQualities[0]);
      if (!stage->error.empty()) {
        state.SkipWithError(stage->error.c_str());
        return;
      }
      (name == scene ? mission : level) += stage->MsAFrame(kRatioFrames);
    }
  }
  level /= 2.0 * static_cast<double>(state.iterations());
  mission /= static_cast<double>(state.iterations());
  state.counters["ms_test_level"] = level;
  state.counters["ms_mission"] = mission;
  state.counters["vs_test_level"] = level > 0 ? mission / level : 0;
}
BENCHMARK(BM_MissionAgainstTestLevel)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the cat running and turning through the streets the whole
// time (the stick held forward and a little to the side), so the camera
// sweeps over the city as in play: test level, mission, test level again.
void BM_MissionRoamingAgainstTestLevel(benchmark::State& state) {
  const char* scene = kPhoneScenes[state.range(0)];
  state.SetLabel(scene);
  double level = 0, mission = 0;
  int drawn_level = 0, drawn_mission = 0;
  for (auto _ : state) {
    for (const char* name : {"test_level", scene, "test_level"}) {
      auto stage = OpenStage(name, kQualities[0]);
      if (!stage->error.empty()) {
        state.SkipWithError(stage->error.c_str());
        return;
      }
      stage->world.input.SetAxisFrom("bench", "Vertical", 1);
      stage->world.input.SetAxisFrom("bench", "Horizontal", 0.25f);
      (name == scene ? mission : level) += stage->MsAFrame(kRatioFrames);
      (name == scene ? drawn_mission : drawn_level) =
          stage->world.GetService<eng::RenderService>().lastFrame().drawCalls;
    }
  }
  level /= 2.0 * static_cast<double>(state.iterations());
  mission /= static_cast<double>(state.iterations());
  state.counters["ms_test_level"] = level;
  state.counters["ms_mission"] = mission;
  state.counters["vs_test_level"] = level > 0 ? mission / level : 0;
  state.counters["draws_test_level"] = drawn_level;
  state.counters["draws_mission"] = drawn_mission;
}
BENCHMARK(BM_MissionRoamingAgainstTestLevel)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_EsAgainstDesktopScene(benchmark::State& state) {
  const char* scene = state.range(0) == 0 ? "test_level" : "Mission1";
  state.SetLabel(scene);
  double gl = 0, es = 0;
  for (auto _ : state) {
    for (bool gles : {false, true, false}) {
      auto stage = OpenStage(scene, kQualities[0], 1280, 720, gles);
      if (!stage->error.empty()) {
        state.SkipWithError(stage->error.c_str());
        return;
      }
      (gles ? es : gl) += stage->MsAFrame(kRatioFrames);
    }
  }
  gl /= 2.0 * static_cast<double>(state.iterations());
  es /= static_cast<double>(state.iterations());
  state.counters["ms_gl"] = gl;
  state.counters["ms_es"] = es;
  state.counters["es_vs_gl"] = gl > 0 ? es / gl : 0;
}
BENCHMARK(BM_EsAgainstDesktopScene)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
