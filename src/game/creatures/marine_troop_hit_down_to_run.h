// A dog's pursuit: turns to the cat and runs at it; within attackDist it
// bites, one point of the cat's health (GameManagerMy::PlayerHealth) per
// frame, with a bite sound every 2 s. The first time a dog reaches the cat
// it pauses for 2 s, and while any dog's pause runs no dog starts a pause
// or a chase step (the flags are shared by every dog). Switched on and off
// only by the dog's ActivationCodeHitDown.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "game/core/game_wide.h"

namespace eng {
class Sound;
class ClipPlayer;
class Body;
}  // namespace eng

namespace game {

class MarineTroopHitDownToRun : public eng::Component, public MarineTroopHitDownToRunGameWide {
 public:
  // ---- designer fields ----
  float attackDist = 5;                       // biting distance
  int zombieActivationDistance = 30;          // acts only while the cat is this near zombieForDist
  eng::Ref<eng::SceneObject> zombieForDist;   // reference point of the activation distance
  float localSpeed = 0.5f;                    // running speed now; 0 while biting
  std::string moveAnim;                       // run clip, looped
  std::string attackAnim;                     // bite clip, looped
  std::shared_ptr<eng::Sound> zombieAttack1;  // bite sound
  eng::Ref<eng::SceneObject> model;           // the body whose clip player plays both clips
  eng::Ref<eng::SceneObject> _me;             // turned and measured; the dog itself unless set

  void OnFirstFrame() override;
  void OnFrame() override;

  // ---- scheduled by the dog itself ----
  void ReloadAnimStop();    // the first-contact pause is over
  void SoliderHitPlayer();  // the bite sound may play again

  // ---- read by tests ----
  bool hasPaused() const { return isEnemyReloadComplete; }
  bool soundArmed() const { return checkAudio; }
  float runningSpeed() const { return tempspeed; }

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  void TurnAndRun();
  void Attack();
  eng::Routine AttackAnimation();
  void PlayAudioClip(std::shared_ptr<eng::Sound> clip, eng::Vec3 position, float volume);
  float DistanceToCat() const;
  eng::ClipPlayer* ModelAnimation() const;
  void SetBodyConstraintsAll(bool frozen);

  float tempspeed = 0.5f;              // the running speed to restore
  eng::Ref<eng::SceneObject> player;   // the cat
  bool checkAudio = true;              // the bite sound may play
  bool isEnemyReloadComplete = false;  // this dog has had its first-contact pause
};

inline constexpr float kDogTurnRate = 9;      // fraction of the turn per second
inline constexpr float kDogPauseSeconds = 2;  // the first-contact pause
inline constexpr float kBiteSoundEvery = 2;   // seconds
inline constexpr float kBiteFade = 0.3f;

// Whether the cat carries the timed mission's completion component with its
// flag set (biting then no longer costs health). Looked up by class name,
// so the dogs need no mission code.
bool TimedMissionCompleteOn(const eng::SceneObject& cat);

}  // namespace game
