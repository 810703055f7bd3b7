// The settings screen. A change of either toggle is stored in the frame it
// happens: the screen writes and saves both switches in every frame, changed
// or not.
#include "game/audio/soundmanager.h"

#include "engine/audio.h"
#include "engine/reflect.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/core/saved_keys.h"
#include "game/core/scenes.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<Soundmanager>("Soundmanager", [](auto& c) {
  c.Field("music", &Soundmanager::music);
  c.Field("sound", &Soundmanager::sound);
  c.Op("Menu", &Soundmanager::Menu);
});

// ---------------------------------------------------------------------------
// When created

void Soundmanager::OnCreate() {
  const bool music_on = keys::NormaliseSwitch(world(), keys::kMusicOn, keys::Volume::Follow);
  if (eng::Toggle* t = music.Get()) t->SetIsOn(music_on);
  const bool sound_on = keys::NormaliseSwitch(world(), keys::kSoundOn, keys::Volume::Keep);
  if (eng::Toggle* t = sound.Get()) t->SetIsOn(sound_on);
}

// ---------------------------------------------------------------------------
// Every frame

void Soundmanager::OnFrame() {
  if (!world().hasPrefs()) return;
  eng::PrefStore& prefs = world().prefs();
  if (eng::Toggle* t = music.Get()) {
    prefs.SetString(keys::kMusicOn, t->isOn ? keys::kSwitchOn : keys::kSwitchOff);
    prefs.Save();
    world().GetService<eng::AudioService>().SetMasterVolume(t->isOn ? 1.0f : 0.0f);
  }
  if (eng::Toggle* t = sound.Get()) {
    prefs.SetString(keys::kSoundOn, t->isOn ? keys::kSwitchOn : keys::kSwitchOff);
    prefs.Save();
  }
}

// ---------------------------------------------------------------------------
// Operations

void Soundmanager::Menu() { world().SwitchScene(scenes::kMainMenu); }

}  // namespace game
