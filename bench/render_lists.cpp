// The renderer's cost a frame follows what is on screen, not how many objects
// the world holds: a street of 200 drawn pieces, a camera and a sun, with and
// without 10,000 objects that draw nothing (half with a component of their
// own, half with a switched-off MeshView). The goal: the frame with them
// costs within 1.2 times the frame without.
//
//   BM_ListBuilding   headless: what the renderer works out on the CPU each
//                     frame before any GL call (the camera's draw list, the
//                     lights and cameras, the scene's look, the merged meshes'
//                     check), for both worlds in turn; "vs_none" is the time
//                     with the 10,000 over the time without.
//   BM_WindowFrame    the same two worlds drawn in a 1280x720 window (under
//                     xvfb-run), in turn, frame by frame: "vs_none" for the
//                     renderer's draw (RenderService::OnRender, finished on
//                     the GPU, and the swap), "frame_vs_none" for the whole
//                     frame (the world's own steps too). Skipped with an
//                     error when no display can be opened.
#include <memory>

#include "render_window.h"

namespace {

using bench_window::Clock;
using bench_window::Seconds;

struct Marker : eng::Component {
  int mark = 0;
};

constexpr int kDrawn = 200;
constexpr int kBystanders = 10000;

// A street in view, then `bystanders` objects that draw nothing.
std::unique_ptr<eng::World> Street(int bystanders) {
  auto world = std::make_unique<eng::World>();
  world->GetService<eng::RenderService>();  // as the window's front end makes it
  auto* cam = world->CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().localPosition = {0, 14, -10};
  cam->transform().TurnToward({0, 0, 22});
  cam->Attach<eng::Camera>();
  auto* sun = world->CreateObject("Sun");
  sun->transform().localRotation = eng::Euler(50, -30, 0);
  sun->Attach<eng::Light>()->shadows = eng::LightShadows::Soft;
  auto brick = std::make_shared<eng::Material>();
  brick->color = {0.7f, 0.35f, 0.25f, 1};
  for (int i = 0; i < kDrawn; ++i) {
    auto* o = world->CreateObject("house");
    const int column = i % 25, row = i / 25;
    o->transform().localPosition = {-12.0f + static_cast<float>(column), 0.5f, 8.0f + 1.5f * static_cast<float>(row)};
    o->transform().localScale = {0.6f, 0.6f, 0.6f};
    auto* r = o->Attach<eng::MeshView>();
    r->mesh = eng::Mesh::Primitive(i % 3 == 0 ? eng::BuiltinMesh::Sphere : eng::BuiltinMesh::Box);
    r->baseMaterial = brick;
  }
  for (int i = 0; i < bystanders; ++i) {
    auto* o = world->CreateObject("bystander");
    if (i % 2 == 0)
      o->Attach<Marker>();
    else
      o->Attach<eng::MeshView>()->SetEnabled(false);
  }
  world->Frame(1.0f / 60);
  return world;
}

// The renderer's CPU side of one frame, as it does it before drawing.
size_t ListWork(eng::World& world) {
  auto& renderer = world.GetService<eng::RenderService>();
  size_t n = static_cast<size_t>(renderer.MergedNow().meshes);
  n += renderer.lights().size();
  benchmark::DoNotOptimize(renderer.CurrentEnvironment());
  for (const eng::Camera* cam : renderer.cameras())
    if (cam->isLive()) n += renderer.BuildDrawList(*cam).size();
  return n;
}

void BM_ListBuilding(benchmark::State& state) {
  auto none = Street(0), many = Street(kBystanders);
  if (ListWork(*none) != ListWork(*many)) {
    state.SkipWithError("the two streets do not draw the same");
    return;
  }
  double t_none = 0, t_many = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(ListWork(*none));
    t_none += Seconds(start);
    start = Clock::now();
    benchmark::DoNotOptimize(ListWork(*many));
    t_many += Seconds(start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["us_none"] = t_none * 1e6 / n;
  state.counters["us_10k"] = t_many * 1e6 / n;
  state.counters["vs_none"] = t_none > 0 ? t_many / t_none : 0;
}
BENCHMARK(BM_ListBuilding)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_WindowFrame(benchmark::State& state) {
  eng::Window window;
  if (!bench_window::Open(window, state)) return;
  auto none = Street(0), many = Street(kBystanders);
  for (int i = 0; i < 3; ++i) {  // uploads and shader variants
    bench_window::OneFrame(window, *none);
    bench_window::OneFrame(window, *many);
  }
  const auto& drawn_none = none->GetService<eng::RenderService>().lastFrame();
  const auto& drawn_many = many->GetService<eng::RenderService>().lastFrame();
  if (drawn_none.objectsDrawn != kDrawn || drawn_many.objectsDrawn != kDrawn) {
    state.SkipWithError("not every piece of the street is in view");
    return;
  }
  auto& render_none = none->GetService<eng::RenderService>();
  auto& render_many = many->GetService<eng::RenderService>();
  double t_none = 0, t_many = 0, f_none = 0, f_many = 0;
  // The whole frame, then the renderer's draw alone once more.
  auto frame = [&](eng::World& world, eng::RenderService& renderer, double& whole, double& drawn) {
    auto start = Clock::now();
    bench_window::OneFrame(window, world);
    whole += Seconds(start);
    start = Clock::now();
    renderer.OnRender();
    glFinish();
    window.Present();
    drawn += Seconds(start);
  };
  for (auto _ : state) {
    frame(*none, render_none, f_none, t_none);
    frame(*many, render_many, f_many, t_many);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_none"] = t_none * 1e3 / n;
  state.counters["ms_10k"] = t_many * 1e3 / n;
  state.counters["vs_none"] = t_none > 0 ? t_many / t_none : 0;
  state.counters["frame_vs_none"] = f_none > 0 ? f_many / f_none : 0;
  state.counters["draw_calls"] = drawn_none.drawCalls;
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
