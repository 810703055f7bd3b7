// A street with the spawner running for ten simulated minutes and destroyers
// at both ends: once spawning and destroying balance, the frame cost per live
// person and the resident memory must stay flat (nothing piles up when people
// come and go).
//
// BM_StreetTenMinutes plays the street at 60 frames a second on the shipped
// Spawner, Destroyer and street-people templates and reports, per simulated
// minute after the first (the street fills up in the first): live people,
// microseconds per frame per live person, and resident memory. Counters:
//   people          live people, averaged over minutes 2 to 10
//   us_per_person   frame cost per live person, minutes 2 to 10
//   cost_drift      that cost in minute 10 over minute 2 (flat: near 1)
//   rss_drift_kb    resident memory at the end of minute 10 minus minute 2
//                   (flat: near 0)
//   bare_ratio      us_per_person over the same cost for a bare physics
//                   step of as many kinematic capsules walked by hand
//                   (BM_BareBodies measures that alone)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/scene_file.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "game/creatures/street_props.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFramesPerMinute = 60 * 60;

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The street: ground, a spawner at the west end facing east, destroyers at
// the east end and just behind the spawner, wide enough (48 units) for
// anyone the spawner's 10 degree deviation sends off the straight line.
const char* kStreet = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "scale": [80, 1, 60], "components": [{"type": "BoxShape"}]},
  {"template": "Spawner", "name": "Spawner", "position": [-28, 0, 0], "rotation": [0, 90, 0]},
  {"template": "Destroyer", "name": "Destroyer East", "position": [28, 0, 0], "rotation": [0, 90, 0], "scale": [8, 1, 1]},
  {"template": "Destroyer", "name": "Destroyer West", "position": [-30.5, 0, 0], "rotation": [0, 90, 0], "scale": [8, 1, 1]}]})";

struct Minute {
  double seconds = 0;       // wall time of its frames
  double personFrames = 0;  // sum over its frames of the live people
  long rssKb = 0;           // at its end
};

double UsPerPerson(const Minute& m) { return m.personFrames > 0 ? m.seconds * 1e6 / m.personFrames : 0; }

// The frame cost per body of `n` kinematic capsules walked along x by hand
// and stepped through the physics layer, without any game component.
double BareUsPerBody(int n, int frames) {
  eng::World world;
  world.BeginBatch();
  eng::SceneObject* ground = world.CreateObject("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->transform().localScale = {80, 1, 20};
  ground->Attach<eng::BoxShape>();
  std::vector<eng::SceneObject*> people;
  for (int i = 0; i < n; ++i) {
    eng::SceneObject* p = world.CreateObject("Person");
    p->transform().SetPosition({-28 + 56.0f * i / std::max(1, n), 0, static_cast<float>(i % 5) - 2});
    auto* body = p->Attach<eng::Body>();
    body->kinematic = true;
    auto* capsule = p->Attach<eng::CapsuleShape>();
    capsule->center = {0, 0.9f, 0};
    capsule->radius = 0.28f;
    capsule->height = 1.8f;
    people.push_back(p);
  }
  world.EndBatch();
  world.Frame(kDt);
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    for (auto* p : people) {
      eng::Vec3 at = p->transform().position();
      at.x = at.x > 28 ? -28 : at.x + 1.1f * kDt;
      p->transform().SetPosition(at);
    }
    world.Frame(kDt);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return seconds * 1e6 / (static_cast<double>(frames) * std::max(1, n));
}

void BM_StreetTenMinutes(benchmark::State& state) {
  for (auto _ : state) {
    eng::World world;
    game::ResetGameWide();
    world.random.Seed(11);
    std::string err = eng::InstallSceneFiles(world, eng::DefaultSceneFileSettings());
    if (err.empty()) err = world.GetService<eng::SceneFiles>().LoadText(kStreet, "street bench");
    if (!err.empty()) {
      state.SkipWithError(err.c_str());
      return;
    }
    std::vector<Minute> minutes(10);
    for (auto& m : minutes) {
      for (int f = 0; f < kFramesPerMinute; ++f) {
        const auto start = std::chrono::steady_clock::now();
        world.Frame(kDt);
        m.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m.personFrames += static_cast<double>(world.FindAllOf<game::StrollAhead>().size());
      }
      m.rssKb = ResidentKb();
    }
    double seconds = 0, person_frames = 0;
    for (size_t i = 1; i < minutes.size(); ++i) {
      seconds += minutes[i].seconds;
      person_frames += minutes[i].personFrames;
      state.counters["us_per_person_min" + std::to_string(i + 1)] = UsPerPerson(minutes[i]);
      state.counters["rss_kb_min" + std::to_string(i + 1)] = static_cast<double>(minutes[i].rssKb);
      state.counters["people_min" + std::to_string(i + 1)] = minutes[i].personFrames / kFramesPerMinute;
    }
    const double frames = 9.0 * kFramesPerMinute;
    const double people = person_frames / frames;
    const double per_person = seconds * 1e6 / person_frames;
    state.counters["people"] = people;
    state.counters["us_per_person"] = per_person;
    state.counters["cost_drift"] = UsPerPerson(minutes[9]) / UsPerPerson(minutes[1]);
    state.counters["rss_drift_kb"] = static_cast<double>(minutes[9].rssKb - minutes[1].rssKb);
    const double bare = BareUsPerBody(static_cast<int>(people + 0.5), 2 * kFramesPerMinute);
    state.counters["bare_us_per_body"] = bare;
    state.counters["bare_ratio"] = bare > 0 ? per_person / bare : 0;
  }
}
BENCHMARK(BM_StreetTenMinutes)->Iterations(1)->Unit(benchmark::kSecond);

void BM_BareBodies(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) state.counters["us_per_body"] = BareUsPerBody(n, kFramesPerMinute);
}
BENCHMARK(BM_BareBodies)->Arg(10)->Arg(30)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
