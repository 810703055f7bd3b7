// A rat's patrol: a loop of patrol points, a random rest at each one with a
// random idle clip, a random walk clip on every departure. It starts
// disabled; the wake-up (RatActivation) switches it on when the cat first
// comes near and the catch (RatDeath) switches it off for good. While the
// game is paused (GamePlay::isPause) the rat is frozen in place.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace eng {
class ClipPlayer;
class Body;
}  // namespace eng

namespace game {

class RatAI : public eng::Component {
 public:
  enum class PatrolBehaviorState { MovingToNextPatrolPoint = 0, WaitingForNextMove = 1 };

  // ---- designer fields ----
  std::vector<eng::Ref<eng::SceneObject>> patrolPoints;  // only their positions are used
  float patrolWalkSpeed = 2;                             // units per second
  std::vector<std::string> patrolWalkAnimationList;      // clip names
  std::vector<std::string> patrolIdleAnimationList;      // clip names
  float delayAtPatrolPointMin = 2;                       // seconds
  float delayAtPatrolPointMax = 5;                       // seconds

  void OnFirstFrame() override;
  void OnFrame() override;

  // ---- read by tests and the dump ----
  PatrolBehaviorState state() const { return patrolBehaviorState; }
  int pointIndex() const { return patrolPointIndex; }
  float restLeft() const { return timeToWaitBeforeNextMove; }

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  void PlayRandomWalkAnimation();
  void PlayRandomIdleAnimation();
  void PlayRandom(const std::vector<std::string>& clips);
  eng::Vec3 GetCurrentDestination() const;
  void ChooseNextDestination();
  void UpdateMovingToNextPatrolPoint();
  void UpdateWaitingForNextMove();

  PatrolBehaviorState patrolBehaviorState = PatrolBehaviorState::MovingToNextPatrolPoint;
  int patrolPointIndex = 0;
  float timeToWaitBeforeNextMove = -1;
};

}  // namespace game
