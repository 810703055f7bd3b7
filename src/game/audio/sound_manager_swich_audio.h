// Lets a scene ask the music object to play another clip: a button binds
// switchAudio with the clip's file name under sounds/. The clip starts from
// its beginning at full volume, without a fade. No music object ("SoundManager"
// not there, or without its clip switcher): nothing changes.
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
};

}  // namespace game
