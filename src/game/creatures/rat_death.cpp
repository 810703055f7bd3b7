// The catch runs in the order the counters' readers expect: switch the rat
// off, play the clip, schedule the removal, close the trigger, then count.
// Only the cat (tag "Player") catches; any other collider passes through.
// The mission counters rise whichever mission is played; each mission reads
// its own and resets them itself.
#include "game/creatures/rat_death.h"

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "game/creatures/creature_sound.h"
#include "game/creatures/rat_activation.h"
#include "game/creatures/rat_ai.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<RatDeath>("RatDeath", [](auto& c) {
  c.Field("ratActivation", &RatDeath::ratActivation);
  c.Field("ratAI", &RatDeath::ratAI);
  c.Field("deathAnim", &RatDeath::deathAnim);
  c.Field("model", &RatDeath::model);
  c.Field("deathSound", &RatDeath::deathSound);
  c.Field("catchPuff", &RatDeath::catchPuff);
});

namespace {

eng::ClipPlayer* ClipPlayer(const eng::Ref<eng::SceneObject>& model) {
  return model ? model->Get<eng::ClipPlayer>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Before the first frame

void RatDeath::OnFirstFrame() {
  if (eng::ClipPlayer* animation = ClipPlayer(model))
    if (eng::ClipTrack* state = animation->Track(deathAnim)) state->wrapMode = eng::ClipWrap::Once;
}

// ---------------------------------------------------------------------------
// Notices

void RatDeath::OnZoneEnter(eng::Shape& other) {
  if (!other.sceneObject() || !other.sceneObject()->HasTag(kPlayerTag)) return;

  if (RatActivation* activation = ratActivation.Get()) activation->SetEnabled(false);
  if (RatAI* patrol = ratAI.Get()) patrol->SetEnabled(false);
  if (eng::ClipPlayer* animation = ClipPlayer(model)) animation->Play(deathAnim);
  world().Destroy(sceneObject(), kCaughtRatLifetime);

  // The contact volume closes, so no further contact is reported.
  for (auto* box : sceneObject()->GetAll<eng::BoxShape>())
    if (box->isZone) box->SetEnabled(false);
  if (auto* body = sceneObject()->Get<eng::Body>()) body->locks = eng::BodyLocks::LockTurn;

  Mission1ManagerGameWide::deathCounter += 1;
  Mission2ManagerGameWide::deathCounter += 1;
  Mission3ManagerGameWide::deathCounter += 1;

  const std::string& tag = sceneObject()->tag;
  Mission3GameOverGameWide::tagCheck = tag;
  if (tag == kGrayTag)
    Mission3GameOverGameWide::grayratCounter += 1;
  else if (tag == kBrownTag)
    Mission3GameOverGameWide::brownratCounter += 1;
  else if (tag == kBlackTag)
    Mission3GameOverGameWide::blackratCounter += 1;
  else if (tag == kWhiteTag)
    Mission3GameOverGameWide::whiteratCounter += 1;

  if (soundHit) {
    PlayAudioClip(deathSound, transform().position(), 1);
    soundHit = false;
  }
  // What the player sees of the catch: a puff where the rat was (it carries its own chime).
  if (eng::SceneObject* puff = catchPuff.Get()) world().Copy(puff, transform().position(), eng::Euler(0, 0, 0));
}

// ---------------------------------------------------------------------------
// Operations

void RatDeath::PlayAudioClip(std::shared_ptr<eng::Sound> clip, eng::Vec3 position, float volume) {
  PlayCreatureSound(*this, clip, position, volume);
}

}  // namespace game
