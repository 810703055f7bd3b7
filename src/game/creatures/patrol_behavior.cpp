// Walks on the ground plane: height is left to the physics (a dog or a
// person stands on the street under gravity), so a waypoint's height does
// not matter. The object turns at `turnSpeed` towards the waypoint and walks
// along its facing, so corners are rounded rather than cut. A body on the
// object is moved with it; without one the transform is moved. Waypoints
// that are gone are skipped; with none left the walker stands still.
#include "game/creatures/patrol_behavior.h"

#include <cmath>

#include "engine/animation.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace game {

const bool PatrolBehavior::kRegistered = eng::RegisterComponent<PatrolBehavior>("PatrolBehavior", [](auto& c) {
  c.Field("waypoints", &PatrolBehavior::waypoints);
  c.Field("speed", &PatrolBehavior::speed);
  c.Field("turnSpeed", &PatrolBehavior::turnSpeed);
  c.Field("arriveDistance", &PatrolBehavior::arriveDistance);
  c.Field("walkClip", &PatrolBehavior::walkClip);
  c.Reading("waypoint", &PatrolBehavior::index_);  // the one being walked to
});

namespace {

constexpr float kWalkFade = 0.2f;

eng::Vec3 Flat(eng::Vec3 v) { return {v.x, 0, v.z}; }

}  // namespace

// ---------------------------------------------------------------------------
// Switched on

void PatrolBehavior::OnSwitchOn() {
  if (walkClip.empty()) return;
  if (auto* animation = sceneObject()->Get<eng::ClipPlayer>())
    animation->BlendTo(walkClip, kWalkFade, eng::PlayScope::Everything);
}

// ---------------------------------------------------------------------------
// Every frame

void PatrolBehavior::OnFrame() {
  const int n = static_cast<int>(waypoints.size());
  if (n == 0) return;
  // The next waypoint that still exists.
  eng::SceneObject* target = nullptr;
  for (int tries = 0; tries < n && !target; ++tries) {
    index_ = ((index_ % n) + n) % n;
    target = waypoints[index_].Get();
    if (!target) ++index_;
  }
  if (!target) return;

  eng::Transform& t = transform();
  eng::Vec3 to_target = Flat(target->transform().position() - t.position());
  if (eng::Length(to_target) <= arriveDistance) {
    index_ = (index_ + 1) % n;
    return;
  }
  const float dt = world().clock.frameTime;

  // Turn the heading towards the waypoint, at most turnSpeed * dt.
  const float yaw = t.angles().y;
  const float want = std::atan2(to_target.x, to_target.z) * 57.29578f;
  const float step = turnSpeed * dt;
  const float delta = eng::Clamp(eng::DeltaAngle(yaw, want), -step, step);
  t.SetRotation(eng::Euler(0, yaw + delta, 0));

  const eng::Vec3 next = t.position() + t.forward() * (speed * dt);
  if (auto* body = sceneObject()->Get<eng::Body>())
    body->MoveTo(next);
  else
    t.SetPosition(next);
  KeepWalkClip();
}

// Something else (a pursuer, a call) may have played over the walk clip.
void PatrolBehavior::KeepWalkClip() {
  if (walkClip.empty()) return;
  auto* animation = sceneObject()->Get<eng::ClipPlayer>();
  if (animation && !animation->IsPlaying(walkClip)) animation->BlendTo(walkClip, kWalkFade, eng::PlayScope::Everything);
}

}  // namespace game
