// Destroys asked for from inside the steps that the World is running: in
// Awake during a load, in OnDestroy at teardown, in a routine before its first
// wait, in a device notice, and DestroyImmediate in the middle of Update.
// Under AddressSanitizer each of these used to read freed memory.
#include "engine/reflect.h"
#include "engine/world.h"

#include <gtest/gtest.h>

namespace {

struct Doomed : eng::Component {
  eng::GameObject* also = nullptr;
  void OnDestroy() override {
    if (also) world().Destroy(also);
  }
};

TEST(DestroyTest, OnDestroyThatDestroysAnotherObjectAtTeardown) {
  auto world = std::make_unique<eng::World>();
  eng::GameObject* a = world->CreateObject("a");
  eng::GameObject* b = world->CreateObject("b");
  world->CreateObject("child of b", b);
  a->AddComponent<Doomed>()->also = b;
  b->AddComponent<Doomed>()->also = a;
  world->Frame(0.1f);
  world.reset();  // must not touch freed objects
  SUCCEED();
}

struct SelfDestructOnWake : eng::Component {
  void Awake() override { world().Destroy(gameObject()); }
};

TEST(DestroyTest, DestroyInAwakeWhileTheSceneIsBuiltTakesEffectAtTheEndOfTheFrame) {
  eng::World world;
  world.BeginBatch();  // as a scene file builds its objects
  eng::GameObject* o = world.CreateObject("short-lived");
  o->AddComponent<SelfDestructOnWake>();
  world.EndBatch();
  eng::Ref<eng::GameObject> ref = o;
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  world.Frame(0.1f);
  EXPECT_FALSE(ref);
}

struct RoutineOwner : eng::Component {
  int* after_wait = nullptr;
  eng::Routine DestroyMyself() {
    world().Destroy(gameObject());
    world().DestroyImmediate(world().Find("bystander"));
    co_await eng::NextFrame{};
    ++*after_wait;
  }
  void Awake() override { StartRoutine(DestroyMyself()); }
};

TEST(DestroyTest, ARoutineThatDestroysItsOwnerBeforeItsFirstWait) {
  eng::World world;
  world.CreateObject("bystander");
  int after_wait = 0;
  world.BeginBatch();
  auto* owner = world.CreateObject("owner")->AddComponent<RoutineOwner>();
  owner->after_wait = &after_wait;
  world.EndBatch();
  EXPECT_EQ(world.Find("bystander"), nullptr);
  for (int i = 0; i < 3; ++i) world.Frame(0.1f);
  EXPECT_EQ(world.Find("owner"), nullptr);
  EXPECT_EQ(after_wait, 0) << "a routine ends with its owner";
  EXPECT_EQ(world.RoutineCount(), 0u);
}

// A local of a routine whose destructor looks at the routine's owner.
struct Guard {
  eng::Component* owner;
  bool* seen_enabled;
  ~Guard() { *seen_enabled = owner->enabled(); }
};
struct Holder : eng::Component {
  bool seen_enabled = false;
  eng::Routine Hold() {
    Guard g{this, &seen_enabled};
    while (true) co_await eng::NextFrame{};
  }
};

TEST(DestroyTest, AComponentsRoutinesEndBeforeTheComponentIsFreed) {
  eng::World world;
  bool seen = false;
  struct Probe : Holder {
    bool* out = nullptr;
    ~Probe() override { *out = seen_enabled; }
  };
  auto* h = world.CreateObject("holder")->AddComponent<Probe>();
  h->out = &seen;
  h->StartRoutine(h->Hold());
  world.Frame(0.1f);
  world.Destroy(h);
  world.Frame(0.1f);
  EXPECT_TRUE(seen) << "the guard ran while its owner was still alive";
  EXPECT_NE(world.Find("holder"), nullptr) << "only the component went";
}

struct Immediate : eng::Component {
  void Update() override {
    while (auto* v = world().Find("victim")) world().DestroyImmediate(v);
  }
};
struct CountsUpdates : eng::Component {
  int* updates = nullptr;
  void Update() override { ++*updates; }
};

TEST(DestroyTest, DestroyImmediateDuringUpdateLeavesTheRestOfTheFrameRunning) {
  eng::World world;
  int updates = 0;
  world.CreateObject("killer")->AddComponent<Immediate>();
  for (int i = 0; i < 3; ++i) world.CreateObject("victim")->AddComponent<CountsUpdates>()->updates = &updates;
  auto* survivor = world.CreateObject("survivor")->AddComponent<CountsUpdates>();
  survivor->updates = &updates;
  world.Frame(0.1f);
  world.Frame(0.1f);
  world.Frame(0.1f);
  EXPECT_EQ(world.Find("victim"), nullptr);
  EXPECT_EQ(updates, 3) << "only the survivor updates, every frame";
}

struct LeavesOnFocusLoss : eng::Component {
  void OnApplicationFocus(bool focus) override {
    if (!focus) world().Destroy(gameObject());
  }
};

TEST(DestroyTest, ANoticeHandlerThatDestroysItsObjectWithChildren) {
  eng::World world;
  eng::GameObject* parent = world.CreateObject("parent");
  parent->AddComponent<LeavesOnFocusLoss>();
  world.CreateObject("child", parent)->AddComponent<LeavesOnFocusLoss>();
  world.NotifyFocus(false);
  world.Frame(0.1f);
  EXPECT_EQ(world.Find("parent"), nullptr);
  EXPECT_EQ(world.Find("child"), nullptr);
}

}  // namespace
