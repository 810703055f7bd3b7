// The clip switcher of the music object (the scene object "SoundManager",
// kept across scene loads). It sits beside the object's audio source: before
// its first frame it starts `clip1`, and it switches clips with a fade-out,
// a pause as long as the fade and a fade-in over the new clip.
//
// The fades run on this component, so they go on through scene loads even
// when a component of an unloaded scene started the switch; a switch whose
// own runner is destroyed during the pause leaves the music faded out on the
// old clip.
#pragma once

#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace game {

class CallingFunction : public eng::Component {
 public:
  // ---- designer fields ----
  std::shared_ptr<eng::Sound> clip1;  // started before the first frame
  std::shared_ptr<eng::Sound> clip2;  // what SwitchAudioClip() switches to
  float TimeForFadeInOut = 0.5f;      // every fade's length, and the pause between them

  void OnFirstFrame() override;

  // ---- operations ----
  // Volume 1, the clip set and played from its beginning.
  void StartMenuSound();
  void StartMenuSound(std::shared_ptr<eng::Sound> clip);
  // The switch to `clip2` (or `clip`) as a timed sequence; the caller starts it.
  eng::Routine SwitchAudioClip();
  eng::Routine SwitchAudioClip(std::shared_ptr<eng::Sound> clip);
  // For buttons: starts the switch here, to the clip of that file name under
  // sounds/ ("" for `clip2`).
  void SwitchAudioClipOp(const std::string& clip_name);
  void FadeOutFullCurrentClip();
  // Loads the pass-through scene "EmptyScene".
  void PlayNextScene();

  // The audio source beside this component (null, and a log line once, when there is none).
  eng::Speaker* source();

 private:
  bool reported_missing_source_ = false;
};

}  // namespace game
