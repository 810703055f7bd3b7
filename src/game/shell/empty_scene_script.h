// The pass-through scene "EmptyScene": before its first frame it asks the
// music object ("SoundManager") for its clip switch (fade out, pause, fade in
// over the second clip), run as a timed sequence of its own, so leaving the
// scene before the pause is over leaves the music faded out. It loads no
// scene itself.
#pragma once

#include "engine/component.h"

namespace game {

class EmptySceneScript : public eng::Component {
 public:
  void OnFirstFrame() override;
};

}  // namespace game
