// Assumes the clip is loaded (scene files load sounds when they are read); a
// missing clip plays nothing and makes no object. A creature without an
// audio source is heard only from the temporary object.
#include "game/creatures/creature_sound.h"

#include "engine/audio.h"
#include "engine/world.h"

namespace game {

eng::GameObject* PlayCreatureSound(eng::Component& creature, const std::shared_ptr<eng::AudioClip>& clip,
                                   eng::Vec3 position, float volume) {
  if (!clip) return nullptr;
  eng::World& world = creature.world();

  eng::GameObject* one_shot = world.CreateObject("One shot audio");
  one_shot->transform().SetPosition(position);
  world.BeginBatch();
  auto* source = one_shot->AddComponent<eng::AudioSource>();
  source->clip = clip;
  source->volume = volume;
  source->minDistance = kOneShotMinDistance;
  source->spatialBlend = 1;
  source->playOnAwake = false;
  world.EndBatch();
  source->Play();

  if (auto* own = creature.gameObject()->GetComponent<eng::AudioSource>()) own->PlayOneShot(clip, kOwnSourceVolumeScale);

  world.Destroy(one_shot, clip->length());
  return one_shot;
}

}  // namespace game
