// Lets a scene ask the music object to play another clip: a button binds
// switchAudio with the clip's file name under sounds/. The clip starts from
// its beginning at full volume, without a fade. fadeToAudio changes the tune
// the way the pass-through scene does: the old one fades out, the new one
// starts and fades in, run by the music object itself so a scene load on the
// same press does not cut it short. No music object ("SoundManager" not
// there, or without its clip switcher): nothing changes.
#pragma once

#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/component.h"

namespace game {

class SoundManagerSwichAudio : public eng::Component {
 public:
  // ---- operations ----
  void switchAudio(std::shared_ptr<eng::Sound> clip);
  // For buttons: the clip by file name ("level_music.ogg").
  void switchAudioByName(const std::string& clip_name);
  // The tune changed with the music object's fades (CallingFunction::SwitchAudioClip).
  void fadeToAudio(const std::string& clip_name);
};

}  // namespace game
