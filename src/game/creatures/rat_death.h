// A rat's catch: when the cat enters the rat's trigger volume the rat stops,
// plays its death clip and squeak, and is destroyed 2 s later; the catch is
// counted in the game-wide mission and colour counters that every mission
// rule reads. Counted once: the trigger is switched off at the catch.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace eng {
class Sound;
}

namespace game {

class RatActivation;
class RatAI;

// The rat colour tags, spelled as the scenes and every rule use them.
inline constexpr const char* kGrayTag = "Gray";
inline constexpr const char* kBrownTag = "Brown";
inline constexpr const char* kBlackTag = "Black";
inline constexpr const char* kWhiteTag = "White";
inline constexpr const char* kPlayerTag = "Player";

class RatDeath : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<RatActivation> ratActivation;  // switched off on the catch
  eng::Ref<RatAI> ratAI;                  // switched off on the catch
  std::string deathAnim;                  // clip name, on model's clip player
  eng::Ref<eng::SceneObject> model;       // the rat's body, carrying the clip player
  std::shared_ptr<eng::Sound> deathSound;
  eng::Ref<eng::SceneObject> catchPuff;  // a template copied at the rat when it is caught (none: no puff)

  void OnFirstFrame() override;
  void OnZoneEnter(eng::Shape& other) override;

  // The creature sound routine (see creature_sound.h).
  void PlayAudioClip(std::shared_ptr<eng::Sound> clip, eng::Vec3 position, float volume);

  bool soundPending() const { return soundHit; }

 private:
  bool soundHit = true;  // the catch sound has not been played yet
};

inline constexpr float kCaughtRatLifetime = 2;

}  // namespace game
