// Models: how long each shipped model takes to read and what it holds in
// memory; the headless cost of animating and skinning one character (clip
// sampling plus joint matrices, the part the CPU does); and, in a window at
// 1280x720 (run under xvfb-run for Mesa's software GL), 50 animated
// characters in view against the same 50 standing still.
//
// Counters: load "ms" and "memory_kb" per model; "us_per_character" for the
// headless step; "fps", "static_fps" and "vs_static" (the animated frame
// rate as a share of the static one) for the window scene.
#include "engine/animation.h"
#include "engine/model.h"
#include "render_window.h"

namespace {

using bench_window::Clock;
using bench_window::OneFrame;

const char* const kModels[] = {"cat_ginger", "rat_gray", "dog_dark", "woman_a", "girl", "building_tall", "road_crossing"};

std::string PathOf(const std::string& name) { return std::string(CATGAME_CONTENT_DIR) + "/models/" + name + ".glb"; }

void BM_ModelLoad(benchmark::State& state) {
  const std::string name = kModels[state.range(0)];
  state.SetLabel(name);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string err;
    auto m = eng::ModelAsset::Load(PathOf(name), &err);
    if (!m) {
      state.SkipWithError(err.c_str());
      return;
    }
    bytes = m->MemoryBytes();
    benchmark::DoNotOptimize(m);
  }
  state.counters["memory_kb"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_ModelLoad)->DenseRange(0, static_cast<int>(std::size(kModels)) - 1)->Unit(benchmark::kMillisecond);

// `count` cats in a grid, each running its run clip (or standing still).
std::vector<eng::SkinView*> PlaceCats(eng::World& world, const std::shared_ptr<eng::ModelAsset>& cat, int count,
                                      bool animated) {
  std::vector<eng::SkinView*> skins;
  for (int i = 0; i < count; ++i) {
    auto* o = world.CreateObject("Cat");
    o->transform().localPosition = {-4.5f + static_cast<float>(i % 10), 0, 2.0f + 1.2f * static_cast<float>(i / 10)};
    auto* m = o->Attach<eng::Model>();
    m->model = cat;
    m->Build();
    auto* player = o->Attach<eng::ClipPlayer>();
    player->clips = {"cat_run"};
    player->clip = "cat_run";
    player->autoPlay = false;
    if (animated) player->Play("cat_run");
    skins.push_back(o->GetBelow<eng::SkinView>());
  }
  return skins;
}

void BM_SkinningHeadless(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string err;
  auto cat = eng::ModelAsset::Load(PathOf("cat_ginger"), &err);
  if (!cat) {
    state.SkipWithError(err.c_str());
    return;
  }
  eng::World world;
  auto skins = PlaceCats(world, cat, count, true);
  std::vector<eng::Mat4> joints;
  auto start = Clock::now();
  for (auto _ : state) {
    world.Frame(1.0f / 60);
    for (auto* s : skins) s->JointMatrices(joints);
    benchmark::DoNotOptimize(joints.data());
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  state.counters["us_per_character"] = seconds * 1e6 / (static_cast<double>(state.iterations()) * count);
}
BENCHMARK(BM_SkinningHeadless)->Arg(50)->Unit(benchmark::kMicrosecond);

void BuildStage(eng::World& world) {
  auto* cam = world.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().localPosition = {0, 5, -4};
  cam->transform().TurnToward({0, 0, 5});
  cam->Attach<eng::Camera>();
  auto* sun = world.CreateObject("Sun");
  sun->transform().localRotation = eng::Euler(50, -30, 0);
  sun->Attach<eng::Light>()->shadows = eng::LightShadows::Soft;
  auto* ground = world.CreateObject("Ground");
  ground->transform().localScale = {3, 1, 3};
  auto* g = ground->Attach<eng::MeshView>();
  g->mesh = eng::Mesh::Primitive(eng::BuiltinMesh::Plane);
  g->material().color = {0.6f, 0.6f, 0.55f, 1};
}

void BM_Characters(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string err;
  auto cat = eng::ModelAsset::Load(PathOf("cat_ginger"), &err);
  if (!cat) {
    state.SkipWithError(err.c_str());
    return;
  }
  eng::Window window;
  if (!bench_window::Open(window, state, false, "model benchmark")) return;
  double static_fps = 0;
  {
    eng::World still;
    BuildStage(still);
    PlaceCats(still, cat, count, false);
    OneFrame(window, still);
    static_fps = bench_window::MeasureFps(window, still, 30);
  }
  eng::World world;
  BuildStage(world);
  PlaceCats(world, cat, count, true);
  OneFrame(window, world);
  const auto& stats = world.GetService<eng::RenderService>().lastFrame();
  if (stats.objectsDrawn < count) {
    state.SkipWithError(("only " + std::to_string(stats.objectsDrawn) + " objects are in view").c_str());
    return;
  }
  auto start = Clock::now();
  for (auto _ : state) OneFrame(window, world);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  double fps = seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
  state.counters["fps"] = fps;
  state.counters["static_fps"] = static_fps;
  state.counters["vs_static"] = static_fps > 0 ? fps / static_fps : 0;
}
BENCHMARK(BM_Characters)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
