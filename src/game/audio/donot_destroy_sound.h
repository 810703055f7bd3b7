// Keeps the music object alive across scene loads, once per run of the app.
//
// The first instance outside the splash scene is kept until the app quits;
// an instance in the splash scene (isThisSplashScreenScene) is always kept.
// A later instance (a menu scene entered again brings its own music object)
// is not kept and stays quiet: its object is switched off, so it neither
// plays its own copy of the music over the kept one nor answers to the name
// "SoundManager". When it brought a different tune than the kept object is
// playing, the kept object takes that tune over, so each scene still sounds
// as its designer set it, one music at a time.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "game/core/game_wide.h"

namespace game {

class DonotDestroySound : public eng::Component, public DonotDestroySoundGameWide {
 public:
  // ---- designer fields ----
  bool isThisSplashScreenScene = false;

  void OnCreate() override;

  // The object kept by the first non-splash instance of this run (null before).
  static eng::SceneObject* KeptObject() { return kept_.Get(); }

 private:
  void HandOverTune();
  static inline eng::Ref<eng::SceneObject> kept_;
};

}  // namespace game
