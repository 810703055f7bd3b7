// How the step grows with the number of things moving: N kinematic walkers
// (a Body and a box each, moved by their transform as the rats' and
// pedestrians' game code does) and N trigger zones, one zone per walker's
// patch of street, so the city grows with N and the density stays the same.
// Each walker paces across its zone and back, entering and leaving it.
//
// The counter `per_body` is the time of a step (moving the walkers and
// stepping the world) divided by N; for linear growth
// it stays flat from 100 to 10,000.
//
// BM_WalkersAgainstBare builds our world and the bare Bullet world at 100,
// 1,000 and 10,000 walkers and steps them in turns, in one run, so the
// ratios hold on a busy machine. Counters: ratio_N (ours over bare at N;
// goal: at most 1.1 at every size), ours_ns_N and bare_ns_N (a step per
// body), ours_growth and bare_growth (the per-body cost at 10,000 over that
// at 100: ours should grow no faster than bare Bullet's).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/world.h"

namespace {

using eng::Vec3;

constexpr float kStep = 0.02f;
constexpr float kCell = 4;

void BM_WalkersStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eng::World world;
  eng::PhysicsWorld& physics = world.GetService<eng::PhysicsWorld>();
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  std::vector<eng::Transform*> walkers;
  std::vector<Vec3> homes;
  for (int i = 0; i < n; ++i) {
    Vec3 home{(i % side) * kCell, 0.5f, (i / side) * kCell};
    eng::SceneObject* zone = world.CreateObject("Zone");
    zone->transform().localPosition = home;
    auto* box = zone->Attach<eng::BoxShape>();
    box->size = {1.5f, 1, 1.5f};
    box->isZone = true;

    eng::SceneObject* w = world.CreateObject("Walker");
    w->transform().localPosition = home + Vec3(-1.5f, 0, 0);
    w->Attach<eng::BoxShape>()->size = {0.4f, 0.4f, 0.6f};
    w->Attach<eng::Body>()->kinematic = true;
    walkers.push_back(&w->transform());
    homes.push_back(home);
  }
  int step = 0;
  auto walk = [&] {
    float t = step++ * kStep;
    for (int i = 0; i < n; ++i) {
      float phase = t * 1.5f + i * 0.37f;
      walkers[i]->localPosition = homes[i] + Vec3(1.5f * std::sin(phase), 0, 0);
    }
  };
  for (int i = 0; i < 20; ++i) {
    walk();
    physics.OnPhysics(kStep);
  }
  for (auto _ : state) {
    walk();
    physics.OnPhysics(kStep);
  }
  benchmark::DoNotOptimize(physics.zonePairCount());
  state.counters["per_body"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["pairs"] = static_cast<double>(physics.zonePairCount());
}
BENCHMARK(BM_WalkersStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same walkers and zones in a bare Bullet world (kinematic bodies set to
// their new pose each step, trigger zones as static objects without contact
// response), for how much of the growth is Bullet's own.
void BM_BareWalkersStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setForceUpdateAllAabbs(false);
  btBoxShape zone_shape(btVector3(0.75f, 0.5f, 0.75f));
  btBoxShape walker_shape(btVector3(0.2f, 0.2f, 0.3f));
  std::vector<std::unique_ptr<btCollisionObject>> zones;
  std::vector<std::unique_ptr<btRigidBody>> walkers;
  std::vector<btVector3> homes;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  for (int i = 0; i < n; ++i) {
    btVector3 home((i % side) * kCell, 0.5f, (i / side) * kCell);
    auto z = std::make_unique<btCollisionObject>();
    z->setCollisionShape(&zone_shape);
    z->setWorldTransform(btTransform(btQuaternion::getIdentity(), home));
    z->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addCollisionObject(z.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    z->forceActivationState(ISLAND_SLEEPING);
    zones.push_back(std::move(z));
    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, &walker_shape);
    ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), home - btVector3(1.5f, 0, 0));
    auto w = std::make_unique<btRigidBody>(ci);
    w->setCollisionFlags(w->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Kinematic bodies meet the static zones (Bullet's default keeps them apart).
    world.addRigidBody(w.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::StaticFilter);
    w->forceActivationState(DISABLE_DEACTIVATION);
    walkers.push_back(std::move(w));
    homes.push_back(home);
  }
  int step = 0;
  auto walk = [&] {
    float t = step++ * kStep;
    for (int i = 0; i < n; ++i) {
      float phase = t * 1.5f + i * 0.37f;
      walkers[i]->setWorldTransform(
          btTransform(btQuaternion::getIdentity(), homes[i] + btVector3(1.5f * std::sin(phase), 0, 0)));
    }
  };
  for (int i = 0; i < 20; ++i) {
    walk();
    world.stepSimulation(kStep, 0, kStep);
  }
  for (auto _ : state) {
    walk();
    world.stepSimulation(kStep, 0, kStep);
  }
  state.counters["per_body"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  for (auto& w : walkers) world.removeRigidBody(w.get());
  for (auto& z : zones) world.removeCollisionObject(z.get());
}
BENCHMARK(BM_BareWalkersStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Both worlds of the walkers as objects that take one step at a time, for
// stepping in turns.
struct OurWalkers {
  explicit OurWalkers(int n) : n(n), physics(world.GetService<eng::PhysicsWorld>()) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
      const int row = i / side;
      Vec3 home{static_cast<float>(i % side) * kCell, 0.5f, static_cast<float>(row) * kCell};
      eng::SceneObject* zone = world.CreateObject("Zone");
      zone->transform().localPosition = home;
      auto* box = zone->Attach<eng::BoxShape>();
      box->size = {1.5f, 1, 1.5f};
      box->isZone = true;
      eng::SceneObject* w = world.CreateObject("Walker");
      w->transform().localPosition = home + Vec3(-1.5f, 0, 0);
      w->Attach<eng::BoxShape>()->size = {0.4f, 0.4f, 0.6f};
      w->Attach<eng::Body>()->kinematic = true;
      walkers.push_back(&w->transform());
      homes.push_back(home);
    }
  }
  void Step() {
    float t = step++ * kStep;
    for (int i = 0; i < n; ++i) {
      float phase = t * 1.5f + i * 0.37f;
      walkers[i]->localPosition = homes[i] + Vec3(1.5f * std::sin(phase), 0, 0);
    }
    physics.OnPhysics(kStep);
  }
  int n;
  eng::World world;
  eng::PhysicsWorld& physics;
  std::vector<eng::Transform*> walkers;
  std::vector<Vec3> homes;
  int step = 0;
};

struct BareWalkers {
  explicit BareWalkers(int n)
      : n(n), zone_shape(btVector3(0.75f, 0.5f, 0.75f)), walker_shape(btVector3(0.2f, 0.2f, 0.3f)) {
    world.setForceUpdateAllAabbs(false);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
      const int row = i / side;
      btVector3 home(static_cast<float>(i % side) * kCell, 0.5f, static_cast<float>(row) * kCell);
      auto z = std::make_unique<btCollisionObject>();
      z->setCollisionShape(&zone_shape);
      z->setWorldTransform(btTransform(btQuaternion::getIdentity(), home));
      z->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      world.addCollisionObject(z.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      z->forceActivationState(ISLAND_SLEEPING);
      zones.push_back(std::move(z));
      btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, &walker_shape);
      ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), home - btVector3(1.5f, 0, 0));
      auto w = std::make_unique<btRigidBody>(ci);
      w->setCollisionFlags(w->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      world.addRigidBody(w.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::StaticFilter);
      w->forceActivationState(DISABLE_DEACTIVATION);
      walkers.push_back(std::move(w));
      homes.push_back(home);
    }
  }
  ~BareWalkers() {
    for (auto& w : walkers) world.removeRigidBody(w.get());
    for (auto& z : zones) world.removeCollisionObject(z.get());
  }
  void Step() {
    float t = step++ * kStep;
    for (int i = 0; i < n; ++i) {
      float phase = t * 1.5f + i * 0.37f;
      walkers[i]->setWorldTransform(
          btTransform(btQuaternion::getIdentity(), homes[i] + btVector3(1.5f * std::sin(phase), 0, 0)));
    }
    world.stepSimulation(kStep, 0, kStep);
  }
  int n;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape zone_shape, walker_shape;
  std::vector<std::unique_ptr<btCollisionObject>> zones;
  std::vector<std::unique_ptr<btRigidBody>> walkers;
  std::vector<btVector3> homes;
  int step = 0;
};

// Nanoseconds per body of a step of each world, stepped in turns.
template <class F>
double TimeSteps(F&& step, int steps, int n) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e9 / (steps * n);
}

void BM_WalkersAgainstBare(benchmark::State& state) {
  for (auto _ : state) {
    double ours_first = 0, bare_first = 0, ours_last = 0, bare_last = 0;
    for (int n : {100, 1000, 10000}) {
      OurWalkers ours(n);
      BareWalkers bare(n);
      for (int i = 0; i < 20; ++i) {
        ours.Step();
        bare.Step();
      }
      const int rounds = 8, steps = n >= 10000 ? 15 : 50000 / n;
      double ours_ns = 0, bare_ns = 0;
      for (int r = 0; r < rounds; ++r) {
        ours_ns += TimeSteps([&] { ours.Step(); }, steps, n) / rounds;
        bare_ns += TimeSteps([&] { bare.Step(); }, steps, n) / rounds;
      }
      const std::string at = std::to_string(n);
      state.counters["ours_ns_" + at] = ours_ns;
      state.counters["bare_ns_" + at] = bare_ns;
      state.counters["ratio_" + at] = ours_ns / bare_ns;
      if (n == 100) ours_first = ours_ns, bare_first = bare_ns;
      ours_last = ours_ns, bare_last = bare_ns;
    }
    state.counters["ours_growth"] = ours_last / ours_first;
    state.counters["bare_growth"] = bare_last / bare_first;
  }
}
BENCHMARK(BM_WalkersAgainstBare)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
