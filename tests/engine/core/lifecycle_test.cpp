// The component lifecycle and the frame order that every game behaviour
// relies on.
#include <gtest/gtest.h>

#include "engine/reflect.h"
#include "engine/world.h"

namespace {

// Records every step it gets into a shared journal.
struct Recorder : eng::Component {
  // Stays null until Make sets it, and Note drops any step that arrives before then.
  std::vector<std::string>* journal = nullptr;
  std::string id;
  // Joins id and step with a dot, so id "a" and step "OnFrame" give "a.OnFrame". The expected
  // lists below are built from these strings.
  void Note(const std::string& step) {
    if (journal) journal->push_back(id + "." + step);
  }
  void OnCreate() override { Note("OnCreate"); }
  void OnSwitchOn() override { Note("OnSwitchOn"); }
  void OnFirstFrame() override { Note("OnFirstFrame"); }
  void OnFrame() override { Note("OnFrame"); }
  void OnLateFrame() override { Note("OnLateFrame"); }
  void OnGuiPass() override { Note("OnGuiPass"); }
  void OnSwitchOff() override { Note("OnSwitchOff"); }
  void OnRemove() override { Note("OnRemove"); }
};

struct LifecycleTest : ::testing::Test {
  std::vector<std::string> journal;  // outlives the world: OnRemove writes to it
  // Members are destroyed in reverse order of declaration, so this must stay below journal.
  eng::World world;

  // With no object given, it creates one named after id; otherwise it attaches to the given one.
  // That lets a test deactivate or parent an object before its Recorder arrives.
  Recorder* Make(const std::string& id, eng::SceneObject* on = nullptr) {
    eng::SceneObject* o = on ? on : world.CreateObject(id);
    // A batch lets the test wire the journal before OnCreate, as a scene file would.
    world.BeginBatch();
    auto* r = o->Attach<Recorder>();
    r->journal = &journal;
    r->id = id;
    // On an active object the held OnCreate and OnSwitchOn are delivered here, so both are in the
    // journal when Make returns. On an inactive object nothing is delivered yet.
    world.EndBatch();
    return r;
  }
  // Hands back the journal and leaves it empty, so each expectation sees only the steps since the
  // last call. A bare Take() throws away steps a test does not care about.
  std::vector<std::string> Take() { return std::exchange(journal, {}); }
};

TEST_F(LifecycleTest, StepsComeInFrameOrder) {
  Make("a");
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnCreate", "a.OnSwitchOn"}));
  world.Frame(1.0f / 60);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnFirstFrame", "a.OnFrame", "a.OnLateFrame", "a.OnGuiPass"}));
  // OnFirstFrame is missing from the second frame: it comes once, just before the component's
  // first OnFrame.
  world.Frame(1.0f / 60);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnFrame", "a.OnLateFrame", "a.OnGuiPass"}));
}

TEST_F(LifecycleTest, StartWaitsForTheFirstFrameInWhichTheComponentIsEnabledOnAnActiveObject) {
  Recorder* r = Make("a");
  // Make has already created and switched on the component. The Take() that follows drops those
  // steps, so the frame is judged by itself.
  r->SetEnabled(false);
  Take();
  world.Frame(0.1f);
  EXPECT_TRUE(Take().empty()) << "a disabled component neither starts nor updates";
  r->SetEnabled(true);
  // Enabling sends OnSwitchOn inside the call, while OnFirstFrame waits for the next Frame.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnSwitchOn"}));
  world.Frame(0.1f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnFirstFrame", "a.OnFrame", "a.OnLateFrame", "a.OnGuiPass"}));
}

TEST_F(LifecycleTest, AnInactiveObjectWakesWhenFirstActivated) {
  eng::SceneObject* o = world.CreateObject("panel");
  // Must come before Make, or EndBatch would find the object active and send OnCreate at once.
  o->SetActiveOwn(false);
  Make("p", o);
  EXPECT_TRUE(Take().empty()) << "no OnCreate while the object is inactive";
  world.Frame(0.1f);
  EXPECT_TRUE(Take().empty());
  o->SetActiveOwn(true);
  // Both steps come from the activation itself; no Frame runs in between.
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnCreate", "p.OnSwitchOn"}));
  o->SetActiveOwn(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnSwitchOff"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheChildren) {
  eng::SceneObject* parent = world.CreateObject("parent");
  eng::SceneObject* child = world.CreateObject("child", parent);
  Make("c", child);
  Take();
  parent->SetActiveOwn(false);
  // activeInTree takes the parents into account, while activeOwn is the object's own flag, which
  // the parent's change leaves alone.
  EXPECT_FALSE(child->activeInTree());
  EXPECT_TRUE(child->activeOwn());
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnSwitchOff"}));
  world.Frame(0.1f);
  EXPECT_TRUE(Take().empty());
  parent->SetActiveOwn(true);
  // The child was created once already, so coming back brings OnSwitchOn without a second
  // OnCreate.
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnSwitchOn"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  struct Killer : eng::Component {
    eng::SceneObject* victim = nullptr;
    bool victim_alive_after_call = false;
    void OnFrame() override {
      // Set to null after the first call, so the destroy is asked for only once.
      if (!victim) return;
      world().Destroy(victim);
      // Reading victim->name relies on the destroy being put off: the object must still exist
      // until the frame ends.
      victim_alive_after_call = world().FindNamed("victim") != nullptr || victim->name == "victim";
      victim = nullptr;
    }
  };
  Recorder* v = Make("victim");
  auto* killer = world.CreateObject("killer")->Attach<Killer>();
  killer->victim = v->sceneObject();
  // The test asks this reference after the frame, not v, because a raw pointer cannot tell that
  // its component is gone.
  eng::Ref<eng::SceneObject> ref = v->sceneObject();
  Take();
  world.Frame(0.1f);
  EXPECT_TRUE(killer->victim_alive_after_call);
  // The victim still ran its steps this frame; it is gone afterwards.
  EXPECT_EQ(Take(), (std::vector<std::string>{"victim.OnFirstFrame", "victim.OnFrame", "victim.OnLateFrame",
                                              "victim.OnGuiPass", "victim.OnSwitchOff", "victim.OnRemove"}));
  EXPECT_FALSE(ref) << "references resolve to null once the object is gone";
  EXPECT_EQ(world.FindNamed("victim"), nullptr);
}

TEST_F(LifecycleTest, DestroyAfterSecondsUsesScaledTime) {
  Recorder* r = Make("timed");
  eng::Ref<eng::SceneObject> ref = r->sceneObject();
  // Four frames of 0.1 bring scaled time to 0.4, short of 0.5. Ten frames at rate 0 add nothing,
  // and one more at rate 1 reaches 0.5.
  world.Destroy(r->sceneObject(), 0.5f);
  for (int i = 0; i < 4; ++i) world.Frame(0.1f);
  EXPECT_TRUE(ref);
  world.clock.rate = 0;
  for (int i = 0; i < 10; ++i) world.Frame(0.1f);
  EXPECT_TRUE(ref) << "a time scale of 0 holds a delayed destroy";
  world.clock.rate = 1;
  world.Frame(0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ComponentsCreatedInUpdateStartNextFrame) {
  struct Spawner : eng::Component {
    // A local struct has no access to the fixture's this, so the test hands it over before the
    // first frame.
    LifecycleTest* test = nullptr;
    bool done = false;
    void OnFrame() override {
      // Without this flag the second frame would spawn again and its steps would mix into the
      // journal.
      if (done) return;
      done = true;
      test->Make("spawned");
    }
  };
  world.CreateObject("spawner")->Attach<Spawner>()->test = this;
  world.Frame(0.1f);
  // Make runs inside the spawner's OnFrame, so creation happens in this frame. The newcomer gets
  // not even OnLateFrame or OnGuiPass until the next one.
  EXPECT_EQ(Take(), (std::vector<std::string>{"spawned.OnCreate", "spawned.OnSwitchOn"}));
  world.Frame(0.1f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"spawned.OnFirstFrame", "spawned.OnFrame", "spawned.OnLateFrame",
                                              "spawned.OnGuiPass"}));
}

TEST_F(LifecycleTest, InactiveObjectsAreNeverFound) {
  eng::SceneObject* cat = world.CreateObject("Cat");
  cat->tag = "Player";
  eng::SceneObject* hidden = world.CreateObject("Hidden");
  hidden->tag = "Player";
  hidden->SetActiveOwn(false);
  eng::SceneObject* child = world.CreateObject("Child", hidden);

  EXPECT_EQ(world.FindNamed("Cat"), cat);
  EXPECT_EQ(world.FindNamed("Hidden"), nullptr);
  EXPECT_EQ(world.FindNamed("Child"), nullptr) << "a child of an inactive object is inactive too";
  // Hidden has the same tag but is left out while inactive. Below, the two swap states and the
  // answer swaps with them.
  EXPECT_EQ(world.FindAllTagged("Player"), std::vector<eng::SceneObject*>{cat});
  cat->SetActiveOwn(false);
  EXPECT_EQ(world.FindTagged("Player"), nullptr);
  hidden->SetActiveOwn(true);
  EXPECT_EQ(world.FindTagged("Player"), hidden);
  EXPECT_EQ(world.FindByPath("Hidden/Child"), child);
}

TEST_F(LifecycleTest, ComponentLookUpsSearchChildrenRootFirstAndParents) {
  eng::SceneObject* root = world.CreateObject("root");
  eng::SceneObject* a = world.CreateObject("a", root);
  eng::SceneObject* b = world.CreateObject("b", a);
  // Made deepest first on purpose: the expected order {ra, rb} can then come only from the tree,
  // not from the order of creation.
  Recorder* rb = Make("rb", b);
  Recorder* ra = Make("ra", a);
  EXPECT_EQ(root->GetBelow<Recorder>(), ra) << "a nearer object comes first";
  // The search upwards starts at the object itself, so b's own component wins over the one on its
  // parent.
  EXPECT_EQ(b->GetAbove<Recorder>(), rb);
  EXPECT_EQ(root->GetAllBelow<Recorder>(), (std::vector<Recorder*>{ra, rb}));
  a->SetActiveOwn(false);
  EXPECT_EQ(root->GetBelow<Recorder>(), nullptr);
  // Passing true includes components on inactive objects.
  EXPECT_EQ(root->GetBelow<Recorder>(true), ra);
}

TEST_F(LifecycleTest, TransformKeepsWorldPoseWhenReparented) {
  eng::SceneObject* parent = world.CreateObject("parent");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetRotation(eng::Euler(0, 90, 0));
  eng::SceneObject* child = world.CreateObject("child");
  child->transform().SetPosition({10, 0, 5});
  child->SetParent(parent);
  // The child keeps its world place (10, 0, 5), which is (0, 0, 5) away from the parent. Measured
  // along the parent's right (0, 0, -1), that is a local x of -5.
  EXPECT_NEAR(child->transform().position().z, 5, 1e-4);
  EXPECT_NEAR(child->transform().localPosition.x, -5, 1e-4) << "local x is along the parent's right (0, 0, -1)";
  // Now the local position is what stays, so moving the parent from x = 10 to 0 carries the child
  // from (10, 0, 5) to (0, 0, 5).
  parent->transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(child->transform().position().x, 0, 1e-4);
  EXPECT_NEAR(child->transform().position().z, 5, 1e-4);
}

}  // namespace
