// The component lifecycle and the frame order that every game behaviour
// relies on.
#include "engine/reflect.h"
#include "engine/world.h"

#include <gtest/gtest.h>

namespace {

// Records every step it gets into a shared journal.
struct Recorder : eng::Component {
  std::vector<std::string>* journal = nullptr;
  std::string id;
  void Note(const std::string& step) {
    if (journal) journal->push_back(id + "." + step);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnGUI() override { Note("OnGUI"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

struct LifecycleTest : ::testing::Test {
  std::vector<std::string> journal;  // outlives the world: OnDestroy writes to it
  eng::World world;

  Recorder* Make(const std::string& id, eng::GameObject* on = nullptr) {
    eng::GameObject* o = on ? on : world.CreateObject(id);
    // A batch lets the test wire the journal before Awake, as a scene file would.
    world.BeginBatch();
    auto* r = o->AddComponent<Recorder>();
    r->journal = &journal;
    r->id = id;
    world.EndBatch();
    return r;
  }
  std::vector<std::string> Take() { return std::exchange(journal, {}); }
};

TEST_F(LifecycleTest, StepsComeInFrameOrder) {
  Make("a");
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  world.Frame(1.0f / 60);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate", "a.OnGUI"}));
  world.Frame(1.0f / 60);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnGUI"}));
}

TEST_F(LifecycleTest, StartWaitsForTheFirstFrameInWhichTheComponentIsEnabledOnAnActiveObject) {
  Recorder* r = Make("a");
  r->SetEnabled(false);
  Take();
  world.Frame(0.1f);
  EXPECT_TRUE(Take().empty()) << "a disabled component neither starts nor updates";
  r->SetEnabled(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnEnable"}));
  world.Frame(0.1f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate", "a.OnGUI"}));
}

TEST_F(LifecycleTest, AnInactiveObjectWakesWhenFirstActivated) {
  eng::GameObject* o = world.CreateObject("panel");
  o->SetActive(false);
  Make("p", o);
  EXPECT_TRUE(Take().empty()) << "no Awake while the object is inactive";
  world.Frame(0.1f);
  EXPECT_TRUE(Take().empty());
  o->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  o->SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnDisable"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheChildren) {
  eng::GameObject* parent = world.CreateObject("parent");
  eng::GameObject* child = world.CreateObject("child", parent);
  Make("c", child);
  Take();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnDisable"}));
  world.Frame(0.1f);
  EXPECT_TRUE(Take().empty());
  parent->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  struct Killer : eng::Component {
    eng::GameObject* victim = nullptr;
    bool victim_alive_after_call = false;
    void Update() override {
      if (!victim) return;
      world().Destroy(victim);
      victim_alive_after_call = world().Find("victim") != nullptr || victim->name == "victim";
      victim = nullptr;
    }
  };
  Recorder* v = Make("victim");
  auto* killer = world.CreateObject("killer")->AddComponent<Killer>();
  killer->victim = v->gameObject();
  eng::Ref<eng::GameObject> ref = v->gameObject();
  Take();
  world.Frame(0.1f);
  EXPECT_TRUE(killer->victim_alive_after_call);
  // The victim still ran its steps this frame; it is gone afterwards.
  EXPECT_EQ(Take(), (std::vector<std::string>{"victim.Start", "victim.Update", "victim.LateUpdate", "victim.OnGUI",
                                              "victim.OnDisable", "victim.OnDestroy"}));
  EXPECT_FALSE(ref) << "references resolve to null once the object is gone";
  EXPECT_EQ(world.Find("victim"), nullptr);
}

TEST_F(LifecycleTest, DestroyAfterSecondsUsesScaledTime) {
  Recorder* r = Make("timed");
  eng::Ref<eng::GameObject> ref = r->gameObject();
  world.Destroy(r->gameObject(), 0.5f);
  for (int i = 0; i < 4; ++i) world.Frame(0.1f);
  EXPECT_TRUE(ref);
  world.time.timeScale = 0;
  for (int i = 0; i < 10; ++i) world.Frame(0.1f);
  EXPECT_TRUE(ref) << "a time scale of 0 holds a delayed destroy";
  world.time.timeScale = 1;
  world.Frame(0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ComponentsCreatedInUpdateStartNextFrame) {
  struct Spawner : eng::Component {
    LifecycleTest* test = nullptr;
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      test->Make("spawned");
    }
  };
  world.CreateObject("spawner")->AddComponent<Spawner>()->test = this;
  world.Frame(0.1f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"spawned.Awake", "spawned.OnEnable"}));
  world.Frame(0.1f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"spawned.Start", "spawned.Update", "spawned.LateUpdate", "spawned.OnGUI"}));
}

TEST_F(LifecycleTest, InactiveObjectsAreNeverFound) {
  eng::GameObject* cat = world.CreateObject("Cat");
  cat->tag = "Player";
  eng::GameObject* hidden = world.CreateObject("Hidden");
  hidden->tag = "Player";
  hidden->SetActive(false);
  eng::GameObject* child = world.CreateObject("Child", hidden);

  EXPECT_EQ(world.Find("Cat"), cat);
  EXPECT_EQ(world.Find("Hidden"), nullptr);
  EXPECT_EQ(world.Find("Child"), nullptr) << "a child of an inactive object is inactive too";
  EXPECT_EQ(world.FindGameObjectsWithTag("Player"), std::vector<eng::GameObject*>{cat});
  cat->SetActive(false);
  EXPECT_EQ(world.FindWithTag("Player"), nullptr);
  hidden->SetActive(true);
  EXPECT_EQ(world.FindWithTag("Player"), hidden);
  EXPECT_EQ(world.FindByPath("Hidden/Child"), child);
}

TEST_F(LifecycleTest, ComponentLookUpsSearchChildrenRootFirstAndParents) {
  eng::GameObject* root = world.CreateObject("root");
  eng::GameObject* a = world.CreateObject("a", root);
  eng::GameObject* b = world.CreateObject("b", a);
  Recorder* rb = Make("rb", b);
  Recorder* ra = Make("ra", a);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), ra) << "a nearer object comes first";
  EXPECT_EQ(b->GetComponentInParent<Recorder>(), rb);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{ra, rb}));
  a->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), ra);
}

TEST_F(LifecycleTest, TransformKeepsWorldPoseWhenReparented) {
  eng::GameObject* parent = world.CreateObject("parent");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetRotation(eng::Euler(0, 90, 0));
  eng::GameObject* child = world.CreateObject("child");
  child->transform().SetPosition({10, 0, 5});
  child->SetParent(parent);
  EXPECT_NEAR(child->transform().position().z, 5, 1e-4);
  EXPECT_NEAR(child->transform().localPosition.x, -5, 1e-4) << "local x is along the parent's right (0, 0, -1)";
  parent->transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(child->transform().position().x, 0, 1e-4);
  EXPECT_NEAR(child->transform().position().z, 5, 1e-4);
}

}  // namespace
