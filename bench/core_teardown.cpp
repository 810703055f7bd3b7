// Scene teardown: switching from a scene of N objects (each a parent with one
// child, three components in all) to an empty one. The cost per object should
// stay flat from 1,000 to 64,000 objects: taking a component out must not walk
// every other component, and freeing a scene should read its memory in order
// (objects and components come from the block pool). Compare ns_per_object
// across the sizes (goal: within 1.5x).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/world.h"

namespace {

struct Mover : eng::Component {
  void OnFrame() override {}
};
struct Watcher : eng::Component {
  void OnLateFrame() override {}
};

void BM_UnloadScene(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  eng::World world;
  if (auto e = world.SetBuildList({{0, "full", "full"}, {1, "empty", "empty"}}); !e.empty()) {
    state.SkipWithError(e.c_str());
    return;
  }
  world.SetSceneFileLoader([count](eng::World& w, const eng::SceneEntry& s) -> std::string {
    if (s.name != "full") return "";
    for (int i = 0; i < count; ++i) {
      eng::SceneObject* o = w.CreateObject("thing");
      o->Attach<Mover>();
      o->Attach<Watcher>();
      w.CreateObject("part", o)->Attach<Mover>();
    }
    return "";
  });
  const eng::SceneEntry full = *world.FindScene("full");
  const eng::SceneEntry empty = *world.FindScene("empty");
  for (auto _ : state) {
    state.PauseTiming();
    std::string e = world.SwitchSceneNow(full);
    world.Frame(1.0f / 60);  // everyone has started
    state.ResumeTiming();
    if (e.empty()) e = world.SwitchSceneNow(empty);
    world.Frame(1.0f / 60);  // what is left to destroy goes at the end of this frame
    if (!e.empty()) {
      state.SkipWithError(e.c_str());
      break;
    }
  }
  state.counters["ns_per_object"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnloadScene)->RangeMultiplier(2)->Range(1000, 64000)->Iterations(5)->Unit(benchmark::kMillisecond);

// Destroying objects one by one in play, with the rest of the scene still there.
void BM_DestroyHalf(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::unique_ptr<eng::World> world;
  std::vector<eng::SceneObject*> objects;
  for (auto _ : state) {
    state.PauseTiming();
    world = std::make_unique<eng::World>();  // the last one goes here, untimed
    objects.clear();
    for (int i = 0; i < count; ++i) {
      eng::SceneObject* o = world->CreateObject("thing");
      o->Attach<Mover>();
      o->Attach<Watcher>();
      objects.push_back(o);
    }
    world->Frame(1.0f / 60);
    state.ResumeTiming();
    for (int i = 0; i < count; i += 2) world->Destroy(objects[i]);
    world->Frame(1.0f / 60);
  }
  world.reset();  // after the timed loop
  state.counters["ns_per_object"] =
      benchmark::Counter(count / 2.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DestroyHalf)->RangeMultiplier(2)->Range(1000, 16000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
