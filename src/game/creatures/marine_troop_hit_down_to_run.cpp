// The pursuer's frame, in order: pose step, activation gate, first-contact
// pause, chase, held back, bite. Each step after the pose ends the frame.
// The distance to the cat is measured afresh at every test, because the
// pose step already moved the dog. Health loss counts frames, not seconds:
// at a time scale of 0 a biting dog neither turns nor moves, yet still
// takes a point per frame, and its bite-sound re-arm waits for time.
//
// With no zombieForDist the activation gate is open (the dog acts wherever
// the cat is); with no model the clips are skipped.
#include "game/creatures/marine_troop_hit_down_to_run.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "game/creatures/creature_sound.h"

namespace game {

const bool MarineTroopHitDownToRun::kRegistered =
    eng::RegisterComponent<MarineTroopHitDownToRun>("MarineTroopHitDownToRun", [](auto& c) {
      c.Field("attackDist", &MarineTroopHitDownToRun::attackDist);
      c.Field("zombieActivationDistance", &MarineTroopHitDownToRun::zombieActivationDistance);
      c.Field("zombieForDist", &MarineTroopHitDownToRun::zombieForDist);
      c.Field("localSpeed", &MarineTroopHitDownToRun::localSpeed);
      c.Field("moveAnim", &MarineTroopHitDownToRun::moveAnim);
      c.Field("attackAnim", &MarineTroopHitDownToRun::attackAnim);
      c.Field("zombieAttack1", &MarineTroopHitDownToRun::zombieAttack1);
      c.Field("model", &MarineTroopHitDownToRun::model);
      c.Field("_me", &MarineTroopHitDownToRun::_me);
      c.Op("ReloadAnimStop", &MarineTroopHitDownToRun::ReloadAnimStop);
      c.Op("SoliderHitPlayer", &MarineTroopHitDownToRun::SoliderHitPlayer);
      // The chase as the dog sees it; the flags all dogs share are game-wide values.
      c.Reading("firstContactPaused", &MarineTroopHitDownToRun::isEnemyReloadComplete);
      c.Reading("biteSoundArmed", &MarineTroopHitDownToRun::checkAudio);
      c.Reading("runSpeedToRestore", &MarineTroopHitDownToRun::tempspeed);
      c.Reading("cat", &MarineTroopHitDownToRun::player);
      c.Reading("catDistance", [](const MarineTroopHitDownToRun& d) {
        float to_cat = d.DistanceToCat();
        return std::isfinite(to_cat) ? eng::FieldCodec<float>::Save(to_cat) : eng::Json();
      });
    });

bool TimedMissionCompleteOn(const eng::SceneObject& cat) {
  eng::Component* complete = cat.GetByName("Mission2Complete");
  if (!complete || !complete->classInfo()) return false;
  const eng::FieldInfo* flag = complete->classInfo()->FindField("ismissioncomplete");
  if (!flag) return false;
  const eng::Json value = flag->save(*complete);
  return value.is_boolean() && value.get<bool>();
}

// ---------------------------------------------------------------------------
// Before the first frame (the first engagement)

void MarineTroopHitDownToRun::OnFirstFrame() {
  player = world().FindTagged("Player");
  tempspeed = localSpeed;
  if (!_me) _me = sceneObject();
  if (eng::ClipPlayer* animation = ModelAnimation()) {
    if (eng::ClipTrack* s = animation->Track(moveAnim)) s->wrapMode = eng::ClipWrap::Loop;
    if (eng::ClipTrack* s = animation->Track(attackAnim)) s->wrapMode = eng::ClipWrap::Loop;
  }
}

// ---------------------------------------------------------------------------
// Every frame

void MarineTroopHitDownToRun::OnFrame() {
  eng::SceneObject* cat = player.Get();
  if (!cat || !_me) return;
  eng::ClipPlayer* animation = ModelAnimation();
  auto* body = sceneObject()->Get<eng::Body>();

  // 1. Pose step.
  if (DistanceToCat() >= attackDist) {
    if (animation) animation->Play(moveAnim);
    TurnAndRun();
    if (animation)
      if (eng::ClipTrack* s = animation->Track(attackAnim)) s->wrapMode = eng::ClipWrap::Loop;
  } else if (animation) {
    animation->Play(attackAnim);
    animation->Stop(moveAnim);
  }

  // 2. Activation gate.
  if (eng::SceneObject* reference = zombieForDist.Get()) {
    const float from_reference = eng::Length(cat->transform().position() - reference->transform().position());
    if (from_reference > static_cast<float>(zombieActivationDistance)) {
      SetBodyConstraintsAll(true);
      return;
    }
  }

  // 3. First-contact pause.
  if (DistanceToCat() <= attackDist && !isEnemyHitDown && !isEnemyReloadComplete) {
    isEnemyHitDown = true;
    if (animation) animation->Stop(attackAnim);
    CallLater("ReloadAnimStop", kDogPauseSeconds);
    SetBodyConstraintsAll(true);
    if (body) body->falls = false;
    isEnemyReloadComplete = true;
    return;
  }

  // 4. Chase.
  if (DistanceToCat() > attackDist && !isEnemyHitDown) {
    if (body) body->falls = true;
    if (animation &&
        (animation->IsPlaying("hit1") || animation->IsPlaying("fallBack") || animation->IsPlaying("fallToFace")))
      return;
    if (animation) animation->Stop(attackAnim);
    localSpeed = tempspeed;
    SetBodyConstraintsAll(false);
    TurnAndRun();
    if (animation) animation->Play(moveAnim);
    return;
  }

  // 5. Held back by another dog's pause.
  if (DistanceToCat() > attackDist) {
    if (animation)
      if (eng::ClipTrack* s = animation->Track(attackAnim)) s->layer = -1;
    localSpeed = tempspeed;
    return;
  }

  // 6. Bite.
  localSpeed = 0;
  StartRoutine(AttackAnimation());
  isAttck = true;
  Attack();
  if (!TimedMissionCompleteOn(*cat)) GameManagerMyGameWide::PlayerHealth -= 1;
  if (checkAudio) {
    PlayAudioClip(zombieAttack1, transform().position(), 1);
    checkAudio = false;
    CallLater("SoliderHitPlayer", kBiteSoundEvery);
  }
  SetBodyConstraintsAll(true);
}

// ---------------------------------------------------------------------------
// Scheduled

void MarineTroopHitDownToRun::ReloadAnimStop() { isEnemyHitDown = false; }

void MarineTroopHitDownToRun::SoliderHitPlayer() { checkAudio = true; }

// ---------------------------------------------------------------------------
// Steps

// Turns a share of the way to the cat, keeps only the heading, and moves
// the body forward at the current running speed.
void MarineTroopHitDownToRun::TurnAndRun() {
  eng::SceneObject* me = _me.Get();
  eng::SceneObject* cat = player.Get();
  if (!me || !cat) return;
  eng::Transform& t = me->transform();
  const float dt = world().clock.frameTime;
  const eng::Vec3 to_cat = cat->transform().position() - t.position();
  if (eng::Length(to_cat) > 0) t.SetRotation(eng::Slerp(t.rotation(), eng::LookRotation(to_cat), dt * kDogTurnRate));
  t.SetRotation(eng::Euler(0, t.angles().y, 0));

  const eng::Vec3 next = transform().position() + t.forward() * localSpeed * dt;
  if (auto* body = sceneObject()->Get<eng::Body>())
    body->MoveTo(next);
  else
    transform().SetPosition(next);
}

void MarineTroopHitDownToRun::Attack() { TurnAndRun(); }

eng::Routine MarineTroopHitDownToRun::AttackAnimation() {
  float length = 0;
  if (auto* animation = sceneObject()->Get<eng::ClipPlayer>()) {
    animation->BlendTo(attackAnim, kBiteFade);
    if (eng::ClipTrack* s = animation->Track(attackAnim)) length = s->length();
  }
  co_await eng::WaitSeconds{length};
}

void MarineTroopHitDownToRun::PlayAudioClip(std::shared_ptr<eng::Sound> clip, eng::Vec3 position, float volume) {
  PlayCreatureSound(*this, clip, position, volume);
}

// ---------------------------------------------------------------------------
// Helpers

float MarineTroopHitDownToRun::DistanceToCat() const {
  const eng::SceneObject* me = _me.Get();
  const eng::SceneObject* cat = player.Get();
  return me && cat ? eng::Length(cat->transform().position() - me->transform().position()) : eng::kInfinity;
}

eng::ClipPlayer* MarineTroopHitDownToRun::ModelAnimation() const {
  return model ? model->Get<eng::ClipPlayer>() : nullptr;
}

void MarineTroopHitDownToRun::SetBodyConstraintsAll(bool frozen) {
  if (auto* body = sceneObject()->Get<eng::Body>())
    body->locks = frozen ? eng::BodyLocks::LockAll : eng::BodyLocks::None;
}

}  // namespace game
