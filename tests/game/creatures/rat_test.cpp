// Rats on the shipped templates with real physics: the wake-up distance, the
// catch and its counters, the patrol's states and clips, and the pause.
#include <cmath>
#include <string>

#include "creature_world.h"
#include "engine/animation.h"
#include "engine/render.h"
#include "game/creatures/rat_activation.h"
#include "game/creatures/rat_ai.h"
#include "game/creatures/rat_death.h"

namespace {

using namespace creatures_test;
using game::RatAI;
using State = game::RatAI::PatrolBehaviorState;
using eng::Vec3;

// A rat of `template_name` at the origin, tagged `tag` when given, with
// patrol points at `points` (JSON positions) and any extra placement fields.
std::string Rat(const std::string& template_name, const std::string& points = "[[0, 0, 20]]",
                const std::string& extra_fields = "", const std::string& tag = "",
                const std::string& patrol_fields = "") {
  // The two strings grow in step: scene objects for the points, and the paths by which RatAI
  // refers to them. For "[[0, 0, 6], [0, 0, 30]]" they hold P0 and P1, and "Points/P0" and
  // "Points/P1".
  std::string point_objects, point_paths;
  int i = 0;
  // points: "[[x, y, z], ...]" split by hand into objects named P0, P1, ...
  size_t at = 1;
  // The search starts at 1 to skip the list's outer bracket, so it stops at the positions
  // themselves. Going on from the closing bracket finds the next position, and after the last one
  // no opening bracket is left. An empty list gives no points.
  while ((at = points.find('[', at)) != std::string::npos) {
    size_t end = points.find(']', at);
    const std::string p = points.substr(at, end - at + 1);
    point_objects += std::string(i ? ", " : "") + R"({"name": "P)" + std::to_string(i) + R"(", "position": )" + p + "}";
    point_paths += std::string(i ? ", " : "") + R"("Points/P)" + std::to_string(i) + R"(")";
    ++i;
    at = end;
  }
  // patrol_fields goes inside RatAI's own braces, while extra_fields stands beside them as another
  // component's entry. Both are passed without a leading comma, which is added here when they are
  // not empty.
  std::string fields =
      R"("RatAI": {"patrolPoints": [)" + point_paths + "]" + (patrol_fields.empty() ? "" : ", " + patrol_fields) + "}";
  if (!extra_fields.empty()) fields += ", " + extra_fields;
  // The result is two list items without outer brackets, as Load takes them, so a test can append
  // further objects after a comma. The tag is left out when empty, because writing it would
  // replace the template's.
  return R"({"name": "Points", "children": [)" + point_objects + R"(]},
    {"template": ")" +
         template_name + R"(", "name": "Rat", "position": [0, 0, 0])" +
         (tag.empty() ? "" : R"(, "tag": ")" + tag + R"(")") + R"(, "fields": {)" + fields + "}}";
}

// For extra_fields: the body is locked from the start, so physics does not shift the rat from the
// origin and the distances a test writes stay exact.
const char* kFrozen = R"("Body": {"locks": "LockAll"})";

// The helpers look the rat up by name at each call and return null once it is gone, so they are
// for use while the rat exists. A test has to load its rat under the name "Rat".
class RatTest : public CreatureWorld {
 protected:
  RatAI* ai() { return Comp<RatAI>("Rat"); }
  eng::ClipPlayer* clips() { return Comp<eng::ClipPlayer>("Rat"); }
  // One playing clip of the group is enough. Walking may show as rat_walk or rat_scurry, and
  // resting as rat_idle or rat_sniff, so the tests do not depend on which was picked.
  bool PlayingAnyOf(std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (clips()->IsPlaying(n)) return true;
    return false;
  }
};

// ---------------------------------------------------------------------------
// Wake-up

struct WakeCase {
  const char* name;
  float distance;
  bool wakes;
};
class WakeTest : public RatTest, public testing::WithParamInterface<WakeCase> {};

// The cases stand close on both sides of the limit: 3.0 wakes the rat and 3.01 does not, so the
// distance itself is included. The frozen body keeps the rat from changing that distance.
TEST_P(WakeTest, TheCatWithinThreeUnitsWakesThePatrol) {
  const WakeCase& c = GetParam();
  Load(Rat("RatGray", "[[0, 0, 20]]", kFrozen), {c.distance, 0, 0});
  game::GamePlayGameWide::isPause = true;  // the patrol's start clears it
  Frames(1);
  EXPECT_EQ(ai()->enabled(), c.wakes);
  Frames(1);  // the patrol's first frame comes after the one that woke it
  EXPECT_EQ(PlayingAnyOf({"rat_walk", "rat_scurry"}), c.wakes) << "a walk clip once awake, none before";
  // Because the flag was raised before the first frame, it must still be up in the cases where the
  // rat sleeps. A lowered flag there would mean that the patrol had started.
  EXPECT_EQ(game::GamePlayGameWide::isPause, !c.wakes);
}

INSTANTIATE_TEST_SUITE_P(Distances, WakeTest,
                         testing::Values(WakeCase{"Near", 1.5f, true}, WakeCase{"ExactlyThree", 3.0f, true},
                                         WakeCase{"JustBeyond", 3.01f, false}, WakeCase{"Far", 30, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RatTest, AnAwakeRatNeverFallsAsleepAgain) {
  Load(Rat("RatGray", "[[0, 0, 40]]"), {2, 0, 0});
  Frames(2);
  ASSERT_TRUE(ai()->enabled());
  // The cat goes far past the three units that wake a rat, and behind this one. The point is 40
  // units ahead, so half a second of walking cannot end in a rest.
  MoveCat({0, 0, -50});
  Frames(30);
  EXPECT_TRUE(ai()->enabled());
  EXPECT_GT(Get("Rat")->transform().position().z, 0.5f) << "it walks on towards its point";
}

TEST_F(RatTest, AsleepTheRatStaysPutAndPlaysNoPatrolClip) {
  Load(Rat("RatBrown", "[[0, 0, 20]]"), {10, 0, 0});
  Frames(60);
  EXPECT_FALSE(ai()->enabled());
  // This rat is not frozen, so the tolerance leaves room for its body to settle on the ground.
  EXPECT_TRUE(Near(Get("Rat")->transform().position(), {0, 0, 0}, 0.05f));
  EXPECT_FALSE(PlayingAnyOf({"rat_walk", "rat_scurry", "rat_sniff"}));
}

// ---------------------------------------------------------------------------
// Catch

struct CatchCase {
  const char* name;
  const char* template_name;
  const char* tag;  // "" keeps the template's
  int gray, brown, black, white;
  const char* tagCheck;
};
class CatchTest : public RatTest, public testing::WithParamInterface<CatchCase> {};

// The expected counts are totals, not differences, so the game-wide counters have to be at zero
// when the test begins. A tag that is no known colour, or one in the wrong case such as "gray",
// still raises the three mission counters and is still stored in tagCheck, but no colour counter
// moves.
TEST_P(CatchTest, OneCatchRaisesTheThreeMissionCountersAndItsColour) {
  const CatchCase& c = GetParam();
  Load(Rat(c.template_name, "[[0, 0, 20]]", kFrozen, c.tag), {10, 0, 0});
  game::Mission3GameOverGameWide::tagCheck = "Brown";  // a catch sets it even when it holds the same tag
  Frames(2);
  ASSERT_FALSE(ai()->enabled()) << "caught while still resting";
  // The cat jumps from 10 units straight into contact, and the physics sees it in the frame that
  // follows. This shows that a catch does not need an awake patrol.
  MoveCat({0.5f, 0, 0});
  Frames(1);
  EXPECT_EQ(game::Mission1ManagerGameWide::deathCounter, 1);
  EXPECT_EQ(game::Mission2ManagerGameWide::deathCounter, 1);
  EXPECT_EQ(game::Mission3ManagerGameWide::deathCounter, 1);
  EXPECT_EQ(game::Mission3GameOverGameWide::grayratCounter, c.gray);
  EXPECT_EQ(game::Mission3GameOverGameWide::brownratCounter, c.brown);
  EXPECT_EQ(game::Mission3GameOverGameWide::blackratCounter, c.black);
  EXPECT_EQ(game::Mission3GameOverGameWide::whiteratCounter, c.white);
  EXPECT_EQ(game::Mission3GameOverGameWide::tagCheck, c.tagCheck);
  EXPECT_EQ(game::GamePlayGameWide::score, 0) << "a catch does not score";
}

INSTANTIATE_TEST_SUITE_P(Colours, CatchTest,
                         testing::Values(CatchCase{"Gray", "RatGray", "", 1, 0, 0, 0, "Gray"},
                                         CatchCase{"Brown", "RatBrown", "", 0, 1, 0, 0, "Brown"},
                                         CatchCase{"Black", "RatBlack", "", 0, 0, 1, 0, "Black"},
                                         CatchCase{"White", "RatWhite", "", 0, 0, 0, 1, "White"},
                                         CatchCase{"UnknownTag", "RatGray", "Purple", 0, 0, 0, 0, "Purple"},
                                         CatchCase{"WrongCase", "RatGray", "gray", 0, 0, 0, 0, "gray"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RatTest, TheCaughtRatStopsSqueaksTwiceAndGoesTwoSecondsLater) {
  Load(Rat("RatWhite", "[[0, 0, 20]]"), {2, 0, 0});
  Frames(3);
  ASSERT_TRUE(ai()->enabled());
  MoveCat({0.4f, 0, 0});
  Frames(1);
  ASSERT_EQ(game::Mission1ManagerGameWide::deathCounter, 1);
  // This pointer is good only while the rat exists. The checks near the two second mark therefore
  // search by name instead.
  auto* rat = Get("Rat");
  EXPECT_FALSE(ai()->enabled());
  EXPECT_FALSE(rat->Get<game::RatActivation>()->enabled());
  EXPECT_TRUE(clips()->IsPlaying("rat_death"));
  EXPECT_EQ(clips()->Track("rat_death")->EffectiveWrapMode(), eng::ClipWrap::Once);
  // The zone boxes have to be off after a catch, or a later contact could be counted again. A
  // solid box may stay on.
  for (auto* box : rat->GetAll<eng::BoxShape>()) EXPECT_FALSE(box->isZone && box->enabled());
  EXPECT_EQ(rat->Get<eng::Body>()->locks, eng::BodyLocks::LockTurn);
  // Heard twice at once: from "One shot audio" at full volume and the rat's own source at twice that.
  EXPECT_EQ(Played("rat_squeak.wav", false), 1u);
  EXPECT_EQ(Played("rat_squeak.wav", true), 1u);
  eng::SceneObject* one_shot = world.FindNamed("One shot audio");
  ASSERT_NE(one_shot, nullptr);
  auto* source = one_shot->Get<eng::Speaker>();
  EXPECT_EQ(source->minDistance, 20);
  EXPECT_EQ(source->volume, 1);
  // The log's oneShot mark belongs to the play on the rat's own source, not to the object named
  // "One shot audio", whose volume is read from its Speaker above.
  for (const auto& r : world.GetService<eng::AudioService>().playLog())
    if (r.oneShot) {
      EXPECT_FLOAT_EQ(r.volume, 2);
    }

  // The squeak has to end well before the rat goes, or the two removals could not be told apart
  // and the frame count below could turn negative.
  const float squeak = source->clip->length();
  ASSERT_LT(squeak, 1.9f);
  Frames(static_cast<int>(std::ceil(squeak / kDt)) + 1);
  EXPECT_EQ(world.FindNamed("One shot audio"), nullptr) << "gone after the clip's length";
  // The squeak's length cancels out: n + 1 frames have run and 114 - n - 2 follow, so about 113
  // frames, or 1.88 s, have passed since the catch. The 12 frames after that carry the count
  // beyond 2 s.
  Frames(static_cast<int>(1.9f / kDt) - static_cast<int>(std::ceil(squeak / kDt)) - 2);
  EXPECT_NE(world.FindNamed("Rat"), nullptr) << "still there before 2 s";
  Frames(12);
  EXPECT_EQ(world.FindNamed("Rat"), nullptr) << "destroyed 2 s after the catch";
}

// What the player sees of a catch: a puff copied from the rat's template at
// the rat, swelling and fading, with its chime, gone within half a second.
TEST_F(RatTest, TheCatchLeavesAPuffThatSwellsFadesAndGoes) {
  Load(Rat("RatGray", "[[0, 0, 20]]", kFrozen), {2, 0, 0});
  Frames(3);
  EXPECT_EQ(world.FindNamed("RatPuff"), nullptr);
  MoveCat({0.4f, 0, 0});
  Frames(1);
  ASSERT_EQ(game::Mission1ManagerGameWide::deathCounter, 1);
  eng::SceneObject* puff = world.FindNamed("RatPuff");
  ASSERT_NE(puff, nullptr) << "the catch leaves a puff";
  EXPECT_LT(eng::Length(puff->transform().position() - Get("Rat")->transform().position()), 0.01f) << "at the rat";
  // The alpha of the first mesh stands for the whole puff. It is read anew at each call, so the
  // same lambda gives the earlier and the later value.
  auto opacity = [&] { return puff->GetAllBelow<eng::MeshView>().at(0)->drawMaterial().color.a; };
  Frames(2);
  EXPECT_EQ(Played("catch.ogg", false), 1u) << "the chime, once";
  // Both values are taken while the puff is young and serve as the base for the comparisons 12
  // frames later.
  const float size = puff->transform().localScale.x, seen = opacity();
  EXPECT_GT(puff->GetAllBelow<eng::MeshView>().size(), 3u);
  Frames(12);
  EXPECT_GT(puff->transform().localScale.x, size) << "it swells";
  EXPECT_LT(opacity(), seen) << "and fades";
  Frames(16);  // 0.45 s from the catch
  EXPECT_EQ(world.FindNamed("RatPuff"), nullptr) << "gone";
  EXPECT_NE(world.FindNamed("Rat"), nullptr) << "while the rat is still there";
}

TEST_F(RatTest, ASecondContactAfterTheCatchCountsNothing) {
  Load(Rat("RatBlack", "[[0, 0, 20]]", kFrozen), {10, 0, 0});
  Frames(1);
  MoveCat({0.5f, 0, 0});
  Frames(2);
  // The cat has to leave the volume first, so that its return from the other side is a new contact
  // and not the old one going on. All this takes six frames, so the caught rat is still there to
  // be touched.
  MoveCat({10, 0, 0});
  Frames(2);
  MoveCat({-0.5f, 0, 0});
  Frames(2);
  EXPECT_EQ(game::Mission1ManagerGameWide::deathCounter, 1);
  EXPECT_EQ(game::Mission3GameOverGameWide::blackratCounter, 1);
  EXPECT_EQ(Played("rat_squeak.wav", false), 1u);
}

TEST_F(RatTest, AColliderNotTaggedPlayerPassesThrough) {
  Load(Rat("RatGray", "[[0, 0, 20]]", kFrozen) + R"(,
    {"name": "Car", "tag": "Car", "position": [10, 0.3, 0], "components": [
      {"type": "Body", "fields": {"kinematic": true}}, {"type": "BoxShape", "fields": {"size": [1, 0.6, 1]}}]})",
       {0, 0, -30});
  Frames(1);
  Get("Car")->transform().SetPosition({0.3f, 0.3f, 0});
  Frames(3);
  // Without this check the zero counters below could also mean that the car had missed the rat.
  // The cat waits 30 units away, so it can neither wake nor catch it.
  ASSERT_GT(physics.zonePairCount(), 0u) << "the car is inside the rat's volume";
  EXPECT_EQ(game::Mission1ManagerGameWide::deathCounter, 0);
  EXPECT_EQ(game::Mission3GameOverGameWide::tagCheck, "");
  EXPECT_TRUE(Get("Rat")->Get<game::RatActivation>()->enabled());
}

// ---------------------------------------------------------------------------
// Patrol

class PatrolTest : public RatTest {
 protected:
  // Wakes the rat and returns once its patrol has run its first frame.
  void Wake() {
    // The first frame wakes the rat and the second runs its patrol, so Wake has to follow a Load
    // that puts the cat within three units. The cat is then sent far away, where the walking rat
    // cannot touch it.
    Frames(2);
    ASSERT_TRUE(ai()->enabled());
    MoveCat({0, 0, -60});
  }
};

TEST_F(PatrolTest, ASinglePointIsReachedRestedAtAndRestedAtAgainAfterOneFrame) {
  // Equal minimum and maximum leave nothing to chance: the rest is drawn as 0.5 s.
  Load(Rat("RatGray", "[[0, 0, 8]]", "", "", R"("delayAtPatrolPointMin": 0.5, "delayAtPatrolPointMax": 0.5)"),
       {2, 0, 0});
  Wake();
  EXPECT_EQ(ai()->state(), State::MovingToNextPatrolPoint);
  ASSERT_TRUE(RunUntil([&] { return ai()->state() == State::WaitingForNextMove; }, 5));
  // Within 5 units of the point: it walked about 3 of the 8 units at 2 units per second.
  EXPECT_NEAR(Get("Rat")->transform().position().z, 3, 0.1f);
  EXPECT_NEAR(ai()->restLeft(), 0.5f, kDt);
  EXPECT_TRUE(PlayingAnyOf({"rat_idle", "rat_sniff"}));
  ASSERT_TRUE(RunUntil([&] { return ai()->state() == State::MovingToNextPatrolPoint; }, 1));
  EXPECT_EQ(ai()->pointIndex(), 0) << "the index wraps to the one point";
  EXPECT_TRUE(PlayingAnyOf({"rat_walk", "rat_scurry"}));
  // The rat never left the arrival distance of its one point, so its walk ends in the first frame.
  Frames(1);
  EXPECT_EQ(ai()->state(), State::WaitingForNextMove) << "one frame of walking, already there";
}

TEST_F(PatrolTest, ARestDrawnAsExactlyZeroLastsOneFrame) {
  Load(Rat("RatGray", "[[0, 0, 6], [0, 0, 30]]", "", "", R"("delayAtPatrolPointMin": 0, "delayAtPatrolPointMax": 0)"),
       {2, 0, 0});
  Wake();
  // The point is 6 units away and counts as reached within 5, so about one unit is walked. The
  // wait stops at the first resting frame, which lets the next check count exactly one more.
  ASSERT_TRUE(RunUntil([&] { return ai()->state() == State::WaitingForNextMove; }, 3));
  EXPECT_EQ(ai()->restLeft(), 0);
  Frames(1);
  EXPECT_EQ(ai()->state(), State::MovingToNextPatrolPoint);
  EXPECT_EQ(ai()->pointIndex(), 1);
}

TEST_F(PatrolTest, APointAboveTiltsTheRatOntoTheLineToIt) {
  Load(Rat("RatGray", "[[0, 6, 10]]"), {2, 0, 0});
  Wake();
  Frames(1);
  const Vec3 forward = Get("Rat")->transform().forward();
  // The line rises 6 over 10 units, so its unit vector has y = 6 / 11.66, about 0.51. A rat that
  // turned only level would have 0.
  EXPECT_GT(forward.y, 0.4f) << "the forward axis points up the full line to the point";
}

TEST_F(PatrolTest, ThePauseFreezesTheBodyAndStopsTheClipsThenReleasesBeforeMoving) {
  Load(Rat("RatBrown", "[[0, 0, 30]]"), {2, 0, 0});
  Wake();
  Frames(10);
  ASSERT_EQ(ai()->state(), State::MovingToNextPatrolPoint);
  auto* body = Get("Rat")->Get<eng::Body>();
  EXPECT_EQ(body->locks, eng::BodyLocks::None);

  game::GamePlayGameWide::isPause = true;
  Frames(1);
  // The position is read after the pause has taken hold, so movement in the frame that began it
  // does not count.
  const Vec3 held = Get("Rat")->transform().position();
  EXPECT_EQ(body->locks, eng::BodyLocks::LockAll);
  EXPECT_FALSE(clips()->isPlaying());
  Frames(30);
  EXPECT_TRUE(Near(Get("Rat")->transform().position(), held, 1e-4f));
  EXPECT_EQ(ai()->state(), State::MovingToNextPatrolPoint) << "the state is kept";

  game::GamePlayGameWide::isPause = false;
  Frames(1);
  EXPECT_EQ(body->locks, eng::BodyLocks::None);
  // At 2 units a second one frame is about 0.033 units, well above the tolerance. The locks must
  // therefore come off before the move in the same frame, or this step would be lost.
  EXPECT_NEAR(Get("Rat")->transform().position().z - held.z, 2 * kDt, 0.01f) << "it moves on the first frame";
  EXPECT_FALSE(clips()->isPlaying()) << "its clip waits for the next state change";
}

}  // namespace
