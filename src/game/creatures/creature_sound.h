// The creatures' sound routine: a catch or a bite is heard twice at once,
// from a short-lived "One shot audio" object at the creature's position and
// as a one-shot on the creature's own audio source at volume scale 2.
#pragma once

#include <memory>

#include "engine/math.h"

namespace eng {
class Sound;
class Component;
class SceneObject;
}  // namespace eng

namespace game {

inline constexpr float kOneShotMinDistance = 20;  // full volume up to here
inline constexpr float kOwnSourceVolumeScale = 2;

// Plays `clip` at `position` with `volume` on a new "One shot audio" object
// (destroyed after the clip's length) and once on `creature`'s own audio
// source. Returns the temporary object (null when there is no clip).
eng::SceneObject* PlayCreatureSound(eng::Component& creature, const std::shared_ptr<eng::Sound>& clip,
                                    eng::Vec3 position, float volume);

}  // namespace game
