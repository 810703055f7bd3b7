// The cat's contacts on real physics: which props are pushed and how, coins
// for every entry into a prop's zone, the car that leaves copies, and the
// cube that turns to the camera.
#include <algorithm>
#include <cmath>

#include "cat_world.h"
#include "game/player/cube_check.h"
#include "game/player/hit_car.h"

namespace {

using namespace player_test;
using eng::Vec3;

// Drives the game's contact handlers in two ways. The pushing tests mostly build a hit by hand and
// pass it straight to the pusher, so the result depends on that hit alone. The coin, car and cube
// tests place objects near each other and run frames, so the physics itself has to report the
// contact. Props start kinematic, which makes a cleared flag the sign that the pusher has freed
// one. Coins are read back through the preference store that the fixture shares with the game
// code.
class ContactsTest : public CatWorld {
 protected:
  // A prop: a solid box with a kinematic body and, around it, a zone.
  eng::SceneObject* Prop(const std::string& name, Vec3 at, bool with_body = true) {
    eng::SceneObject* p = world.CreateObject(name);
    p->transform().SetPosition(at);
    world.BeginBatch();
    p->Attach<eng::BoxShape>()->size = {0.6f, 0.6f, 0.6f};
    // The zone reaches 0.8 from the centre and the solid box 0.3, so a cat walking in enters the
    // zone half a unit before it can touch the prop.
    auto* zone = p->Attach<eng::BoxShape>();
    zone->isZone = true;
    zone->size = {1.6f, 1.6f, 1.6f};
    if (with_body) p->Attach<eng::Body>()->kinematic = true;
    world.EndBatch();
    return p;
  }
  // What the cat's move reports when it touches `prop`.
  eng::WalkerHit HitOn(eng::SceneObject* prop, Vec3 move_direction) {
    eng::WalkerHit hit;
    hit.walker = controller_cc;
    hit.shape = prop->Get<eng::BoxShape>();
    hit.sceneObject = prop;
    // Null for a prop made with `with_body` false; the pusher has to accept such a hit.
    hit.body = prop->Get<eng::Body>();
    hit.point = prop->transform().position();  // at the centre: no spin
    hit.moveDirection = move_direction;
    hit.moveLength = 0.1f;
    return hit;
  }
  int Coins() const { return prefs->GetInt("Coins"); }
  // Matches the exact name, so a copy is counted only if it carries the same name as its original.
  // Objects already marked destroyed are left out even if the world still lists them.
  size_t CountNamed(const std::string& name) const {
    std::vector<eng::SceneObject*> all = world.AllObjects();
    return std::count_if(all.begin(), all.end(),
                         [&](eng::SceneObject* o) { return o->name == name && !o->IsDestroyed(); });
  }
  // A dynamic ball dropped from `at`.
  eng::SceneObject* DropBall(Vec3 at) {
    eng::SceneObject* b = world.CreateObject("Ball");
    b->transform().SetPosition(at);
    world.BeginBatch();
    b->Attach<eng::BallShape>()->radius = 0.25f;
    // Left at its defaults, not kinematic like a prop's body, so the ball falls by itself.
    b->Attach<eng::Body>();
    world.EndBatch();
    return b;
  }
};

// ---------------------------------------------------------------------------
// Pushing

struct NameCase {
  std::string name;
  // Expected outcome for the name: the pushing tests read it as "is freed and pushed", the coin
  // tests as "pays a coin".
  bool is_prop;
};
class PropNameTest : public ContactsTest, public testing::WithParamInterface<NameCase> {};

TEST_P(PropNameTest, OnlyExactPropNamesArePushed) {
  const NameCase& c = GetParam();
  MakeCat();
  // Five units up and out of the cat's reach, so the handmade hit is the one contact that can move
  // it.
  eng::SceneObject* prop = Prop(c.name, {0, 5, 2});
  auto* body = prop->Get<eng::Body>();
  pusher->OnWalkerHit(HitOn(prop, {0, 0, 1}));
  EXPECT_EQ(body->kinematic, !c.is_prop);
  // The default push: a velocity change of pushPower along the move, ignoring mass.
  EXPECT_TRUE(Near(body->velocity(), c.is_prop ? Vec3(0, 0, 2) : Vec3(0, 0, 0), 1e-3f));
}

INSTANTIATE_TEST_SUITE_P(Names, PropNameTest,
                         testing::Values(NameCase{"ContainerLaundry", true}, NameCase{"Laundry_detergent", true},
                                         NameCase{"Props", true}, NameCase{"Iron_LOD_0", true},
                                         NameCase{"Plant_1_LOD_0", true}, NameCase{"Plant_1", true},
                                         // copies the editor numbered, other spellings
                                         NameCase{"Plant_1 (1)", false}, NameCase{"Plant_1(Clone)", false},
                                         NameCase{"props", false}, NameCase{"Prop", false},
                                         NameCase{"Iron_LOD_", false}, NameCase{"", false}));

struct DirectionCase {
  const char* name;
  Vec3 move_direction;
  Vec3 velocity;  // of the prop after the hit
};
class PushDirectionTest : public ContactsTest, public testing::WithParamInterface<DirectionCase> {};

// The push is the move's x and z times a power of 2, without normalizing again: "Rising" turns
// (0.6, 0.5, 0.3) into (1.2, 0, 0.6), slower than a level move. Freeing the body does not depend
// on the steepness check, so even a landing cat clears the kinematic flag.
TEST_P(PushDirectionTest, FromAboveThePropIsFreedButNotPushed) {
  const DirectionCase& c = GetParam();
  MakeCat();
  eng::SceneObject* prop = Prop("Iron_LOD_0", {0, 5, 2});
  auto* body = prop->Get<eng::Body>();
  pusher->OnWalkerHit(HitOn(prop, c.move_direction));
  EXPECT_FALSE(body->kinematic) << "touched once, physical from now on";
  EXPECT_TRUE(Near(body->velocity(), c.velocity, 1e-3f));
}

INSTANTIATE_TEST_SUITE_P(Directions, PushDirectionTest,
                         testing::Values(DirectionCase{"Level", {0.6f, 0, 0.8f}, {1.2f, 0, 1.6f}},
                                         // only the horizontal part of the move pushes
                                         DirectionCase{"Rising", {0.6f, 0.5f, 0.3f}, {1.2f, 0, 0.6f}},
                                         // a move y of exactly -0.3 still pushes (the test is strictly less)
                                         DirectionCase{"ExactlyMinusPointThree", {0.8f, -0.3f, 0.5f}, {1.6f, 0, 1.0f}},
                                         DirectionCase{"JustBelow", {0.8f, -0.31f, 0.5f}, {0, 0, 0}},
                                         DirectionCase{"LandingOnIt", {0, -1, 0}, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactsTest, PushPowerAndForceModeComeFromTheDesigner) {
  MakeCat();
  eng::SceneObject* prop = Prop("Props", {0, 5, 2});
  auto* body = prop->Get<eng::Body>();
  // A mass other than 1 tells the modes apart: a velocity change of 3 would give 3, the impulse
  // gives 3 / 4 = 0.75.
  body->mass = 4;
  pusher->pushPower = 3;
  pusher->forceMode = eng::PushKind::Impulse;
  pusher->OnWalkerHit(HitOn(prop, {1, 0, 0}));
  EXPECT_TRUE(Near(body->velocity(), Vec3(0.75f, 0, 0), 1e-3f)) << "an impulse of 3 on a mass of 4";
}

TEST_F(ContactsTest, APropWithoutABodyOnlyBlocksTheCat) {
  MakeCat();
  eng::SceneObject* prop = Prop("Props", {0, 5, 2}, false);
  pusher->OnWalkerHit(HitOn(prop, {0, 0, 1}));
  EXPECT_EQ(prop->Get<eng::Body>(), nullptr);
  EXPECT_TRUE(Near(prop->transform().position(), Vec3(0, 5, 2)));
}

TEST_F(ContactsTest, TheWalkingCatShovesAProp) {
  MakeCatOnFloor();
  // Fast enough that the move, which presses down at 1 unit per second,
  // points down less steeply than -0.3.
  motor->speed = 3;
  eng::SceneObject* prop = Prop("ContainerLaundry", {0, 0.3f, 1.5f});
  auto* body = prop->Get<eng::Body>();
  // Below height one the motor moves at 1.5 times its speed, here 4.5 forward against 1 down, a
  // direction with y of about -0.22. At speed 2 it would be 3 against 1, about -0.32, and the prop
  // would be freed but not shoved.
  world.input.SetAxis("Vertical", 1);
  Frames(60);
  EXPECT_FALSE(body->kinematic);
  EXPECT_GT(prop->transform().position().z, 1.6f) << "pushed ahead of the cat";
}

// ---------------------------------------------------------------------------
// Coins

class CoinTest : public ContactsTest, public testing::WithParamInterface<NameCase> {};

TEST_P(CoinTest, EachEntryIntoAPropsZonePaysOneCoin) {
  const NameCase& c = GetParam();
  AddGround();
  MakeCat({0, 0.1f, -5});
  controller->SetEnabled(false);  // moved by hand
  prefs->SetInt("Coins", 10);
  // Saving clears the dirty flag, so the check at the end sees only what the coins wrote.
  ASSERT_TRUE(prefs->Save());
  Prop(c.name, {0, 0.3f, 0}, false);
  // Lets the physics see the cat outside the zone before the first entry.
  Frames(3);
  const int paid_per_entry = c.is_prop ? 1 : 0;
  // For a prop the total goes 10, 11, 12; for another name it stays at 10. The second round shows
  // that leaving the zone makes the next entry count again.
  for (int entry = 1; entry <= 2; ++entry) {
    cat->transform().SetPosition({0, 0.1f, 0});
    Frames(3);
    EXPECT_EQ(Coins(), 10 + entry * paid_per_entry) << "entry " << entry;
    Frames(3);  // staying inside pays nothing more
    EXPECT_EQ(Coins(), 10 + entry * paid_per_entry);
    // Well beyond the zone's edge at z = -0.8, so this is a real exit.
    cat->transform().SetPosition({0, 0.1f, -5});
    Frames(3);
  }
  EXPECT_EQ(prefs->dirty(), c.is_prop) << "coins are stored at once but not flushed";
}

INSTANTIATE_TEST_SUITE_P(Names, CoinTest,
                         testing::Values(NameCase{"Plant_1_LOD_0", true}, NameCase{"Laundry_detergent", true},
                                         NameCase{"Plant_1 (1)", false}, NameCase{"Lamp", false}));

// No key is written beforehand, so the count has to start from zero.
TEST_F(ContactsTest, WithoutACoinKeyTheFirstCoinMakesOne) {
  AddGround();
  MakeCat({0, 0.1f, -5});
  controller->SetEnabled(false);
  Prop("Props", {0, 0.3f, 0}, false);
  Frames(2);
  cat->transform().SetPosition({0, 0.1f, 0});
  Frames(3);
  EXPECT_EQ(Coins(), 1);
}

// ---------------------------------------------------------------------------
// The car and the cube

class CarTest : public ContactsTest {
 protected:
  void SetUp() override {
    AddGround();
    // Far from the car, so a copy left at the car cannot be mistaken for the original standing in
    // its own place.
    original = world.CreateObject("Kitty");
    original->transform().SetPosition({-20, 0, 0});
    car = AddBox("Car", {5, 0.5f, 0}, {2, 1, 4});
    // Turned so that the copy's rotation can be checked as well as its position.
    car->transform().SetRotation(eng::Euler(0, 30, 0));
    hit_car = car->Attach<game::HitCar>();
    // This is the car's own field, the object to copy. The fixture's `cat` stays null here because
    // these tests do not call MakeCat.
    hit_car->cat = original;
  }
  eng::SceneObject* original = nullptr;
  eng::SceneObject* car = nullptr;
  game::HitCar* hit_car = nullptr;
};

TEST_F(CarTest, EveryBodyThatHitsTheCarLeavesACopyWhereTheCarIs) {
  DropBall({5, 3, 0});
  // One and a half seconds, for a fall of 1.75 units: from the ball's underside at 2.75 to the
  // car's top at 1.
  Frames(90);
  ASSERT_EQ(CountNamed("Kitty"), 2u) << "the original and one copy";
  eng::SceneObject* copy = world.AllObjects().back();  // the newest object
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(Near(copy->transform().position(), Vec3(5, 0.5f, 0)));
  EXPECT_LT(eng::Angle(copy->transform().rotation(), eng::Euler(0, 30, 0)), 1e-3f);

  // Still above the turned car, about 1.1 along its length from the middle, and clear of where the
  // first ball came down.
  DropBall({5.5f, 3, 1});
  Frames(90);
  EXPECT_EQ(CountNamed("Kitty"), 3u);
}

TEST_F(CarTest, WithNothingToCopyAContactDoesNothing) {
  hit_car->cat = nullptr;
  // Counted after SetUp, so the ground, the original and the car are already included.
  const size_t before = world.AllObjects().size();
  DropBall({5, 3, 0});
  Frames(90);
  EXPECT_EQ(world.AllObjects().size(), before + 1) << "only the ball";
}

TEST_F(ContactsTest, TheCubeTurnsToItsCameraWhenSomethingEntersIt) {
  eng::SceneObject* camera = world.CreateObject("Camera");
  // Along +x from the cube, a quarter turn from its starting forward of +z, so a turn cannot be
  // missed.
  camera->transform().SetPosition({10, 0, 0});
  eng::SceneObject* cube = world.CreateObject("Cube");
  world.BeginBatch();
  cube->Attach<eng::BoxShape>()->isZone = true;
  auto* check = cube->Attach<game::CubeCheck>();
  check->cameraMy = camera;
  world.EndBatch();

  // Frames without a visitor show that the cube does not turn merely because it has a camera.
  Frames(3);
  EXPECT_TRUE(Near(cube->transform().forward(), Vec3(0, 0, 1))) << "nothing has entered yet";
  DropBall({0, 3, 0});
  Frames(60);
  EXPECT_TRUE(Near(cube->transform().forward(), Vec3(1, 0, 0), 1e-3f));
}

TEST_F(ContactsTest, ACubeWithoutACameraStaysAsItIs) {
  eng::SceneObject* cube = world.CreateObject("Cube");
  world.BeginBatch();
  cube->Attach<eng::BoxShape>()->isZone = true;
  // `cameraMy` is left unset; the ball still enters the zone, so the handler runs with no camera
  // to turn to.
  cube->Attach<game::CubeCheck>();
  world.EndBatch();
  DropBall({0, 3, 0});
  Frames(60);
  EXPECT_TRUE(Near(cube->transform().forward(), Vec3(0, 0, 1)));
}

}  // namespace
