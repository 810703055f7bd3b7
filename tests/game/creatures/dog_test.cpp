// Dogs and people on the shipped templates with real physics: engagement at
// 5 units, the shared first-contact pause, one health point per biting
// frame, the bite sound every 2 s, the call-off by a person and what the
// three kinds of people do when the cat reaches them.
#include <cmath>
#include <string>

#include "creature_world.h"
#include "engine/animation.h"
#include "engine/reflect.h"
#include "game/creatures/activation_code_hit_down.h"
#include "game/creatures/human_refuge.h"
#include "game/creatures/marine_troop_hit_down_to_run.h"
#include "game/creatures/patrol_behavior.h"
#include "support/load_context.h"

namespace {

using namespace creatures_test;
using eng::Vec3;
using game::MarineTroopHitDownToRun;
using game::PatrolBehavior;

using Wide = game::MarineTroopHitDownToRunGameWide;
using Health = game::GameManagerMyGameWide;

std::string Pos(Vec3 p) {
  return "[" + eng::FloatExact(p.x) + ", " + eng::FloatExact(p.y) + ", " + eng::FloatExact(p.z) + "]";
}

// A dog held in place by its body (so distances stay exact), facing +z.
std::string Dog(const std::string& name, Vec3 at, bool frozen = true) {
  // The "fields" entry overrides the template's body locks for this one dog. With `frozen` false
  // the entry is left out and the dog keeps the template's own locks, which a test needs if the
  // dog is to run.
  return R"({"template": "Dog", "name": ")" + name + R"(", "position": )" + Pos(at) +
         (frozen ? R"(, "fields": {"Body": {"locks": "LockAll"}})" : "") + "}";
}

std::string Person(const std::string& template_name, const std::string& name, Vec3 at) {
  return R"({"template": ")" + template_name + R"(", "name": ")" + name + R"(", "position": )" + Pos(at) + "}";
}

class DogTest : public CreatureWorld {
 protected:
  MarineTroopHitDownToRun* Pursuer(const std::string& dog) { return Comp<MarineTroopHitDownToRun>(dog); }
  PatrolBehavior* Patrol(const std::string& o) { return Comp<PatrolBehavior>(o); }
  // The dog pursues (route off, pursuer on).
  bool Pursuing(const std::string& dog) { return Pursuer(dog)->enabled() && !Patrol(dog)->enabled(); }

  // The timed mission's completion component on the cat, by its class name
  // (a stand-in when the missions' own class is not linked in).
  void SetTimedMissionComplete(bool done) {
    // Has just the one field the test writes, under the same field name, so the reflection code
    // below works the same for this type and for the missions' own class.
    struct StandIn : eng::Component {
      bool ismissioncomplete = false;
    };
    // The registry outlives a single test, so the lookup keeps a second call from registering the
    // name again.
    if (!eng::Registry::Get().Find("Mission2Complete"))
      eng::RegisterComponent<StandIn>("Mission2Complete",
                                      [](auto& c) { c.Field("ismissioncomplete", &StandIn::ismissioncomplete); });
    // Reuses a component that is already attached, so a later call with false clears the same flag
    // that an earlier call with true had set.
    eng::Component* c = cat->GetByName("Mission2Complete");
    if (!c) c = cat->AttachByName("Mission2Complete");
    ASSERT_NE(c, nullptr);
    // The concrete type is not known here, so the flag is found by name and set through its
    // loader, which returns an empty string on success.
    const eng::FieldInfo* flag = c->classInfo()->FindField("ismissioncomplete");
    ASSERT_NE(flag, nullptr);
    test_support::WorldLoadContext ctx(world, CATGAME_CONTENT_DIR);
    ASSERT_EQ(flag->load(*c, eng::Json(done), ctx), "");
  }
};

// ---------------------------------------------------------------------------
// Engagement

struct EngageCase {
  const char* name;
  float distance;
  bool engages;
};
// DogTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class EngageTest : public DogTest, public testing::WithParamInterface<EngageCase> {};

TEST_P(EngageTest, ADogWithinFiveUnitsLeavesItsRoute) {
  const EngageCase& c = GetParam();
  // The dog sits at the origin and the cat on the x axis, so `distance` is exactly the gap between
  // them.
  Load(Dog("Dog", {0, 0, 0}), {c.distance, 0, 0});
  Frames(1);
  EXPECT_EQ(Pursuing("Dog"), c.engages);
  EXPECT_EQ(Patrol("Dog")->enabled(), !c.engages);
  EXPECT_EQ(Wide::isAttck, c.engages);
}

// The limit is inclusive: at 5 the dog leaves its route, at 5.01 it stays on it and isAttck
// remains false.
INSTANTIATE_TEST_SUITE_P(Distances, EngageTest,
                         testing::Values(EngageCase{"Near", 2, true}, EngageCase{"ExactlyFive", 5, true},
                                         EngageCase{"JustBeyond", 5.01f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DogTest, APursuingDogKeepsPursuingHoweverFarTheCatRuns) {
  // This dog is left unfrozen, since the test has to see it move. It engages at 3 units; the cat
  // then jumps to 40, far beyond the 5 that starts a pursuit, and a dog past x = 3 has run beyond
  // the cat's old place.
  Load(Dog("Dog", {0, 0, 0}, false), {3, 0, 0});
  Frames(2);
  ASSERT_TRUE(Pursuing("Dog"));
  MoveCat({40, 0, 0});
  Frames(60);
  EXPECT_TRUE(Pursuing("Dog"));
  EXPECT_GT(Get("Dog")->transform().position().x, 3) << "it runs after the cat";
}

// ---------------------------------------------------------------------------
// The first-contact pause

TEST_F(DogTest, TheFirstContactPauseHoldsEveryDogForTwoSecondsAndEachDogPausesOnce) {
  // Dogs A and B stand 1 unit from the cat, within biting distance, and C stands 4 away: near
  // enough to engage, too far to bite. A takes the pause and B bites once, so health goes from
  // 1000 to 999.
  Load(Dog("Dog A", {1, 0, 0}) + ",\n" + Dog("Dog B", {-1, 0, 0}) + ",\n" + Dog("Dog C", {0, 0, 4}), {0, 0, 0});
  Health::PlayerHealth = 1000;
  Frames(2);  // engaged in the first, the pursuers' first step in the second
  EXPECT_TRUE(Pursuer("Dog A")->hasPaused());
  EXPECT_FALSE(Pursuer("Dog B")->hasPaused()) << "only the first dog processed pauses";
  EXPECT_TRUE(Wide::isEnemyHitDown);
  EXPECT_EQ(Health::PlayerHealth, 999) << "the second dog bites in the same frame";
  auto* body_a = Get("Dog A")->Get<eng::Body>();
  EXPECT_FALSE(body_a->falls);
  EXPECT_EQ(body_a->locks, eng::BodyLocks::LockAll);
  // Dog C, beyond biting distance, is held back: no chase step while the pause runs.
  eng::ClipTrack* c_bite = Get("Dog C")->Get<eng::ClipPlayer>()->Track("dog_bite");
  EXPECT_EQ(c_bite->layer, -1);

  // B takes its pause in the very frame A's ends, so between frames isEnemyHitDown may never be
  // seen false. Waiting for B's hasPaused() as well catches that handover.
  ASSERT_TRUE(RunUntil([&] { return !Wide::isEnemyHitDown || Pursuer("Dog B")->hasPaused(); }, 2.5f));
  // The pause began in the second frame, so it should end near 2/60 + 2, about 2.03 s on the
  // clock, give or take two frames.
  EXPECT_NEAR(world.clock.time, 2 * kDt + 2, 2 * kDt) << "the pause lasts 2 s";
  // In the frame the pause ends, the second dog takes its own pause at once.
  EXPECT_TRUE(Pursuer("Dog B")->hasPaused());
  EXPECT_TRUE(Wide::isEnemyHitDown);
  const double second_pause = world.clock.time;
  // Dog C has run in meanwhile; it pauses once B's pause is over (in that
  // same frame). After that no dog pauses again.
  ASSERT_TRUE(RunUntil([&] { return Pursuer("Dog C")->hasPaused(); }, 2.5f));
  EXPECT_NEAR(world.clock.time - second_pause, 2, 2 * kDt);
  ASSERT_TRUE(RunUntil([&] { return !Wide::isEnemyHitDown; }, 2.5f));
  Frames(180);
  EXPECT_FALSE(Wide::isEnemyHitDown) << "no dog pauses a second time";
}

// ---------------------------------------------------------------------------
// Biting

class BiteTest : public DogTest {
 protected:
  // One dog beside the cat, past its first-contact pause.
  void SetUp() override {
    Load(Dog("Dog", {1, 0, 0}), {0, 0, 0});
    // At one point per frame, 1000 points last over 16 s of biting, longer than the tests below
    // run, so health does not run out in the middle of a count.
    Health::PlayerHealth = 1000;
    // hasPaused() has to be part of the condition: before first contact isEnemyHitDown is false
    // too, and the wait would end at once.
    ASSERT_TRUE(RunUntil([&] { return Pursuer("Dog")->hasPaused() && !Wide::isEnemyHitDown; }, 3));
    Frames(1);
  }
};

TEST_F(BiteTest, OneHealthPointPerBitingFrame) {
  const int before = Health::PlayerHealth;
  Frames(37);
  EXPECT_EQ(Health::PlayerHealth, before - 37);
  EXPECT_EQ(Pursuer("Dog")->localSpeed, 0) << "a biting dog stands";
  EXPECT_TRUE(Wide::isAttck);
  EXPECT_EQ(Get("Dog")->Get<eng::Body>()->locks, eng::BodyLocks::LockAll);
}

TEST_F(BiteTest, NoHealthIsLostWhileTheTimedMissionIsComplete) {
  SetTimedMissionComplete(true);
  const int before = Health::PlayerHealth;
  const size_t sounds = Played("dog_bite.wav", false);
  // 150 frames are 2.5 s, longer than the 2 s between bite sounds, so at least one more sound is
  // due while health stays put.
  Frames(150);
  EXPECT_EQ(Health::PlayerHealth, before);
  EXPECT_GT(Played("dog_bite.wav", false), sounds) << "the biting goes on, sound and all";
  // Clearing the flag brings the cost back at once: five frames, five points, with nothing owed
  // for the frames in between.
  SetTimedMissionComplete(false);
  Frames(5);
  EXPECT_EQ(Health::PlayerHealth, before - 5);
}

TEST_F(BiteTest, TheBiteSoundComesEveryTwoSecondsOfBiting) {
  const size_t first = Played("dog_bite.wav", false);
  ASSERT_GE(first, 1u);
  EXPECT_EQ(Played("dog_bite.wav", true), first) << "each bite is heard on the dog's own source too";
  // 4.5 s holds two full 2 s intervals and falls well short of a third, so the count rises by
  // exactly two.
  Frames(static_cast<int>(4.5f / kDt));
  EXPECT_EQ(Played("dog_bite.wav", false), first + 2);
}

TEST_F(BiteTest, AtTimeScaleZeroBitesStillCostAPointPerFrameButNothingMoves) {
  // Turns the dog away from the cat, which lies towards -x, so that there is turning left to do.
  // Any turn made while time stands still would then show up in the angle check.
  Get("Dog")->transform().SetRotation(eng::Euler(0, 40, 0));
  Frames(1);
  world.clock.rate = 0;
  const Vec3 where = Get("Dog")->transform().position();
  const eng::Quat facing = Get("Dog")->transform().rotation();
  const int before = Health::PlayerHealth;
  // 200 frames would be about 3.3 s at normal rate, beyond the 2 s the bite sound needs to re-arm.
  // Health is charged per frame and still drops by 200, while the re-arm counts world time and
  // stays pending.
  Frames(200);
  EXPECT_EQ(Health::PlayerHealth, before - 200);
  EXPECT_TRUE(Near(Get("Dog")->transform().position(), where, 1e-5f));
  EXPECT_LT(eng::Angle(Get("Dog")->transform().rotation(), facing), 0.1f) << "it does not even turn";
  EXPECT_FALSE(Pursuer("Dog")->soundArmed()) << "the re-arm waits for time to run";
  world.clock.rate = 1;
  // 2.1 s of running time is just past the 2 s re-arm, enough for a second sound after the first.
  Frames(static_cast<int>(2.1f / kDt));
  EXPECT_GE(Played("dog_bite.wav", false), 2u);
}

TEST_F(DogTest, ADogWhoseActivationPointIsFarFromTheCatOnlyPoses) {
  // The dog itself is 1 unit from the cat, so it engages, but zombieForDist names an object 100
  // units off. Biting and the first-contact pause go by that point, so neither happens and health
  // stays at 1000.
  Load(R"({"name": "Far Point", "position": [100, 0, 0]},)" +
           std::string(R"({"template": "Dog", "name": "Dog", "position": [1, 0, 0],
        "fields": {"Body": {"locks": "LockAll"}, "MarineTroopHitDownToRun": {"zombieForDist": "Far Point"}}})"),
       {0, 0, 0});
  Health::PlayerHealth = 1000;
  Frames(60);
  EXPECT_TRUE(Pursuing("Dog"));
  EXPECT_EQ(Health::PlayerHealth, 1000);
  EXPECT_FALSE(Pursuer("Dog")->hasPaused());
  EXPECT_FALSE(Wide::isEnemyHitDown);
  EXPECT_EQ(Get("Dog")->Get<eng::Body>()->locks, eng::BodyLocks::LockAll);
}

// ---------------------------------------------------------------------------
// People

class RefugeTest : public DogTest {};

TEST_F(RefugeTest, ACallingPersonCallsTheDogsOffAndTheyComeBackWhenTheCatLeaves) {
  // The cat starts 2 units from the dog, so it is pursued, and 6 from the caller, outside the
  // caller's volume. Moving it to x = 1 takes it 7 units from the dog, but distance alone does not
  // end a pursuit, so the change below comes from the call-off.
  Load(Person("Caller", "Caller", {0, 0, 0}) + ",\n" + Dog("Dog", {8, 0, 0}), {6, 0, 0});
  Frames(2);
  ASSERT_TRUE(Pursuing("Dog"));
  MoveCat({1, 0, 0});
  Frames(1);
  EXPECT_TRUE(game::TriggerCallManGameWide::helpMe);
  EXPECT_EQ(world.log.Count("Trigger"), 1u);
  EXPECT_FALSE(Pursuing("Dog"));
  EXPECT_TRUE(Patrol("Dog")->enabled());
  EXPECT_FALSE(Wide::isAttck);
  // The person stops, freezes and turns to the cat.
  auto* caller = Get("Caller");
  EXPECT_FALSE(Patrol("Caller")->enabled());
  EXPECT_EQ(caller->Get<eng::Body>()->locks, eng::BodyLocks::LockAll);
  EXPECT_TRUE(caller->Get<eng::ClipPlayer>()->IsPlaying("person_idle"));
  EXPECT_GT(caller->transform().forward().x, 0.9f);
  EXPECT_EQ(Played("help_me.wav", true), 1u);

  // Even a dog right beside the cat stays on its route while the cat is by the person.
  Get("Dog")->transform().SetPosition({1, 0, 1.2f});
  Frames(10);
  EXPECT_FALSE(Pursuing("Dog"));

  // The cat is now about 3.7 units from the caller, out of reach, and 2.5 from the dog. The first
  // frame clears helpMe and the dog re-engages in the one after, which is why the two are stepped
  // and checked separately.
  MoveCat({3.5f, 0, 1.2f});
  Frames(1);
  EXPECT_FALSE(game::TriggerCallManGameWide::helpMe);
  Frames(1);
  EXPECT_TRUE(Pursuing("Dog")) << "within 5 units, the dog engages in the next frame";
}

TEST_F(RefugeTest, EnteringWhenNoDogAttacksChangesNothing) {
  // With no dog in the scene nothing raises isAttck, and without it the person neither calls out
  // nor leaves the route.
  Load(Person("Caller", "Caller", {0, 0, 0}), {6, 0, 0});
  Frames(2);
  MoveCat({1, 0, 0});
  Frames(2);
  EXPECT_FALSE(game::TriggerCallManGameWide::helpMe);
  EXPECT_EQ(world.log.Count("Trigger"), 0u);
  EXPECT_TRUE(Patrol("Caller")->enabled());
}

TEST_F(RefugeTest, TheHelpLineComesAtMostOnceInFourSeconds) {
  Load(Person("Caller", "Caller", {0, 0, 0}), {6, 0, 0});
  Frames(2);
  // One entry and exit, four frames long. There is no dog here, so isAttck is raised by hand, and
  // on each visit anew, because a call-off clears it.
  auto visit = [&] {
    Wide::isAttck = true;
    MoveCat({1, 0, 0});
    Frames(2);
    EXPECT_TRUE(game::TriggerCallManGameWide::helpMe);
    MoveCat({6, 0, 0});
    Frames(2);
  };
  visit();
  visit();
  EXPECT_EQ(Played("help_me.wav", true), 1u) << "re-entering within 4 s calls the dogs off but stays silent";
  EXPECT_EQ(world.log.Count("Trigger"), 2u);
  // Together with the frames already run since the first call, these 240 frames take the clock
  // past the 4 s limit, so the third visit is heard.
  Frames(static_cast<int>(4 / kDt));
  visit();
  EXPECT_EQ(Played("help_me.wav", true), 2u);
}

struct StayCase {
  const char* name;
  const char* template_name;
  bool walks_on;
};
class StayTest : public RefugeTest, public testing::WithParamInterface<StayCase> {};

// Both kinds call the dogs off; they differ once the cat has gone. A "Caller" gets its route and
// walking clip back, a "CallerMan2" gets neither, and `walks_on` holds the expected value for both
// checks.
TEST_P(StayTest, AfterTheCatLeavesOnlyMan2KeepsStanding) {
  const StayCase& c = GetParam();
  Load(Person(c.template_name, "Person", {0, 0, 0}), {6, 0, 0});
  Frames(2);
  Wide::isAttck = true;
  MoveCat({1, 0, 0});
  Frames(2);
  MoveCat({6, 0, 0});
  Frames(2);
  EXPECT_EQ(Patrol("Person")->enabled(), c.walks_on);
  EXPECT_EQ(Get("Person")->Get<eng::ClipPlayer>()->IsPlaying("person_walk"), c.walks_on);
  EXPECT_EQ(Get("Person")->Get<eng::Body>()->locks, eng::BodyLocks::LockAll) << "the body stays frozen either way";
}

INSTANTIATE_TEST_SUITE_P(People, StayTest,
                         testing::Values(StayCase{"Caller", "Caller", true}, StayCase{"Man2", "CallerMan2", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RefugeTest, LeavingAnyCallingPersonClearsTheCallOff) {
  Load(Person("Caller", "Caller A", {0, 0, 0}) + ",\n" + Person("Caller", "Caller B", {3, 0, 0}), {10, 0, 0});
  Frames(2);
  Wide::isAttck = true;
  // At x = 1.5 the cat is midway between the two callers and inside both volumes. At 4.2 it is 1.2
  // from B but out of A's reach. The call-off is one shared flag, not a count of callers, so
  // leaving A clears it although B still holds the cat.
  MoveCat({1.5f, 0, 0});
  Frames(2);
  ASSERT_TRUE(game::TriggerCallManGameWide::helpMe);
  MoveCat({4.2f, 0, 0});  // out of A's volume, still inside B's
  Frames(2);
  EXPECT_FALSE(game::TriggerCallManGameWide::helpMe);
}

TEST_F(RefugeTest, APersonOfTheSecondKindTurnsAndFreezesButTheDogsBiteOn) {
  Load(Person("Caller2", "Bystander", {0, 0, 0}) + ",\n" + Dog("Dog", {3, 0, 0}), {6, 0, 0});
  Health::PlayerHealth = 1000;
  Frames(2);
  ASSERT_TRUE(Pursuing("Dog"));
  // The cat ends up 1.5 units from both the person and the dog, so the person reacts while the dog
  // stays close enough to bite.
  MoveCat({1.5f, 0, 0});
  Frames(1);
  EXPECT_EQ(world.log.Count("Trigger"), 1u);
  EXPECT_EQ(Get("Bystander")->Get<eng::Body>()->locks, eng::BodyLocks::LockAll);
  EXPECT_GT(Get("Bystander")->transform().forward().x, 0.9f);
  EXPECT_FALSE(game::TriggerCallManGameWide::helpMe);
  // 200 frames are about 3.3 s. The first-contact pause can take 2 s of that, which leaves time
  // for bites; the check asks for some loss rather than an exact number.
  Frames(200);
  EXPECT_TRUE(Pursuing("Dog"));
  EXPECT_LT(Health::PlayerHealth, 1000);
}

struct GirlCase {
  const char* name;
  bool attacking;
};
class GirlTest : public RefugeTest, public testing::WithParamInterface<GirlCase> {};

TEST_P(GirlTest, TouchingTheGirlReachesTheSurvivalGoal) {
  // The untagged ball is a control: it touches the girl first, so the goal staying unreached shows
  // that the tag matters, not mere contact. Being kinematic, it stays where the test puts it
  // instead of falling.
  Load(Person("Girl", "Girl", {0, 0, 0}) + R"(,
    {"name": "Ball", "tag": "Untagged", "position": [5, 0.3, 0], "components": [
      {"type": "Body", "fields": {"kinematic": true}}, {"type": "BallShape", "fields": {"radius": 0.3}}]})",
       {6, 0, 0});
  Wide::isAttck = GetParam().attacking;
  Frames(1);
  Get("Ball")->transform().SetPosition({0.5f, 0.5f, 0});
  Frames(2);
  EXPECT_FALSE(game::Mission4CompleteGameWide::isComplete) << "only the cat counts";
  MoveCat({0.8f, 0, 0});
  Frames(1);
  EXPECT_TRUE(game::Mission4CompleteGameWide::isComplete);
}

// Unlike the call-off, the goal does not depend on isAttck, so both values must give the same
// result.
INSTANTIATE_TEST_SUITE_P(Attacks, GirlTest, testing::Values(GirlCase{"Calm", false}, GirlCase{"UnderAttack", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
