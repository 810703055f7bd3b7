// The street's small pieces: the destroyer volume, the poses, the limp
// people, the random girl, the cat's start places and the strolling walk.
#include "game/creatures/street_props.h"

#include <algorithm>

#include "engine/animation.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace game {

static const bool kRegisteredDestroyer = eng::RegisterComponent<DESTROYER>("DESTROYER", [](auto&) {});
static const bool kRegisteredPoses =
    eng::RegisterComponent<poses>("poses", [](auto& c) { c.Field("pose", &poses::pose); });
static const bool kRegisteredRagDoll = eng::RegisterComponent<RagDoll>("RagDoll", [](auto&) {});
static const bool kRegisteredGirls = eng::RegisterComponent<RandomGirlHandler>("RandomGirlHandler", [](auto& c) {
  c.Field("girl1", &RandomGirlHandler::girl1);
  c.Field("girl2", &RandomGirlHandler::girl2);
  c.Field("girl3", &RandomGirlHandler::girl3);
});
static const bool kRegisteredLocations = eng::RegisterComponent<CatLocations>(
    "CatLocations", [](auto& c) { c.Field("catLocations", &CatLocations::catLocations); });
static const bool kRegisteredStroll = eng::RegisterComponent<StrollAhead>("StrollAhead", [](auto& c) {
  c.Field("speed", &StrollAhead::speed);
  c.Field("whileClip", &StrollAhead::whileClip);
});

// ---------------------------------------------------------------------------
// DESTROYER: whatever enters goes, the cat included.

void DESTROYER::OnZoneEnter(eng::Shape& other) {
  if (eng::SceneObject* o = other.sceneObject()) world().Destroy(o);
}

// ---------------------------------------------------------------------------
// poses: a number above 17 becomes a random pose among the first sixteen.
// A number of 0 or less names no pose; the person keeps the entry state and
// the log says which object is wrong.

void poses::OnFirstFrame() {
  if (pose > kPoseCount) pose = world().random.Between(1, kPoseCount);
  if (pose < 1) {
    world().log.Line("poses on '" + sceneObject()->Path() + "': pose " + std::to_string(pose) +
                     " names no pose (1 to 17); the person keeps standing");
    return;
  }
  if (auto* animator = sceneObject()->GetBelow<eng::ClipMachine>()) animator->Play(posename[pose - 1]);
}

// ---------------------------------------------------------------------------
// RagDoll: once the delay is over the state machine stops and the limbs'
// bodies stop following it and fall, held by their joints. Repeated every
// later frame, so a state machine switched on again is switched off again.

void RagDoll::OnFirstFrame() { time = world().random.Between(1.0f, 4.0f); }

void RagDoll::OnFrame() {
  counter += world().clock.frameTime;
  if (counter <= time) return;
  if (auto* animator = sceneObject()->GetBelow<eng::ClipMachine>()) animator->SetEnabled(false);
  for (auto* body : sceneObject()->GetAllBelow<eng::Body>())
    if (body->kinematic) {
      body->kinematic = false;
      body->Wake();
    }
}

// ---------------------------------------------------------------------------
// RandomGirlHandler

void RandomGirlHandler::OnFirstFrame() {
  val = world().random.Between(0, 3);
  const eng::Ref<eng::SceneObject>* girls[] = {&girl1, &girl2, &girl3};
  if (eng::SceneObject* girl = girls[val]->Get()) girl->SetActiveOwn(true);
}

// ---------------------------------------------------------------------------
// CatLocations

void CatLocations::OnFirstFrame() {
  if (catLocations.empty()) return;
  const int k = world().random.Between(0, static_cast<int>(catLocations.size()));
  if (eng::SceneObject* place = catLocations[k].Get()) transform().SetPosition(place->transform().position());
}

// ---------------------------------------------------------------------------
// StrollAhead: the street people's walk. A kinematic body on the person
// travels with it.

void StrollAhead::OnFrame() {
  auto* animation = sceneObject()->Get<eng::ClipPlayer>();
  if (!animation || (!whileClip.empty() && !animation->IsPlaying(whileClip))) return;
  transform().Translate(transform().forward() * (speed * world().clock.frameTime));
}

}  // namespace game
