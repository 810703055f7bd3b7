// One physics step of a city block through our layer, against a bare
// btDiscreteDynamicsWorld holding the same bodies and doing the same work.
//
// The city: a ground slab, 300 buildings, 100 trigger zones in the streets,
// 50 crates and balls (kept awake, so each step solves their contacts), one
// Walker move and 10 ray casts per step. The bare world gets
// the same Bullet settings our layer uses (static objects sleeping, only
// active boxes refreshed, same sleeping thresholds), a capsule moved by
// three sweeps (up, side, down) and the same rays, so the difference is
// what our layer adds: syncing poses with the scene, writing bodies back,
// trigger and contact books, notices and the controller's extra queries.
//
// BM_CityStepRatio runs both alternately and reports ours / bare as the
// counter `ratio` (goal: at most 1.2).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics.h"
#include "engine/world.h"

namespace {

using eng::Vec3;

constexpr float kStep = 0.02f;

// Where everything goes, shared by both worlds.
struct CityPlan {
  struct Box {
    Vec3 center, size;
  };
  std::vector<Box> buildings, zones;
  std::vector<Vec3> crates, balls;
  std::vector<std::pair<Vec3, Vec3>> rays;  // origin, direction
  Vec3 cat{2, 1.1f, 2};

  CityPlan() {
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 15; ++j) {
        float h = 6 + static_cast<float>((i * 7 + j * 3) % 7);
        buildings.push_back({{i * 8.0f - 80, h / 2, j * 8.0f - 60}, {4, h, 4}});
      }
    for (int k = 0; k < 100; ++k) zones.push_back({{(k % 20) * 8.0f - 76, 1, (k / 20) * 8.0f - 56}, {2, 2, 2}});
    for (int k = 0; k < 25; ++k) {
      crates.push_back({(k % 5) * 8.0f - 76 + 0.3f, 0.3f, (k / 5) * 8.0f - 52});
      balls.push_back({(k % 5) * 8.0f - 72, 0.25f, (k / 5) * 8.0f - 52 + 0.4f});
    }
    for (int r = 0; r < 10; ++r) {
      Vec3 o{r * 8.0f - 76, 20, -56 + r * 4.0f};
      rays.push_back({o, r % 2 ? Vec3(0, -1, 0) : glm::normalize(Vec3(1, -0.3f, 0.2f))});
    }
  }
};

// The cat walks a slow circle in the street.
Vec3 CatMotion(int step) {
  float a = step * 0.01f;
  return {std::cos(a) * 0.06f, -0.02f, std::sin(a) * 0.06f};
}

// ---------------------------------------------------------------------------
// Through our layer

struct OurCity {
  eng::World world;
  eng::PhysicsWorld* physics;
  eng::Walker* cat;
  std::vector<eng::Body*> bodies;
  CityPlan plan;
  int step = 0;

  OurCity() {
    physics = &world.GetService<eng::PhysicsWorld>();
    auto box = [&](const char* name, Vec3 c, Vec3 s) {
      eng::SceneObject* o = world.CreateObject(name);
      o->transform().localPosition = c;
      o->Attach<eng::BoxShape>()->size = s;
      return o;
    };
    box("Ground", {0, -0.5f, 0}, {400, 1, 400});
    for (auto& b : plan.buildings) box("Building", b.center, b.size);
    for (auto& z : plan.zones) box("Zone", z.center, z.size)->Get<eng::BoxShape>()->isZone = true;
    for (Vec3 p : plan.crates) {
      eng::SceneObject* o = box("Crate", p, {0.6f, 0.6f, 0.6f});
      bodies.push_back(o->Attach<eng::Body>());
    }
    for (Vec3 p : plan.balls) {
      eng::SceneObject* o = world.CreateObject("Ball");
      o->transform().localPosition = p;
      o->Attach<eng::BallShape>()->radius = 0.25f;
      bodies.push_back(o->Attach<eng::Body>());
    }
    eng::SceneObject* c = world.CreateObject("Cat");
    c->transform().localPosition = plan.cat;
    cat = c->Attach<eng::Walker>();
    world.clock.frameTime = kStep;
    for (int i = 0; i < 30; ++i) Step();  // settled
  }

  void Step() {
    for (auto* b : bodies) b->Wake();
    cat->Move(CatMotion(step++));
    eng::RayHit hit;
    for (auto& [o, d] : plan.rays) benchmark::DoNotOptimize(physics->CastRay(o, d, 100, eng::kRayLayers, &hit));
    physics->OnPhysics(kStep);
  }
};

// ---------------------------------------------------------------------------
// Bare Bullet

struct BareCity {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::unique_ptr<btCapsuleShape> cat_shape, cat_sweep;
  btCollisionObject cat;
  btVector3 cat_pos;
  CityPlan plan;
  int step = 0;

  static btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }

  void AddStatic(Vec3 c, Vec3 s, bool trigger) {
    shapes.push_back(std::make_unique<btBoxShape>(Bt(s * 0.5f)));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(c)));
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                         (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    o->forceActivationState(ISLAND_SLEEPING);
    statics.push_back(std::move(o));
  }
  void AddBody(btCollisionShape* shape, Vec3 p) {
    btVector3 inertia;
    shape->calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, shape, inertia);
    ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Bt(p));
    auto b = std::make_unique<btRigidBody>(ci);
    b->setSleepingThresholds(0.05f, 0.05f);
    b->setDamping(0, 0.0487f);
    world.addRigidBody(b.get());
    bodies.push_back(std::move(b));
  }

  BareCity() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    AddStatic({0, -0.5f, 0}, {400, 1, 400}, false);
    for (auto& b : plan.buildings) AddStatic(b.center, b.size, false);
    for (auto& z : plan.zones) AddStatic(z.center, z.size, true);
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.3f, 0.3f, 0.3f)));
    btCollisionShape* crate = shapes.back().get();
    shapes.push_back(std::make_unique<btSphereShape>(0.25f));
    btCollisionShape* ball = shapes.back().get();
    for (Vec3 p : plan.crates) AddBody(crate, p);
    for (Vec3 p : plan.balls) AddBody(ball, p);
    cat_shape = std::make_unique<btCapsuleShape>(0.5f, 1.0f);
    cat_sweep = std::make_unique<btCapsuleShape>(0.58f, 1.0f);
    cat.setCollisionShape(cat_shape.get());
    cat_pos = Bt(plan.cat);
    cat.setWorldTransform(btTransform(btQuaternion::getIdentity(), cat_pos));
    cat.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    world.addCollisionObject(&cat, btBroadphaseProxy::KinematicFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    cat.forceActivationState(DISABLE_DEACTIVATION);
    for (int i = 0; i < 30; ++i) Step();
  }

  // The least a controller move needs: sweep up, sideways and down, past
  // triggers and its own capsule.
  struct NotSelf : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    NotSelf(const btVector3& a, const btVector3& b, const btCollisionObject* s)
        : ClosestConvexResultCallback(a, b), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return o != self && o->hasContactResponse() && ClosestConvexResultCallback::needsCollision(proxy);
    }
  };
  void Sweep(const btVector3& delta) {
    btTransform from(btQuaternion::getIdentity(), cat_pos), to(btQuaternion::getIdentity(), cat_pos + delta);
    NotSelf cb(from.getOrigin(), to.getOrigin(), &cat);
    world.convexSweepTest(cat_sweep.get(), from, to, cb);
    cat_pos += delta * (cb.hasHit() ? std::max(btScalar(0), cb.m_closestHitFraction - btScalar(0.01)) : btScalar(1));
  }

  void Step() {
    for (auto& b : bodies) b->activate(true);
    Vec3 m = CatMotion(step++);
    Sweep(btVector3(0, 0.3f, 0));
    Sweep(btVector3(m.x, 0, m.z));
    Sweep(btVector3(0, -0.3f + m.y, 0));
    cat.setWorldTransform(btTransform(btQuaternion::getIdentity(), cat_pos));
    world.updateSingleAabb(&cat);
    for (auto& [o, d] : plan.rays) {
      btVector3 from = Bt(o), to = Bt(o + d * 100.0f);
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      world.rayTest(from, to, cb);
      benchmark::DoNotOptimize(cb.m_closestHitFraction);
    }
    world.stepSimulation(kStep, 0, kStep);
  }
};

void BM_CityStepOurs(benchmark::State& state) {
  OurCity city;
  for (auto _ : state) city.Step();
}
BENCHMARK(BM_CityStepOurs)->Unit(benchmark::kMicrosecond);

void BM_CityStepBare(benchmark::State& state) {
  BareCity city;
  for (auto _ : state) city.Step();
}
BENCHMARK(BM_CityStepBare)->Unit(benchmark::kMicrosecond);

// Both, alternately, so the two see the same machine state; the iteration
// time is ours.
void BM_CityStepRatio(benchmark::State& state) {
  OurCity ours;
  BareCity bare;
  using Clock = std::chrono::steady_clock;
  double ours_s = 0, bare_s = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ours.Step();
    auto t1 = Clock::now();
    bare.Step();
    auto t2 = Clock::now();
    double a = std::chrono::duration<double>(t1 - t0).count();
    ours_s += a;
    bare_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(a);
  }
  state.counters["ours_us"] = ours_s / state.iterations() * 1e6;
  state.counters["bare_us"] = bare_s / state.iterations() * 1e6;
  state.counters["ratio"] = bare_s > 0 ? ours_s / bare_s : 0;
}
BENCHMARK(BM_CityStepRatio)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
