// Which music object lives on. `created` is the game-wide flag: it turns
// true with the first non-splash instance and stays so for the run.
#include "game/audio/donot_destroy_sound.h"

#include "engine/audio.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "game/audio/calling_function.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<DonotDestroySound>("DonotDestroySound", [](auto& c) {
  c.Field("isThisSplashScreenScene", &DonotDestroySound::isThisSplashScreenScene);
});

// ---------------------------------------------------------------------------
// When created

void DonotDestroySound::OnCreate() {
  if (isThisSplashScreenScene) {
    world().KeepAcrossLoads(sceneObject());
    return;
  }
  if (!created || !kept_) {
    world().KeepAcrossLoads(sceneObject());
    created = true;
    kept_ = sceneObject();
    return;
  }
  // One music object is already kept: this one stays an ordinary, silent
  // object of its scene.
  HandOverTune();
  sceneObject()->SetActiveOwn(false);
}

void DonotDestroySound::HandOverTune() {
  eng::SceneObject* kept = kept_.Get();
  auto* mine = sceneObject()->Get<CallingFunction>();
  auto* theirs = kept ? kept->Get<CallingFunction>() : nullptr;
  if (!mine || !theirs || !mine->clip1) return;
  eng::Speaker* playing = theirs->source();
  if (playing && playing->isPlaying() && playing->clip == mine->clip1) return;  // the same tune goes on
  // Back from a level: the level tune fades out and this scene's fades in.
  theirs->StartRoutine(theirs->SwitchAudioClip(mine->clip1));
}

}  // namespace game
