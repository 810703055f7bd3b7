// One whole frame with every kind of step in it, journalled in the order the
// steps happen. The game leans on this order everywhere (a zone notice seen
// before OnFrame, a camera in OnLateFrame seeing the animated pose, a destroy
// or a scene switch taking effect only once the frame is over), so the test
// fails if any two steps trade places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/gui.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace {

// The journal. Each note also checks whether the animated part moved since
// the last note: the animation step shows up as "animation" where it ran.
struct Journal {
  bool on = false;
  std::vector<std::string> steps;
  const eng::SceneObject* animated = nullptr;
  float seen_x = 0;

  void Note(const std::string& step) {
    if (!on) return;
    if (animated && animated->transform().localPosition.x != seen_x) {
      seen_x = animated->transform().localPosition.x;
      steps.push_back("animation");
    }
    // The GUI runs several passes a frame (layout, repaint): one entry.
    if (steps.empty() || steps.back() != step) steps.push_back(step);
  }
};

// One probe per role, so each step is noted once however many probes run.
struct FrameProbe : eng::Component {
  Journal* journal = nullptr;
  bool hooks = false;    // notes OnFrame, OnLateFrame and OnGuiPass
  bool starter = false;  // notes OnFirstFrame
  bool victim = false;   // notes its own removal
  void Note(const std::string& step) {
    if (journal) journal->Note(step);
  }
  void OnFirstFrame() override {
    if (starter) Note("first frame");
  }
  void OnFrame() override {
    if (hooks) Note("OnFrame");
  }
  void OnLateFrame() override {
    if (hooks) Note("OnLateFrame");
  }
  void OnGuiPass() override {
    if (hooks) Note("OnGuiPass");
  }
  void OnZoneEnter(eng::Shape&) override { Note("zone notice"); }
  void OnRemove() override {
    if (victim) Note("end-of-frame destroy");
  }
  void Scheduled() { Note("scheduled call"); }
};

const bool kFrameProbeRegistered =
    eng::RegisterComponent<FrameProbe>("TestFrameProbe", [](auto& c) { c.Op("Scheduled", &FrameProbe::Scheduled); });

// Waits (checked once per frame, in the routines' step) for the journalled frame.
eng::Routine NoteOnceJournalling(Journal* journal) {
  co_await eng::WaitFor{[journal] { return journal->on; }};
  journal->Note("routine");
}

struct FrameJournalTest : ::testing::Test {
  static constexpr float kDt = 0.05f;  // more than one physics step
  Journal journal;                     // outlives the world: OnRemove notes into it
  eng::World world;

  FrameJournalTest() { world.log.SetCapture(true); }

  FrameProbe* Probe(eng::SceneObject* on) {
    world.BeginBatch();
    auto* p = on->Attach<FrameProbe>();
    p->journal = &journal;
    world.EndBatch();
    return p;
  }
  eng::SceneObject* Root(const std::string& name) {
    eng::SceneObject* o = world.CreateObject(name);
    world.KeepAcrossLoads(o);  // the frame ends with a scene switch
    return o;
  }
};

TEST_F(FrameJournalTest, EveryStepOfAFrameComesInItsPlace) {
  ASSERT_TRUE(kFrameProbeRegistered);
  ASSERT_EQ(world.SetBuildList({{0, "Next", "next.json"}}), "");
  world.SetSceneFileLoader([this](eng::World&, const eng::SceneEntry&) {
    journal.Note("scene load");
    return std::string();
  });
  world.GetService<eng::GuiService>();

  // The hooks' probe.
  Probe(Root("watcher"))->hooks = true;

  // A falling crate; a zone far away, moved around it just before the frame.
  eng::SceneObject* crate = Root("crate");
  crate->Attach<eng::BoxShape>()->size = {1, 1, 1};
  crate->Attach<eng::Body>();
  eng::SceneObject* zone = Root("zone");
  zone->transform().localPosition = {0, 0, 100};
  auto* zone_shape = zone->Attach<eng::BoxShape>();
  zone_shape->size = {20, 20, 20};
  zone_shape->isZone = true;
  Probe(zone);

  // A part that a looping clip slides along x.
  eng::SceneObject* part = Root("part");
  auto* player = part->Attach<eng::ClipPlayer>();
  auto clip = std::make_shared<eng::Clip>();
  clip->wrapMode = eng::ClipWrap::Loop;
  clip->curves.push_back({"", {{0, {0, 0, 0}}, {10, {10, 0, 0}}}, {}, {}});
  clip->ComputeLength();
  player->AddClip(clip, "slide");
  ASSERT_TRUE(player->Play("slide"));
  journal.animated = part;

  FrameProbe* victim = Probe(Root("victim"));
  victim->victim = true;
  FrameProbe* caller = Probe(Root("caller"));
  caller->StartRoutine(NoteOnceJournalling(&journal));

  for (int i = 0; i < 3; ++i) world.Frame(kDt);
  journal.seen_x = part->transform().localPosition.x;

  // Between frames: everything that the next frame must do, each once.
  zone->transform().localPosition = crate->transform().localPosition;
  world.CallLater(caller, "Scheduled", 0);
  Probe(Root("newcomer"))->starter = true;
  world.Destroy(victim);
  world.SwitchScene("Next");

  journal.on = true;
  world.Frame(kDt);
  journal.on = false;

  EXPECT_EQ(journal.steps, (std::vector<std::string>{
                               "first frame",
                               "zone notice",
                               "scheduled call",
                               "OnFrame",
                               "routine",
                               "animation",
                               "OnLateFrame",
                               "OnGuiPass",
                               "end-of-frame destroy",
                               "scene load",
                           }));
  EXPECT_EQ(world.activeSceneName(), "Next");
}

}  // namespace
