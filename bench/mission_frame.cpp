// The heaviest mission frame, headless: Mission4 loaded as a headless run
// loads it (scene files, the game's set-up, the GUI service), every rat
// woken and patrolling, against the physics step inside the same frames.
//
// Two bench services bracket the physics service's step (one runs just
// before it, one just after, in the frame's service order), so each frame
// gives both times in one run. Counters:
//   frame_us    a whole frame
//   physics_us  the physics step of that frame (its notices included)
//   ratio       frame_us / physics_us (goal: at most 1.3)
//   rats        the rats patrolling
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/app.h"
#include "engine/gui.h"
#include "engine/prefs.h"
#include "engine/scene_file.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "game/creatures/rat_ai.h"

namespace {

using Clock = std::chrono::steady_clock;

struct PhysicsTimes {
  Clock::time_point start;
  double seconds = 0;
};
PhysicsTimes g_physics;

// Its physics hook runs after the game's services, just before the physics world's.
struct BeforePhysics : eng::Service {
  explicit BeforePhysics(eng::World&) {}
  void OnPhysics(float) override { g_physics.start = Clock::now(); }
};
// Its physics hook runs just after the physics world's (the animation group has no physics step).
struct AfterPhysics : eng::Service {
  explicit AfterPhysics(eng::World&) {}
  void OnPhysics(float) override {
    g_physics.seconds += std::chrono::duration<double>(Clock::now() - g_physics.start).count();
  }
};

}  // namespace

namespace eng {
template <>
inline constexpr ServiceOrder kServiceOrderOf<BeforePhysics> = ServiceOrder::Game;
template <>
inline constexpr ServiceOrder kServiceOrderOf<AfterPhysics> = ServiceOrder::Animation;
}  // namespace eng

namespace {

constexpr float kDt = 1.0f / 60.0f;

void BM_Mission4Frame(benchmark::State& state) {
  eng::World world;
  game::ResetGameWide();
  world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
  world.random.Seed(1);
  std::string err = eng::InstallSceneFiles(world, eng::DefaultSceneFileSettings());
  world.GetService<eng::GuiService>();
  eng::RunWorldSetup(world);
  const eng::SceneEntry* scene = world.FindScene("Mission4");
  if (err.empty() && !scene) err = "no scene Mission4 in the build list";
  if (err.empty()) err = world.SwitchSceneNow(*scene);
  if (!err.empty()) {
    state.SkipWithError(err.c_str());
    return;
  }
  for (int f = 0; f < 30; ++f) world.Frame(kDt);
  int rats = 0;
  for (game::RatAI* ai : world.FindAllOf<game::RatAI>()) {
    ai->SetEnabled(true);
    ++rats;
  }
  // Made now, so they come after every service the scene made.
  world.GetService<BeforePhysics>();
  world.GetService<AfterPhysics>();
  for (int f = 0; f < 60; ++f) world.Frame(kDt);
  g_physics.seconds = 0;
  double frame_seconds = 0;
  long frames = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    world.Frame(kDt);
    frame_seconds += std::chrono::duration<double>(Clock::now() - start).count();
    ++frames;
  }
  state.counters["rats"] = rats;
  state.counters["frame_us"] = frame_seconds * 1e6 / static_cast<double>(frames);
  state.counters["physics_us"] = g_physics.seconds * 1e6 / static_cast<double>(frames);
  state.counters["ratio"] = g_physics.seconds > 0 ? frame_seconds / g_physics.seconds : 0;
}
BENCHMARK(BM_Mission4Frame)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace
