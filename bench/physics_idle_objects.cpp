// One physics step of a small yard (a ground, 40 crates, 10 zones and a
// walker) beside 0 or 10,000 objects that have no physics part. The physics
// world keeps its own lists of shapes and bodies (they join and leave in
// their switch steps), so the two sizes should cost the same: compare the
// times of /0 and /10000 (within noise).
#include <benchmark/benchmark.h>

#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace {

// A scene object's behaviour that has nothing to do with physics.
struct Prop : eng::Component {
  int frames = 0;
  void OnFrame() override { ++frames; }
};
const bool kPropRegistered = eng::RegisterComponent<Prop>("BenchPhysicsProp", [](auto&) {});

void BM_PhysicsStepBesideIdleObjects(benchmark::State& state) {
  if (!kPropRegistered) return;
  eng::World world;
  auto& physics = world.GetService<eng::PhysicsWorld>();
  for (int i = 0; i < state.range(0); ++i) world.CreateObject("Prop")->Attach<Prop>();

  eng::SceneObject* ground = world.CreateObject("Ground");
  ground->Attach<eng::BoxShape>()->size = {100, 1, 100};
  ground->transform().localPosition = {0, -0.5f, 0};
  for (int i = 0; i < 40; ++i) {
    eng::SceneObject* crate = world.CreateObject("Crate");
    crate->transform().localPosition = {static_cast<float>(i % 8) * 2 - 8, 0.5f + static_cast<float>(i / 8) * 1.1f, 0};
    crate->Attach<eng::BoxShape>();
    crate->Attach<eng::Body>();
  }
  for (int i = 0; i < 10; ++i) {
    eng::SceneObject* zone = world.CreateObject("Zone");
    zone->transform().localPosition = {i * 3.0f - 15, 1, 5};
    auto* shape = zone->Attach<eng::BoxShape>();
    shape->size = {2, 2, 2};
    shape->isZone = true;
  }
  eng::SceneObject* cat = world.CreateObject("Cat");
  cat->transform().localPosition = {0, 1.1f, 5};
  auto* walker = cat->Attach<eng::Walker>();
  walker->radius = 0.3f;
  walker->height = 1;

  world.Frame(0.02f);
  int step = 0;
  for (auto _ : state) {
    walker->Move({(step++ % 100 < 50) ? 0.05f : -0.05f, -0.02f, 0});
    physics.OnPhysics(0.02f);
  }
}
BENCHMARK(BM_PhysicsStepBesideIdleObjects)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
