// Finds the music object by name at the moment of the call, so the switch
// reaches the object kept from an earlier scene.
#include "game/audio/sound_manager_swich_audio.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/audio/calling_function.h"
#include "game/overlays/resources.h"

namespace game {

// Changes the music from a scene's button by passing a clip to the CallingFunction on the music
// object. Clip names are resolved through the audio service, and a name that fails is logged and
// leaves the music as it is.
static const bool kRegistered = eng::RegisterComponent<SoundManagerSwichAudio>("SoundManagerSwichAudio", [](auto& c) {
  // The operation keeps the name switchAudio but runs the version taking a file name.
  c.Op("switchAudio", &SoundManagerSwichAudio::switchAudioByName);
  c.Op("fadeToAudio", &SoundManagerSwichAudio::fadeToAudio);
});

void SoundManagerSwichAudio::switchAudio(std::shared_ptr<eng::Sound> clip) {
  eng::SceneObject* music = world().FindNamed("SoundManager");
  if (!music) return;
  if (auto* switcher = music->Get<CallingFunction>()) switcher->StartMenuSound(std::move(clip));
}

void SoundManagerSwichAudio::switchAudioByName(const std::string& clip_name) {
  std::string error;
  auto clip = world().GetService<eng::AudioService>().GetClip(clip_name, &error);
  if (!clip) {
    world().log.Line(Referrer(*this) + ": switchAudio: " + error);
    return;
  }
  switchAudio(std::move(clip));
}

// Looks for the switcher before the clip, so without one a bad name is not even logged.
void SoundManagerSwichAudio::fadeToAudio(const std::string& clip_name) {
  eng::SceneObject* music = world().FindNamed("SoundManager");
  auto* switcher = music ? music->Get<CallingFunction>() : nullptr;
  if (!switcher) return;
  std::string error;
  auto clip = world().GetService<eng::AudioService>().GetClip(clip_name, &error);
  if (!clip) {
    world().log.Line(Referrer(*this) + ": fadeToAudio: " + error);
    return;
  }
  // Without this test the same tune would fade out and start over.
  if (eng::Speaker* playing = switcher->source(); playing && playing->isPlaying() && playing->clip == clip)
    return;  // that tune is on already
  switcher->StartRoutine(switcher->SwitchAudioClip(std::move(clip)));
}

}  // namespace game
