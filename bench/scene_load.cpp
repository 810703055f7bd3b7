// How long scene files take to load: the shipped test ground, reading and
// checking alone, and made-up scenes of growing size with links between
// objects and placed templates (to see that loading grows with the file, not
// faster).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene_file.h"

namespace {

// A component with a link and a number, like most of the game's.
struct BenchLink : eng::Component {
  eng::Ref<eng::SceneObject> target;
  float speed = 1;
};
const bool kBenchLink = eng::RegisterComponent<BenchLink>("BenchLink", [](auto& c) {
  c.Field("target", &BenchLink::target);
  c.Field("speed", &BenchLink::speed);
});

void BM_LoadTestGround(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<eng::World>();
    std::string err = eng::InstallSceneFiles(*world, {CATGAME_CONTENT_DIR});
    const eng::SceneEntry* scene = world->FindScene("test_ground");
    if (!err.empty() || !scene) {
      state.SkipWithError(err.empty() ? "no test_ground scene" : err.c_str());
      break;
    }
    eng::SceneEntry entry = *scene;
    state.ResumeTiming();
    std::string e = world->SwitchSceneNow(entry);
    if (!e.empty()) {
      state.SkipWithError(e.c_str());
      break;
    }
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadTestGround)->Unit(benchmark::kMicrosecond);

void BM_CheckTestGround(benchmark::State& state) {
  eng::World world;
  std::string err = eng::InstallSceneFiles(world, {CATGAME_CONTENT_DIR});
  const eng::SceneEntry* scene = world.FindScene("test_ground");
  if (!err.empty() || !scene) {
    state.SkipWithError(err.empty() ? "no test_ground scene" : err.c_str());
    return;
  }
  eng::SceneEntry entry = *scene;
  auto& files = world.GetService<eng::SceneFiles>();
  for (auto _ : state) {
    std::string e = files.Check(entry);
    if (!e.empty()) {
      state.SkipWithError(e.c_str());
      break;
    }
  }
}
BENCHMARK(BM_CheckTestGround)->Unit(benchmark::kMicrosecond);

// `n` objects; each links to the next one (forward) and every other one is
// a placed template with an override.
std::string MadeUpScene(int n) {
  std::string s = "{\"objects\": [";
  for (int i = 0; i < n; ++i) {
    std::string next = "Obj" + std::to_string((i + 1) % n);
    if (i) s += ",";
    if (i % 2)
      s += "{\"template\": \"Crate\", \"name\": \"Obj" + std::to_string(i) + "\", \"position\": [" + std::to_string(i) +
           ", 0, 0], \"fields\": {\"BenchLink\": {\"speed\": 2}}}";
    else
      s += "{\"name\": \"Obj" + std::to_string(i) + "\", \"position\": [0, 0, " + std::to_string(i) +
           "], \"components\": [{\"type\": \"BenchLink\", \"fields\": {\"target\": \"" + next +
           "\", \"speed\": 3}}], \"children\": [{\"name\": \"Part\"}]}";
  }
  return s + "]}";
}

void BM_LoadMadeUp(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("catgame_bench_" + std::to_string(::getpid()));
  fs::create_directories(root / "templates");
  std::ofstream(root / "templates" / "Crate.json")
      << R"({"components": [{"type": "BenchLink", "fields": {"target": "Crate/Lid"}}],
            "children": [{"name": "Lid", "position": [0, 0.5, 0]}]})";
  std::string text = MadeUpScene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<eng::World>();
    auto& files = world->GetService<eng::SceneFiles>();
    files.SetContentRoot(root.string());
    state.ResumeTiming();
    std::string e = files.LoadText(text, "made-up.json");
    if (!e.empty()) {
      state.SkipWithError(e.c_str());
      break;
    }
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  std::error_code ec;
  fs::remove_all(root, ec);
}
BENCHMARK(BM_LoadMadeUp)->RangeMultiplier(4)->Range(64, 4096)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
