// Zone notices: once on entering, once on leaving, however the visitor
// gets in and however the pair ends.

#include "physics_fixture.h"

namespace {

using eng::Vec3;
using physics_test::PhysicsFixture;
using physics_test::Recorder;

// CaseName uses the values of both enums as array indexes, so a new or moved entry has to be
// matched in its arrays, or cases run under the wrong name.
enum class Visitor { Kinematic, Walker, Dynamic };
enum class Leave { WalkOut, DisableShape, DeactivateObject, DestroyObject, DisableZone };

using ZoneCase = std::tuple<Visitor, Leave>;

std::string CaseName(const ::testing::TestParamInfo<ZoneCase>& info) {
  const char* v[] = {"Kinematic", "Walker", "Dynamic"};
  const char* l[] = {"WalkOut", "DisableShape", "DeactivateObject", "DestroyObject", "DisableZone"};
  return std::string(v[static_cast<int>(std::get<0>(info.param))]) + l[static_cast<int>(std::get<1>(info.param))];
}

// Builds one zone and one visitor of the kind the case asks for, starting outside. Walk hides how
// each kind is moved, so the tests read the same for all three. Events are recorded on both sides,
// because each must hear about the pair.
class ZonePairs : public PhysicsFixture, public ::testing::WithParamInterface<ZoneCase> {
 protected:
  Visitor visitor() const { return std::get<0>(GetParam()); }
  Leave leave() const { return std::get<1>(GetParam()); }

  void SetUp() override {
    // Centred on z = 5 with a depth of 3, so it reaches from 3.5 to 6.5, while the visitor starts
    // at z = 0.
    zone_ = Box("Zone", {0, 1, 5}, {3, 2, 3});
    zone_->Get<eng::BoxShape>()->isZone = true;
    zone_rec_ = zone_->Attach<Recorder>();

    visitor_ = world.CreateObject("Visitor");
    visitor_->transform().localPosition = {0, 1, 0};
    switch (visitor()) {
      case Visitor::Kinematic:
        shape_ = visitor_->Attach<eng::BoxShape>();
        visitor_->Attach<eng::Body>()->kinematic = true;
        break;
      case Visitor::Walker: {
        auto* cc = visitor_->Attach<eng::Walker>();
        cc->height = 1;
        cc->radius = 0.3f;
        // The walker is itself a Shape, so switching off shape_ in this case switches off the
        // walker.
        shape_ = cc;
        break;
      }
      case Visitor::Dynamic:
        shape_ = visitor_->Attach<eng::BallShape>();
        // There is no floor in these tests. Without this the body would drop out of the zone's
        // height before it arrived.
        visitor_->Attach<eng::Body>()->falls = false;
        break;
    }
    visitor_rec_ = visitor_->Attach<Recorder>();
    // Events also go to a list owned by the fixture, because in the DestroyObject case the
    // recorder is gone before the test reads them.
    visitor_rec_->sink = &visitor_events_;
  }
  // The world (and its last notices) outlives this fixture's members.
  void TearDown() override {
    // The reference is empty once the visitor has been destroyed. Otherwise the recorder would go
    // on writing into a list that no longer exists.
    if (visitor_rec_) visitor_rec_->sink = nullptr;
  }

  // Moves the visitor 0.1 along z each frame, `frames` times (or until z reaches `stop_at`).
  void Walk(int frames, float stop_at = 1e9f) {
    for (int i = 0; i < frames; ++i) {
      float z = visitor_->transform().position().z;
      // The small margin absorbs rounding: fifty additions of 0.1 may end just short of 5, and
      // without it the visitor would take one step too many.
      bool go = z < stop_at - 1e-4f;
      switch (visitor()) {
        case Visitor::Kinematic:
          if (go) visitor_->transform().localPosition.z += 0.1f;
          break;
        case Visitor::Walker:
          if (go) static_cast<eng::Walker*>(shape_)->Move({0, 0, 0.1f});
          break;
        case Visitor::Dynamic:
          // 5 units per second over a frame of 0.02 s gives the same 0.1 as the other kinds. A
          // body keeps its velocity, so standing still needs an explicit zero.
          visitor_->Get<eng::Body>()->SetVelocity({0, 0, go ? 5.0f : 0.0f});
          break;
      }
      // Runs also when the visitor has arrived, so waiting inside the zone is simulated and a
      // repeated notice would be recorded.
      world.Frame(0.02f);
    }
  }

  // Writes the list in the same form as the recorder's All(), so both sides can be compared with
  // strings of one kind.
  std::string VisitorEvents() const {
    std::string s;
    for (auto& e : visitor_events_) s += (s.empty() ? "" : ", ") + e;
    return "[" + s + "]";
  }

  eng::SceneObject* zone_ = nullptr;
  Recorder* zone_rec_ = nullptr;
  eng::SceneObject* visitor_ = nullptr;
  eng::Shape* shape_ = nullptr;
  eng::Ref<Recorder> visitor_rec_;
  std::vector<std::string> visitor_events_;
};

TEST_P(ZonePairs, EnterOnceAndExitOnce) {
  // About 50 frames reach z = 5, and the other 20 are spent standing inside, where no second enter
  // may come.
  Walk(70, 5);
  ASSERT_NEAR(visitor_->transform().position().z, 5, 0.11f);
  EXPECT_EQ(zone_rec_->All(), "[ZoneEnter Visitor]");
  EXPECT_EQ(VisitorEvents(), "[ZoneEnter Zone]");

  bool visitor_hears_exit = true;
  switch (leave()) {
    case Leave::WalkOut:
      // Another 4 units, to about z = 9, which is 2.5 beyond the zone's far face.
      Walk(40);
      break;
    case Leave::DisableShape:
      shape_->SetEnabled(false);
      break;
    case Leave::DeactivateObject:
      visitor_->SetActiveOwn(false);
      visitor_hears_exit = false;  // an inactive object hears nothing
      break;
    case Leave::DestroyObject:
      world.Destroy(visitor_);  // at the end of this frame; the exit comes before it goes
      visitor_ = nullptr;
      break;
    case Leave::DisableZone:
      zone_->Get<eng::BoxShape>()->SetEnabled(false);
      break;
  }
  // The visitor is already at or past 5, so Walk keeps it still: a walker that was switched off
  // gets no Move call, and a dynamic body has its velocity set to zero. A destroyed visitor cannot
  // be touched at all, so there just the frames run.
  if (visitor_)
    Walk(5, 5);
  else
    Frames(5);
  EXPECT_EQ(zone_rec_->All(), "[ZoneEnter Visitor, ZoneExit Visitor]");
  EXPECT_EQ(VisitorEvents(), visitor_hears_exit ? "[ZoneEnter Zone, ZoneExit Zone]" : "[ZoneEnter Zone]");
  // Looks behind the notices: a pair left in the bookkeeping would show here even when the right
  // events went out.
  EXPECT_EQ(physics().zonePairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZonePairs,
                         ::testing::Combine(::testing::Values(Visitor::Kinematic, Visitor::Walker, Visitor::Dynamic),
                                            ::testing::Values(Leave::WalkOut, Leave::DisableShape,
                                                              Leave::DeactivateObject, Leave::DestroyObject,
                                                              Leave::DisableZone)),
                         CaseName);

// Each visitor, switched off and on again inside the zone.
class ZoneReentry : public ZonePairs {};

// The visitor does not move after arriving, so the second enter can come from nothing but the
// shape being switched on again. The frames in between let the exit go out first.
TEST_P(ZoneReentry, ReenablingInsideEntersAgain) {
  Walk(70, 5);
  shape_->SetEnabled(false);
  Frames(3);
  shape_->SetEnabled(true);
  Frames(3);
  EXPECT_EQ(zone_rec_->All(), "[ZoneEnter Visitor, ZoneExit Visitor, ZoneEnter Visitor]");
}

// The test does not look at the way of leaving. One value is given because the parameter is a pair
// and CaseName reads both halves, which makes three cases.
INSTANTIATE_TEST_SUITE_P(Cases, ZoneReentry,
                         ::testing::Combine(::testing::Values(Visitor::Kinematic, Visitor::Walker, Visitor::Dynamic),
                                            ::testing::Values(Leave::DisableShape)),
                         CaseName);

TEST_F(PhysicsFixture, ABodyAtRestIsSeenByAZoneSwitchedOnAroundItAndMovedAway) {
  Ground();
  eng::SceneObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
  auto* body = crate->Attach<eng::Body>();
  Frames(250);  // 5 s: long enough for the crate to fall asleep
  // Without this check the test could pass with a body that is still awake, which is not the case
  // it is meant to cover.
  ASSERT_TRUE(body->IsResting());
  eng::SceneObject* zone = Box("Zone", {0, 1, 0}, {3, 2, 3});
  zone->Get<eng::BoxShape>()->isZone = true;
  auto* rec = zone->Attach<Recorder>();
  Frames(5);
  EXPECT_EQ(rec->Count("ZoneEnter Crate"), 1) << rec->All();
  // The zone moves and the crate stays where it is, so the exit has to come from the zone's own
  // movement. At z = 20 it begins at 18.5, far from the crate.
  zone->transform().localPosition.z = 20;
  Frames(5);
  EXPECT_EQ(rec->Count("ZoneExit Crate"), 1) << rec->All();
}

// Physics notices reach a component whose own flag is off (component.h).
TEST_F(PhysicsFixture, ASwitchedOffComponentStillHearsItsObjectsZone) {
  Ground();
  eng::SceneObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
  crate->Attach<eng::Body>();
  eng::SceneObject* zone = Box("Zone", {0, 1, 0}, {3, 2, 3});
  zone->Get<eng::BoxShape>()->isZone = true;
  auto* rec = zone->Attach<Recorder>();
  // Switched off before the first frame, so the enter cannot have arrived while the component was
  // still on.
  rec->SetEnabled(false);
  Frames(5);
  EXPECT_EQ(rec->Count("ZoneEnter Crate"), 1) << rec->All();
}

// The crate travels from z = 0 to 5, right to the zone's centre, so the shapes do overlap. Neither
// has a Body, and such a pair gives no notice.
TEST_F(PhysicsFixture, TwoStaticShapesNeverMeet) {
  eng::SceneObject* zone = Box("Zone", {0, 1, 5}, {3, 2, 3});
  zone->Get<eng::BoxShape>()->isZone = true;
  auto* rec = zone->Attach<Recorder>();
  eng::SceneObject* crate = Box("Crate", {0, 1, 0}, {1, 1, 1});  // no Body: static, moved by its transform
  for (int i = 0; i < 50; ++i) {
    crate->transform().localPosition.z += 0.1f;
    world.Frame(0.02f);
  }
  EXPECT_EQ(rec->All(), "[]");
}

// The nose has no Body of its own and belongs to the dog's. Its notice therefore goes to both the
// nose and the dog, while the bowl is told the name of the object that holds the zone shape, Nose
// and not Dog.
TEST_F(PhysicsFixture, AZoneCarriedByABodyReportsToTheBodysObjectToo) {
  eng::SceneObject* bowl = Box("Bowl", {0, 0.5f, 3}, {1, 1, 1});
  auto* bowl_rec = bowl->Attach<Recorder>();
  eng::SceneObject* dog = world.CreateObject("Dog");
  dog->transform().localPosition = {0, 0.5f, 0};
  dog->Attach<eng::Body>()->kinematic = true;
  dog->Attach<eng::BoxShape>();
  auto* dog_rec = dog->Attach<Recorder>();
  eng::SceneObject* nose = world.CreateObject("Nose", dog);
  nose->transform().localPosition = {0, 0, 1};
  auto* sniff = nose->Attach<eng::BallShape>();
  sniff->isZone = true;
  sniff->radius = 0.6f;
  auto* nose_rec = nose->Attach<Recorder>();
  // The sphere's front is 1 + 0.6 ahead of the dog and the bowl's near face is at 2.5. Ten steps
  // bring the dog to z = 1.0, so they overlap by 0.1 at the end.
  for (int i = 0; i < 10; ++i) {  // the nose reaches the bowl at about z = 0.9
    dog->transform().localPosition.z += 0.1f;
    world.Frame(0.02f);
  }
  EXPECT_EQ(nose_rec->All(), "[ZoneEnter Bowl]");
  EXPECT_EQ(dog_rec->All(), "[ZoneEnter Bowl]");
  EXPECT_EQ(bowl_rec->All(), "[ZoneEnter Nose]");
  EXPECT_EQ(sniff->body(), dog->Get<eng::Body>());
}

// The cat catches a rat: the rat is switched off from inside the notice.
TEST_F(PhysicsFixture, AHandlerMayDeactivateWhatItCaught) {
  struct Catcher : eng::Component {
    int caught = 0;
    void OnZoneEnter(eng::Shape& other) override {
      ++caught;
      // This changes the world while notices are still going out. The other rats must get their
      // enters all the same, and each exit must still reach the mouth.
      other.sceneObject()->SetActiveOwn(false);
    }
  };
  eng::SceneObject* mouth = Box("Mouth", {0, 1, 0}, {2, 2, 2});
  mouth->Get<eng::BoxShape>()->isZone = true;
  auto* catcher = mouth->Attach<Catcher>();
  auto* rec = mouth->Attach<Recorder>();
  std::vector<eng::SceneObject*> rats;
  for (int i = 0; i < 3; ++i) {
    eng::SceneObject* rat = world.CreateObject("Rat");
    // At x = 0, 0.2 and 0.4 with radius 0.2, all three lie inside the mouth, which reaches to x =
    // 1, before the first step runs.
    rat->transform().localPosition = {0.2f * i, 1, 0};
    rat->Attach<eng::BallShape>()->radius = 0.2f;
    rat->Attach<eng::Body>()->falls = false;
    rats.push_back(rat);
  }
  Frames(3);
  EXPECT_EQ(catcher->caught, 3);
  EXPECT_EQ(rec->Count("ZoneEnter Rat"), 3);
  EXPECT_EQ(rec->Count("ZoneExit Rat"), 3);
  for (auto* r : rats) EXPECT_FALSE(r->activeInTree());
  EXPECT_EQ(physics().zonePairCount(), 0u);
}

TEST_F(PhysicsFixture, IgnoredLayerPairsNeitherTouchNorMeetInZones) {
  eng::SceneObject* ground = Ground();
  ground->layer = 9;
  eng::SceneObject* zone = Box("Zone", {0, 3, 0}, {4, 1, 4});
  zone->layer = 9;
  zone->Get<eng::BoxShape>()->isZone = true;
  auto* rec = zone->Attach<Recorder>();
  eng::SceneObject* ghost = Box("Ghost", {0, 5, 0}, {1, 1, 1});
  ghost->layer = 8;
  ghost->Attach<eng::Body>();
  physics().SeparateLayers(8, 9);
  // Asked with the layers swapped, since the setting belongs to the pair and not to an order.
  EXPECT_TRUE(physics().LayersSeparated(9, 8));
  Frames(60);
  // In 60 frames, 1.2 s, free fall covers about 7 units, from 5 to roughly -2. A box stopped by
  // the floor would be at 0.5.
  EXPECT_LT(ghost->transform().position().y, -1.0f);  // fell through the floor
  EXPECT_EQ(rec->All(), "[]");

  physics().SeparateLayers(8, 9, false);
  ghost->transform().localPosition = {0, 5, 0};
  // Clears the speed gathered in the first fall, almost 12 units per second, so that the second
  // one starts from rest.
  ghost->Get<eng::Body>()->SetVelocity({0, 0, 0});
  Frames(80);
  EXPECT_NEAR(ghost->transform().position().y, 0.5f, 0.02f);
  // The list was still empty, so both events belong to the second fall, in which the box passes
  // through the zone at 2.5 to 3.5 and lands beneath it.
  EXPECT_EQ(rec->All(), "[ZoneEnter Ghost, ZoneExit Ghost]");

  physics().SeparateLayers(40, 1);
  EXPECT_TRUE(Logged("SeparateLayers: layers must be 0..31 (got 40 and 1)")) << LogText();
}

// One step in which a body leaves two zones and two solids and reaches two
// others of each: the exits go out first (zones, then contacts), then the
// enters (zones, then contacts), each group in the order the shapes joined
// the world, whatever order the step found them in.
TEST_F(PhysicsFixture, TheNoticesOfAStepGoOutExitsFirstZonesFirstInJoiningOrder) {
  eng::SceneObject* probe = world.CreateObject("Probe");
  probe->transform().localPosition = {0, 5, 0};
  probe->Attach<eng::BoxShape>()->size = {1, 1, 1};
  auto* rb = probe->Attach<eng::Body>();
  rb->falls = false;
  rb->locks = eng::BodyLocks::LockAll;  // the solids must not push it out
  auto* rec = probe->Attach<Recorder>();
  // Around x = 0 (where it starts) and x = 20 (where it is carried), joined
  // in a mixed order; the solids overlap its sides a little.
  auto zone = [&](const std::string& name, float x) {
    Box(name, {x, 5, 0}, {2, 2, 2})->Get<eng::BoxShape>()->isZone = true;
  };
  // side is +1 or -1 and picks the side of the probe. The solid's near face lies 0.95 - 0.5 = 0.45
  // from x, and the probe reaches 0.5, so they overlap by 0.05.
  auto solid = [&](const std::string& name, float x, float side) { Box(name, {x + side * 0.95f, 5, 0}, {1, 1, 1}); };
  zone("ZoneFar2", 20);
  solid("WallNear2", 0, 1);
  zone("ZoneNear2", 0);
  solid("WallFar1", 20, -1);
  zone("ZoneNear1", 0);
  solid("WallFar2", 20, 1);
  solid("WallNear1", 0, -1);
  zone("ZoneFar1", 20);
  Frames(3);
  // ZoneNear2 comes before ZoneNear1 because it was created first. The numbers in the names run
  // against the joining order here, so sorting by name would fail.
  ASSERT_EQ(rec->All(),
            "[ZoneEnter ZoneNear2, ZoneEnter ZoneNear1, ContactStart WallNear2, "
            "ContactStart WallNear1]");
  rec->events.clear();
  probe->transform().localPosition = {20, 5, 0};
  // A single frame, so that leaving x = 0 and arriving at x = 20 fall together and the order among
  // all eight notices can be seen.
  Frames(1);
  EXPECT_EQ(rec->All(),
            "[ZoneExit ZoneNear2, ZoneExit ZoneNear1, ContactEnd WallNear2, ContactEnd WallNear1, "
            "ZoneEnter ZoneFar2, ZoneEnter ZoneFar1, ContactStart WallFar1, ContactStart WallFar2]");
  Frames(3);
  EXPECT_EQ(rec->events.size(), 8u) << "nothing more while it stays: " << rec->All();
}

}  // namespace
