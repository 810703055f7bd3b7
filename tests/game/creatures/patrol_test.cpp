// The route walker of dogs and people on its own: the loop of waypoints at
// its speed, the turn rate, the walk clip, and what it does when switched
// off or when its waypoints are gone.
#include <cmath>
#include <string>

#include "creature_world.h"
#include "engine/animation.h"
#include "game/creatures/patrol_behavior.h"

namespace {

using namespace creatures_test;
using eng::Vec3;
using game::PatrolBehavior;

class WalkerTest : public CreatureWorld {
 protected:
  // A walker at the origin facing +z, with or without a body, round the
  // square A(0,0,6) B(6,0,6) C(6,0,0) when `route` is left as it is.
  void Walker(bool with_body, const std::string& route = R"(["Route/A", "Route/B", "Route/C"])") {
    const std::string body = with_body ? R"({"type": "Body", "fields": {"mass": 20, "locks": "LockTurn"}},
        {"type": "BoxShape", "fields": {"center": [0, 0.45, 0], "size": [0.4, 0.9, 1]}},)"
                                       : "";
    Load(R"({"name": "Route", "children": [{"name": "A", "position": [0, 0, 6]}, {"name": "B", "position": [6, 0, 6]},
        {"name": "C", "position": [6, 0, 0]}]},
      {"name": "Walker", "position": [0, 0, 0], "components": [)" +
             body + R"(
        {"type": "ClipPlayer", "fields": {"clips": ["dog_walk", "dog_bite"]}},
        {"type": "PatrolBehavior", "fields": {"speed": 2, "turnSpeed": 90, "arriveDistance": 0.5, "walkClip": "dog_walk",
          "waypoints": )" +
             route + "}}]}",
         {40, 0, 40});
    walker = Get("Walker");
    patrol = walker->Get<PatrolBehavior>();
  }
  Vec3 At() const { return walker->transform().position(); }
  eng::SceneObject* walker = nullptr;
  PatrolBehavior* patrol = nullptr;
};

struct BodyCase {
  const char* name;
  bool body;
};
class LoopTest : public WalkerTest, public testing::WithParamInterface<BodyCase> {};

TEST_P(LoopTest, ItWalksTheLoopInOrderAtItsSpeedAndStartsOverAtTheFirst) {
  Walker(GetParam().body);
  Frames(30);
  // Straight at A, at 2 units a second.
  EXPECT_NEAR(At().z, 1.0f, 0.1f);
  EXPECT_NEAR(At().x, 0.0f, 0.02f);
  EXPECT_TRUE(walker->Get<eng::ClipPlayer>()->IsPlaying("dog_walk"));
  std::vector<int> order{patrol->currentWaypoint()};
  for (int i = 0; i < 60 * 30; ++i) {
    Frames(1);
    if (patrol->currentWaypoint() != order.back()) order.push_back(patrol->currentWaypoint());
    if (order.size() == 5) break;
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1})) << "A, B, C, then A again";
}

INSTANTIATE_TEST_SUITE_P(Movers, LoopTest, testing::Values(BodyCase{"Transform", false}, BodyCase{"Body", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalkerTest, ItTurnsNoFasterThanItsTurnSpeed) {
  // The only waypoint is behind it: a half turn at 90 degrees a second takes two seconds.
  Load(R"({"name": "Behind", "position": [0, 0, -8]},
    {"name": "Walker", "components": [{"type": "PatrolBehavior", "fields": {"speed": 1, "turnSpeed": 90, "waypoints": ["Behind"]}}]})",
       {40, 0, 40});
  walker = Get("Walker");
  float last = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    const float yaw = walker->transform().angles().y;
    EXPECT_LE(std::fabs(eng::DeltaAngle(last, yaw)), 90 * kDt + 1e-3f) << "frame " << i;
    last = yaw;
  }
  EXPECT_NEAR(std::fabs(eng::DeltaAngle(0, last)), 90, 1.0f) << "a quarter turn after one second";
}

TEST_F(WalkerTest, SwitchedOffItLeavesTheObjectAndItsClipsAlone) {
  Walker(false);
  Frames(10);
  patrol->SetEnabled(false);
  auto* clips = walker->Get<eng::ClipPlayer>();
  clips->Play("dog_bite", eng::PlayScope::Everything);
  const Vec3 at = At();
  const float yaw = walker->transform().angles().y;
  Frames(60);
  EXPECT_TRUE(Near(At(), at));
  EXPECT_EQ(walker->transform().angles().y, yaw);
  EXPECT_TRUE(clips->IsPlaying("dog_bite")) << "its clip is not played over";
  // Switched on again it walks on and plays its walk over what was playing.
  patrol->SetEnabled(true);
  Frames(30);
  EXPECT_GT(eng::Length(At() - at), 0.5f);
  EXPECT_TRUE(clips->IsPlaying("dog_walk"));
  // While it walks, a clip played over the walk gives way to it again.
  clips->Play("dog_bite", eng::PlayScope::Everything);
  Frames(1);
  EXPECT_TRUE(clips->IsPlaying("dog_walk"));
}

struct GoneCase {
  const char* name;
  std::string route;
  bool moves;
};
class GoneTest : public WalkerTest, public testing::WithParamInterface<GoneCase> {};

TEST_P(GoneTest, WaypointsThatAreGoneAreSkipped) {
  const GoneCase& c = GetParam();
  Walker(false, c.route);
  world.Destroy(Get("Route/A"));
  Frames(1);  // removed at the end of the frame
  const Vec3 start = At();
  Frames(60);
  if (c.moves) {
    // Straight on to B (6, 0, 6), the first one left.
    const Vec3 at = At();
    EXPECT_GT(eng::Length(at), 1.0f);
    EXPECT_NEAR(std::atan2(at.x, at.z), std::atan2(6.0f, 6.0f), 0.35f);
  } else {
    EXPECT_TRUE(Near(At(), start)) << "nowhere to go: it stands still";
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, GoneTest,
                         testing::Values(GoneCase{"OneGone", R"(["Route/A", "Route/B", "Route/C"])", true},
                                         GoneCase{"AllGone", R"(["Route/A"])", false},
                                         GoneCase{"NoneGiven", "[]", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
