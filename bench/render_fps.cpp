// Frame rate of the renderer at 1280x720 (run under xvfb-run for Mesa's
// software GL, as CI does): a street of 500 lit, shadow-casting boxes all in
// view, against a frame that only clears. Counters: fps of each, and for the
// scene "vs_empty", its frame rate as a share of the empty frame's (how much
// of the frame the scene costs, whatever the machine's speed). Skipped with
// an error when no display can be opened. The phone's path: the same street
// on OpenGL ES 3.0 and on desktop GL 3.3 in one run (desktop, ES, desktop
// again), "es_vs_gl" being the ES frame time over the desktop one (the aim:
// at most 1.1), with each path's empty frame and "es_vs_gl_drawing", the
// same ratio with the empty frame taken off (what the drawing itself costs).
#include "render_window.h"

namespace {

using bench_window::Clock;
using bench_window::MeasureFps;
using bench_window::OneFrame;

eng::Camera* AddCamera(eng::World& world, eng::Backdrop clear) {
  auto* o = world.CreateObject("Main Camera");
  o->tag = "MainCamera";
  o->transform().localPosition = {0, 14, -10};
  o->transform().TurnToward({0, 0, 22});
  auto* cam = o->Attach<eng::Camera>();
  cam->backdrop = clear;
  return cam;
}

void BuildStreet(eng::World& world, int count) {
  auto* sun = world.CreateObject("Sun");
  sun->transform().localRotation = eng::Euler(50, -30, 0);
  sun->Attach<eng::Light>()->shadows = eng::LightShadows::Soft;
  auto* ground = world.CreateObject("Ground");
  ground->transform().localScale = {6, 1, 6};
  auto* g = ground->Attach<eng::MeshView>();
  g->mesh = eng::Mesh::Primitive(eng::BuiltinMesh::Plane);
  g->material().color = {0.6f, 0.6f, 0.55f, 1};
  auto brick = std::make_shared<eng::Material>();
  brick->color = {0.7f, 0.35f, 0.25f, 1};
  const int columns = 25;
  for (int i = 0; i < count; ++i) {
    auto* o = world.CreateObject("house");
    int col = i % columns, row = i / columns;
    o->transform().localPosition = {-12.0f + col, 0.5f, 8.0f + 1.5f * row};
    o->transform().localScale = {0.6f, 0.6f + 0.05f * static_cast<float>(i % 7), 0.6f};
    auto* r = o->Attach<eng::MeshView>();
    r->mesh = eng::Mesh::Primitive(i % 3 == 0 ? eng::BuiltinMesh::Sphere : eng::BuiltinMesh::Box);
    r->baseMaterial = brick;
    if (i % 10 == 0) r->material().color = {0.2f, 0.5f, 0.8f, 1};
  }
}

bool OpenWindow(eng::Window& window, benchmark::State& state, bool gles = false) {
  return bench_window::Open(window, state, gles);
}

void BM_EmptyFrame(benchmark::State& state) {
  eng::Window window;
  if (!OpenWindow(window, state)) return;
  eng::World world;
  AddCamera(world, eng::Backdrop::SolidColor);
  OneFrame(window, world);
  for (auto _ : state) OneFrame(window, world);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Scene500(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  eng::Window window;
  if (!OpenWindow(window, state)) return;

  double empty_fps = 0;
  {
    eng::World empty;
    AddCamera(empty, eng::Backdrop::SolidColor);
    OneFrame(window, empty);
    empty_fps = MeasureFps(window, empty, 30);
  }

  eng::World world;
  AddCamera(world, eng::Backdrop::Sky);
  BuildStreet(world, count);
  OneFrame(window, world);  // uploads
  const auto& stats = world.GetService<eng::RenderService>().lastFrame();
  if (stats.objectsDrawn != count + 1) {
    state.SkipWithError(
        ("only " + std::to_string(stats.objectsDrawn - 1) + " of the " + std::to_string(count) + " objects are in view")
            .c_str());
    return;
  }

  auto start = Clock::now();
  for (auto _ : state) OneFrame(window, world);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  double fps = seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
  state.counters["fps"] = fps;
  state.counters["empty_fps"] = empty_fps;
  state.counters["vs_empty"] = empty_fps > 0 ? fps / empty_fps : 0;
  state.counters["objects"] = stats.objectsDrawn - 1;
}
BENCHMARK(BM_Scene500)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: the default quality; 1: one sample a pixel; 2: no shadows (where
// the two paths' difference comes from).
void BM_EsAgainstDesktop(benchmark::State& state) {
  static const char* const kLabels[] = {"default", "one sample a pixel", "no shadows"};
  state.SetLabel(kLabels[state.range(0)]);
  eng::World world;
  AddCamera(world, eng::Backdrop::Sky);
  BuildStreet(world, 500);
  auto& settings = world.GetService<eng::RenderService>().settings;
  if (state.range(0) == 1) settings.samples = 1;
  if (state.range(0) == 2) settings.shadows = false;
  eng::World empty;
  AddCamera(empty, eng::Backdrop::SolidColor);
  // Desktop, ES, desktop again, each in a window of its own: the street's
  // frame and an empty one (what the window itself costs a frame).
  double street[2] = {0, 0}, blank[2] = {0, 0};
  for (auto _ : state) {
    for (bool gles : {false, true, false}) {
      eng::Window window;
      if (!OpenWindow(window, state, gles)) return;
      OneFrame(window, world);  // uploads into this context
      OneFrame(window, empty);
      street[gles] += 1000.0 / MeasureFps(window, world, 20);
      blank[gles] += 1000.0 / MeasureFps(window, empty, 20);
    }
  }
  const double n = static_cast<double>(state.iterations());
  const double gl_ms = street[0] / (2 * n), es_ms = street[1] / n;
  const double gl_blank = blank[0] / (2 * n), es_blank = blank[1] / n;
  state.counters["gl_ms"] = gl_ms;
  state.counters["es_ms"] = es_ms;
  state.counters["es_vs_gl"] = gl_ms > 0 ? es_ms / gl_ms : 0;  // frame-time ratio
  state.counters["gl_empty_ms"] = gl_blank;
  state.counters["es_empty_ms"] = es_blank;
  // The street's own cost, the empty frame taken off.
  state.counters["es_vs_gl_drawing"] = gl_ms > gl_blank ? (es_ms - es_blank) / (gl_ms - gl_blank) : 0;
}
BENCHMARK(BM_EsAgainstDesktop)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
