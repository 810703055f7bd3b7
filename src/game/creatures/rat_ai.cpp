// The rat's patrol. Assumes the scene gives the rat at least one patrol
// point and at least one clip in each list (the patrol has no behaviour for
// empty lists: it stands still and plays nothing, and says so once in the
// log). Arrival is judged by a 5-unit radius, so a rat never walks onto a
// point; it turns to the next one from up to 5 units away. Moves are direct
// displacements of the rat's position, not forces; the body only follows.
#include "game/creatures/rat_ai.h"

#include "engine/animation.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "game/core/game_wide.h"

namespace game {

const bool RatAI::kRegistered = eng::RegisterComponent<RatAI>("RatAI", [](auto& c) {
  c.Field("patrolPoints", &RatAI::patrolPoints);
  c.Field("patrolWalkSpeed", &RatAI::patrolWalkSpeed);
  c.Field("patrolWalkAnimationList", &RatAI::patrolWalkAnimationList);
  c.Field("patrolIdleAnimationList", &RatAI::patrolIdleAnimationList);
  c.Field("delayAtPatrolPointMin", &RatAI::delayAtPatrolPointMin);
  c.Field("delayAtPatrolPointMax", &RatAI::delayAtPatrolPointMax);
  c.Reading("state", [](const RatAI& r) {
    return r.state() == RatAI::PatrolBehaviorState::MovingToNextPatrolPoint ? "MovingToNextPatrolPoint"
                                                                            : "WaitingForNextMove";
  });
  c.Reading("patrolPoint", &RatAI::patrolPointIndex);
  c.Reading("restLeft", &RatAI::timeToWaitBeforeNextMove);
});

namespace {

constexpr float kArriveDistance = 5;
constexpr float kClipFade = 0.2f;

}  // namespace

// ---------------------------------------------------------------------------
// Before the first frame (the first frame after the wake-up)

void RatAI::OnFirstFrame() {
  patrolBehaviorState = PatrolBehaviorState::MovingToNextPatrolPoint;
  patrolPointIndex = 0;
  timeToWaitBeforeNextMove = -1;
  PlayRandomWalkAnimation();
  GamePlayGameWide::isPause = false;
  if (patrolPoints.empty() || patrolWalkAnimationList.empty() || patrolIdleAnimationList.empty())
    world().log.Line("RatAI on '" + sceneObject()->Path() +
                     "': needs at least one patrol point and one walk and one idle clip; the rat stays where it is");
}

// ---------------------------------------------------------------------------
// Every frame

void RatAI::OnFrame() {
  auto* body = sceneObject()->Get<eng::Body>();
  if (GamePlayGameWide::isPause) {
    if (body) body->locks = eng::BodyLocks::LockAll;
    if (auto* animation = sceneObject()->Get<eng::ClipPlayer>()) animation->Stop();
    return;
  }
  if (body) body->locks = eng::BodyLocks::None;
  if (patrolPoints.empty()) return;

  switch (patrolBehaviorState) {
    case PatrolBehaviorState::MovingToNextPatrolPoint:
      UpdateMovingToNextPatrolPoint();
      break;
    case PatrolBehaviorState::WaitingForNextMove:
      UpdateWaitingForNextMove();
      break;
  }
}

// ---------------------------------------------------------------------------
// Steps

void RatAI::UpdateMovingToNextPatrolPoint() {
  eng::Transform& t = transform();
  const eng::Vec3 destination = GetCurrentDestination();
  const eng::Vec3 to_point = destination - t.position();
  // Height included: a point above or below tilts the rat onto the straight line to it.
  if (eng::Length(to_point) > 0) t.SetRotation(eng::LookRotation(to_point));
  t.Translate(t.forward() * (patrolWalkSpeed * world().clock.frameTime));

  if (eng::Length(destination - t.position()) < kArriveDistance) {
    timeToWaitBeforeNextMove = world().random.Between(delayAtPatrolPointMin, delayAtPatrolPointMax);
    patrolBehaviorState = PatrolBehaviorState::WaitingForNextMove;
    PlayRandomIdleAnimation();
  }
}

void RatAI::UpdateWaitingForNextMove() {
  timeToWaitBeforeNextMove -= world().clock.frameTime;
  if (timeToWaitBeforeNextMove < 0) {
    ChooseNextDestination();
    patrolBehaviorState = PatrolBehaviorState::MovingToNextPatrolPoint;
    PlayRandomWalkAnimation();
  }
}

eng::Vec3 RatAI::GetCurrentDestination() const {
  const eng::SceneObject* point = patrolPoints[patrolPointIndex].Get();
  // A point removed from the scene holds the rat where it stands.
  return point ? point->transform().position() : transform().position();
}

void RatAI::ChooseNextDestination() {
  patrolPointIndex = patrolPointIndex + 1;
  if (patrolPointIndex >= static_cast<int>(patrolPoints.size())) patrolPointIndex = 0;
}

// ---------------------------------------------------------------------------
// Clips

void RatAI::PlayRandomWalkAnimation() { PlayRandom(patrolWalkAnimationList); }
void RatAI::PlayRandomIdleAnimation() { PlayRandom(patrolIdleAnimationList); }

void RatAI::PlayRandom(const std::vector<std::string>& clips) {
  if (clips.empty()) return;
  const int i = world().random.Between(0, static_cast<int>(clips.size()));
  if (auto* animation = sceneObject()->Get<eng::ClipPlayer>())
    animation->BlendTo(clips[i], kClipFade, eng::PlayScope::Everything);
}

}  // namespace game
