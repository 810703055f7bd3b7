// Per-frame dispatch cost: a frame of 10,000 components whose steps are
// empty. The World calls OnFrame, OnLateFrame and OnGuiPass on each, so the cost
// of one call is the frame time divided by 30,000. Goal: at most 10 ns a call.
#include <benchmark/benchmark.h>

#include "engine/world.h"

namespace {

struct Idle : eng::Component {
  void OnFrame() override {}
};

void BM_FrameDispatch(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  eng::World world;
  for (int i = 0; i < count; ++i) world.CreateObject("idle")->Attach<Idle>();
  world.Frame(1.0f / 60);  // everyone has started
  for (auto _ : state) world.Frame(1.0f / 60);
  const double calls = 3.0 * count;
  state.counters["ns_per_call"] =
      benchmark::Counter(calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The floor: the same number of virtual calls in a plain loop.
void BM_PlainVirtualCalls(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<eng::Component>> comps;
  for (int i = 0; i < count; ++i) comps.push_back(std::make_unique<Idle>());
  for (auto _ : state)
    for (int pass = 0; pass < 3; ++pass)
      for (auto& c : comps) c->OnFrame();
  state.counters["ns_per_call"] =
      benchmark::Counter(3.0 * count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
