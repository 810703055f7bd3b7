// Scene loads: taking effect at the end of the frame, objects kept across
// loads, background loads with held activation, and Copy.
#include <gtest/gtest.h>

#include "core/object_access.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace {

// Has one plain field, one object reference and one operation, which is what the Copy and Binding
// tests need to tell apart: a value to carry over, a reference to redirect or keep, and a call
// made by name.
struct Counter : eng::Component {
  int value = 0;
  eng::Ref<eng::SceneObject> buddy;
  void Add() { ++value; }
};
// Runs during static initialisation, before any test body. Bindings look the class up by the
// string "TestCounter", not by its C++ name.
const bool kCounterRegistered = eng::RegisterComponent<Counter>("TestCounter", [](auto& c) {
  c.Field("value", &Counter::value);
  c.Field("buddy", &Counter::buddy);
  c.Op("Add", &Counter::Add);
});

// Loads whatever scene it is asked for as one object named after the scene.
struct SceneFlowTest : ::testing::Test {
  eng::World world;
  std::vector<std::string> loads;
  void SetUp() override {
    world.log.SetCapture(true);
    // Mission1 has build index -1, so the tests reach it by name, and activeSceneIndex() reports
    // -1 while it is active.
    ASSERT_EQ(world.SetBuildList({{0, "Splash", ""}, {1, "Menu", ""}, {-1, "Mission1", ""}}), "");
    // Records each load by name, so tests can check which scenes were really loaded and in what
    // order. The empty string returned means the load succeeded.
    world.SetSceneFileLoader([this](eng::World& w, const eng::SceneEntry& s) {
      loads.push_back(s.name);
      w.CreateObject("root of " + s.name);
      return std::string();
    });
    // Switches without waiting for a frame, so every test starts inside Splash and `loads` already
    // holds "Splash".
    ASSERT_EQ(world.SwitchSceneNow(*world.FindScene(0)), "");
  }
};

TEST_F(SceneFlowTest, ALoadTakesEffectAtTheEndOfTheFrameAndLaterStatementsStillRun) {
  struct Loader : eng::Component {
    // Points at a variable of the test, because this component goes away with the old scene before
    // the frame returns and its own fields could not be read afterwards.
    bool* old_scene_seen_after_call = nullptr;
    void OnFrame() override {
      world().SwitchScene("Mission1");
      // Statements after the call still run, in the old scene.
      *old_scene_seen_after_call = world().FindNamed("root of Splash") != nullptr;
    }
  };
  bool old_scene_seen = false;
  world.FindNamed("root of Splash")->Attach<Loader>()->old_scene_seen_after_call = &old_scene_seen;
  world.Frame(0.1f);
  EXPECT_TRUE(old_scene_seen);
  EXPECT_EQ(loads, (std::vector<std::string>{"Splash", "Mission1"}));
  EXPECT_EQ(world.activeSceneName(), "Mission1");
  EXPECT_EQ(world.activeSceneIndex(), -1);
  EXPECT_EQ(world.FindNamed("root of Splash"), nullptr);
  EXPECT_NE(world.FindNamed("root of Mission1"), nullptr);
}

TEST_F(SceneFlowTest, ObjectsMarkedToSurviveAreKeptWithTheirChildren) {
  eng::SceneObject* music = world.CreateObject("SoundManager");
  world.CreateObject("Child", music);
  world.KeepAcrossLoads(music);
  world.SwitchScene(1);
  world.Frame(0.1f);
  EXPECT_EQ(world.activeSceneIndex(), 1);
  // Compares the pointer, not just the name: the very same object must survive, not a new one made
  // like it.
  EXPECT_EQ(world.FindNamed("SoundManager"), music);
  EXPECT_NE(world.FindByPath("SoundManager/Child"), nullptr);
  EXPECT_EQ(world.FindNamed("root of Splash"), nullptr);
}

TEST_F(SceneFlowTest, ABrokenSceneFileDuringPlayStopsTheRunAndKeepsTheSceneThatIsLoaded) {
  // The checker finds the fault before the loader is called. That is why `loads` still holds only
  // "Splash" at the end and the running scene has lost nothing.
  world.SetSceneFileChecker([](const eng::SceneEntry& s) {
    return s.name == "Menu" ? std::string("scenes/menu.json: object 'Panel': unknown component 'Nope'") : "";
  });
  world.SwitchScene("Menu");
  world.Frame(0.1f);
  EXPECT_EQ(world.fatalError(), "scenes/menu.json: object 'Panel': unknown component 'Nope'");
  EXPECT_EQ(world.activeSceneName(), "Splash");
  EXPECT_NE(world.FindNamed("root of Splash"), nullptr) << "nothing of the running scene is lost";
  EXPECT_EQ(loads, (std::vector<std::string>{"Splash"}));
}

TEST_F(SceneFlowTest, UnknownScenesAreLoggedAndIgnored) {
  world.SwitchScene("Nowhere");
  world.SwitchScene(9);
  world.Frame(0.1f);
  // Neither a wrong name nor a wrong index is fatal: the request is dropped with a log line and
  // the current scene carries on.
  EXPECT_EQ(world.activeSceneName(), "Splash");
  EXPECT_TRUE(world.log.Contains("SwitchScene: no scene is named 'Nowhere'"));
  EXPECT_TRUE(world.log.Contains("SwitchScene: no scene has build index 9"));
}

TEST_F(SceneFlowTest, BackgroundLoadHoldsAtNinetyPercentUntilItMayFinish) {
  auto op = world.PrepareScene(1);
  // Has to be cleared before the next frame runs, or the load would be free to activate the scene.
  op->mayFinish = false;
  EXPECT_FLOAT_EQ(op->progress, 0.0f);
  // More frames than the load needs, to show that progress stays at 0.9 and Splash stays active
  // for as long as permission is withheld.
  for (int i = 0; i < 5; ++i) world.Frame(0.1f);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->finished);
  EXPECT_EQ(world.activeSceneName(), "Splash");
  op->mayFinish = true;
  // One frame is enough once permission is given, since only the activation was still outstanding.
  world.Frame(0.1f);
  EXPECT_TRUE(op->finished);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(world.activeSceneName(), "Menu");
}

TEST_F(SceneFlowTest, ABrokenSceneInTheBackgroundIsReportedWhenReadNotWhenActivated) {
  world.SetSceneFileChecker([](const eng::SceneEntry& s) {
    return s.name == "Menu" ? std::string("scenes/menu.json:3:1: JSON syntax error") : "";
  });
  auto op = world.PrepareScene(1);
  op->mayFinish = false;
  world.Frame(0.1f);
  EXPECT_EQ(op->error, "scenes/menu.json:3:1: JSON syntax error");
  EXPECT_EQ(world.fatalError(), op->error);
  // A failed load counts as finished even though mayFinish is false, so code waiting on the
  // operation does not wait forever; it has to look at `error` to tell failure from success.
  EXPECT_TRUE(op->finished);
  // Giving permission after the failure must not bring the scene in.
  op->mayFinish = true;
  world.Frame(0.1f);
  EXPECT_EQ(world.activeSceneName(), "Splash") << "never activated";
}

TEST_F(SceneFlowTest, DuplicateBuildIndicesAreRejected) {
  // Indices and names must each be unique: the first list repeats index 0, the second repeats the
  // name 'A' under different indices.
  EXPECT_EQ(world.SetBuildList({{0, "A", ""}, {0, "B", ""}}), "scenes 'A' and 'B' share build index 0");
  EXPECT_EQ(world.SetBuildList({{0, "A", ""}, {1, "A", ""}}), "two scenes are named 'A'");
  EXPECT_EQ(world.buildList().size(), 3u) << "a rejected list leaves the old one";
}

TEST_F(SceneFlowTest, ACopyKeepsFieldsAndPointsInnerReferencesIntoTheCopy) {
  eng::SceneObject* rat = world.CreateObject("Rat");
  rat->tag = "Gray";
  eng::SceneObject* eye = world.CreateObject("Eye", rat);
  eng::SceneObject* outsider = world.CreateObject("Outsider");
  auto* c = rat->Attach<Counter>();
  c->value = 7;
  // Eye is a child of Rat and so part of what is copied, while Outsider, set as Eye's buddy below,
  // is not. The two references therefore take the two different paths through Copy.
  c->buddy = eye;
  auto* c2 = eye->Attach<Counter>();
  c2->buddy = outsider;

  eng::SceneObject* copy = world.Copy(rat, {1, 2, 3}, eng::Euler(0, 90, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "Rat");
  EXPECT_EQ(copy->tag, "Gray");
  EXPECT_EQ(copy->transform().position(), eng::Vec3(1, 2, 3));
  auto* cc = copy->Get<Counter>();
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->value, 7);
  EXPECT_EQ(cc->buddy.Get(), copy->FindChild("Eye")) << "a reference inside the copy points into the copy";
  EXPECT_EQ(copy->FindChild("Eye")->Get<Counter>()->buddy.Get(), outsider) << "a reference outside the copy is kept";
}

TEST_F(SceneFlowTest, ACopyKeepsEachComponentsOwnOnOffFlag) {
  eng::SceneObject* rat = world.CreateObject("Rat");
  // Two separate switches are tested: SetEnabled turns off one component, SetActiveOwn below turns
  // off a whole object. The copied Eye's component thus reports enabled() true but isLive() false,
  // because its object is inactive.
  rat->Attach<Counter>()->SetEnabled(false);
  eng::SceneObject* eye = world.CreateObject("Eye", rat);
  eye->Attach<Counter>();
  eye->SetActiveOwn(false);

  eng::SceneObject* copy = world.Copy(rat, {0, 0, 0}, eng::Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->Get<Counter>()->enabled()) << "switched off in the original, so off in the copy";
  eng::SceneObject* copied_eye = copy->FindChild("Eye");
  ASSERT_NE(copied_eye, nullptr);
  EXPECT_TRUE(copied_eye->Get<Counter>()->enabled());
  EXPECT_FALSE(copied_eye->activeOwn()) << "an inactive child stays inactive";
  EXPECT_FALSE(copied_eye->Get<Counter>()->isLive());
}

TEST_F(SceneFlowTest, TemplatesAreNeverFoundOrRunButCanBeCopied) {
  struct Spy : eng::Component {
    int updates = 0;
    void OnFrame() override { ++updates; }
  };
  eng::SceneObject* tmpl = world.CreateObject("Dog");
  // The template mark hides the object from FindNamed but is not passed on: the copy made below is
  // an ordinary object and is the one found under the name "Dog".
  eng::SceneObjectAccess::MarkTemplate(*tmpl);
  auto* counter = tmpl->Attach<Counter>();
  counter->value = 3;
  world.Frame(0.1f);
  EXPECT_EQ(world.FindNamed("Dog"), nullptr);
  eng::SceneObject* dog = world.Copy(tmpl, {0, 0, 0}, eng::Quat(1, 0, 0, 0));
  EXPECT_FALSE(dog->isTemplate());
  EXPECT_EQ(world.FindNamed("Dog"), dog);
  EXPECT_EQ(dog->Get<Counter>()->value, 3);
}

TEST_F(SceneFlowTest, ButtonBindingsCallOperationsByName) {
  eng::SceneObject* target = world.CreateObject("Target");
  auto* counter = target->Attach<Counter>();
  // Object, component and operation are resolved when Call runs, so changing only the operation
  // name afterwards is enough to make the same binding fail. A failed Call returns false and logs
  // the reason.
  eng::Binding b;
  b.object = target;
  b.component = "TestCounter";
  b.operation = "Add";
  EXPECT_TRUE(b.Call());
  EXPECT_EQ(counter->value, 1);
  b.operation = "Nope";
  EXPECT_FALSE(b.Call());
  EXPECT_TRUE(world.log.Contains("Binding: TestCounter has no operation Nope"));
}

}  // namespace
