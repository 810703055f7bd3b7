// Destroys asked for from inside the steps that the World is running: in
// OnCreate during a load, in OnRemove at teardown, in a routine before its first
// wait, in a device notice, and DestroyAtOnce in the middle of OnFrame.
// Under AddressSanitizer each of these used to read freed memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/reflect.h"
#include "engine/world.h"

namespace {

struct Doomed : eng::Component {
  eng::SceneObject* also = nullptr;
  std::vector<std::string>* removed = nullptr;  // outlives the world
  void OnRemove() override {
    if (removed) removed->push_back(sceneObject()->name);
    if (also) world().Destroy(also);
  }
};

TEST(DestroyTest, OnRemoveThatDestroysAnotherObjectAtTeardown) {
  std::vector<std::string> removed;
  auto world = std::make_unique<eng::World>();
  eng::SceneObject* a = world->CreateObject("a");
  eng::SceneObject* b = world->CreateObject("b");
  eng::SceneObject* child = world->CreateObject("child of b", b);
  for (eng::SceneObject* o : {a, b, child}) o->Attach<Doomed>()->removed = &removed;
  a->Get<Doomed>()->also = b;
  b->Get<Doomed>()->also = a;
  world->Frame(0.1f);
  EXPECT_TRUE(removed.empty());
  world.reset();  // must not touch freed objects (AddressSanitizer watches)
  // Each component is told once, however the destroys cross.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{"a", "b", "child of b"}));
}

struct SelfDestructOnCreate : eng::Component {
  void OnCreate() override { world().Destroy(sceneObject()); }
};

TEST(DestroyTest, DestroyInOnCreateWhileTheSceneIsBuiltTakesEffectAtTheEndOfTheFrame) {
  eng::World world;
  world.BeginBatch();  // as a scene file builds its objects
  eng::SceneObject* o = world.CreateObject("short-lived");
  o->Attach<SelfDestructOnCreate>();
  world.EndBatch();
  eng::Ref<eng::SceneObject> ref = o;
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  world.Frame(0.1f);
  EXPECT_FALSE(ref);
}

struct RoutineOwner : eng::Component {
  int* after_wait = nullptr;
  eng::Routine DestroyMyself() {
    world().Destroy(sceneObject());
    world().DestroyAtOnce(world().FindNamed("bystander"));
    co_await eng::NextFrame{};
    ++*after_wait;
  }
  void OnCreate() override { StartRoutine(DestroyMyself()); }
};

TEST(DestroyTest, ARoutineThatDestroysItsOwnerBeforeItsFirstWait) {
  eng::World world;
  world.CreateObject("bystander");
  int after_wait = 0;
  world.BeginBatch();
  auto* owner = world.CreateObject("owner")->Attach<RoutineOwner>();
  owner->after_wait = &after_wait;
  world.EndBatch();
  EXPECT_EQ(world.FindNamed("bystander"), nullptr);
  for (int i = 0; i < 3; ++i) world.Frame(0.1f);
  EXPECT_EQ(world.FindNamed("owner"), nullptr);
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
  auto* h = world.CreateObject("holder")->Attach<Probe>();
  h->out = &seen;
  h->StartRoutine(h->Hold());
  world.Frame(0.1f);
  world.Destroy(h);
  world.Frame(0.1f);
  EXPECT_TRUE(seen) << "the guard ran while its owner was still alive";
  EXPECT_NE(world.FindNamed("holder"), nullptr) << "only the component went";
}

struct Immediate : eng::Component {
  void OnFrame() override {
    while (auto* v = world().FindNamed("victim")) world().DestroyAtOnce(v);
  }
};
struct CountsFrames : eng::Component {
  int* updates = nullptr;
  void OnFrame() override { ++*updates; }
};

TEST(DestroyTest, DestroyAtOnceDuringOnFrameLeavesTheRestOfTheFrameRunning) {
  eng::World world;
  int updates = 0;
  world.CreateObject("killer")->Attach<Immediate>();
  for (int i = 0; i < 3; ++i) world.CreateObject("victim")->Attach<CountsFrames>()->updates = &updates;
  auto* survivor = world.CreateObject("survivor")->Attach<CountsFrames>();
  survivor->updates = &updates;
  world.Frame(0.1f);
  world.Frame(0.1f);
  world.Frame(0.1f);
  EXPECT_EQ(world.FindNamed("victim"), nullptr);
  EXPECT_EQ(updates, 3) << "only the survivor updates, every frame";
}

struct LeavesOnFocusLoss : eng::Component {
  void OnFocusChange(bool focus) override {
    if (!focus) world().Destroy(sceneObject());
  }
};

TEST(DestroyTest, ANoticeHandlerThatDestroysItsObjectWithChildren) {
  eng::World world;
  eng::SceneObject* parent = world.CreateObject("parent");
  parent->Attach<LeavesOnFocusLoss>();
  world.CreateObject("child", parent)->Attach<LeavesOnFocusLoss>();
  world.SendFocusChange(false);
  world.Frame(0.1f);
  EXPECT_EQ(world.FindNamed("parent"), nullptr);
  EXPECT_EQ(world.FindNamed("child"), nullptr);
}

}  // namespace

// Each component keeps its place in the world's step list; the places close up
// at the end of every frame with destroys. Destroys spread over several frames,
// of objects and of single components, must take out exactly what was asked.
struct Counted : eng::Component {
  int* frames = nullptr;
  void OnFrame() override { ++*frames; }
};

TEST(DestroyTest, StepListStaysRightAcrossFramesOfDestroys) {
  eng::World world;
  std::vector<int> frames(8, 0);
  std::vector<eng::SceneObject*> objects;
  for (int i = 0; i < 8; ++i) {
    objects.push_back(world.CreateObject("o" + std::to_string(i)));
    objects.back()->Attach<Counted>()->frames = &frames[i];
  }
  world.Frame(0.1f);  // all step once
  // One destroy per frame, each after the list closed up over the last one;
  // then a lone component, then several at once.
  world.Destroy(objects[1]);
  world.Frame(0.1f);
  world.Destroy(objects[6]);
  world.Frame(0.1f);
  world.Destroy(objects[3]->Get<Counted>());
  world.Frame(0.1f);
  world.Destroy(objects[0]);
  world.Destroy(objects[7]);
  world.Frame(0.1f);
  world.Frame(0.1f);
  EXPECT_EQ(frames, (std::vector<int>{5, 2, 6, 4, 6, 6, 3, 5}));
  EXPECT_EQ(objects[3]->Get<Counted>(), nullptr);
}
