// Assumes the clip is loaded (scene files load sounds when they are read); a
// missing clip plays nothing and makes no object. A creature without an
// audio source is heard only from the temporary object.
#include "game/creatures/creature_sound.h"

#include "engine/audio.h"
#include "engine/world.h"

namespace game {

eng::SceneObject* PlayCreatureSound(eng::Component& creature, const std::shared_ptr<eng::Sound>& clip,
                                    eng::Vec3 position, float volume) {
  if (!clip) return nullptr;
  eng::World& world = creature.world();

  eng::SceneObject* one_shot = world.CreateObject("One shot audio");
  one_shot->transform().SetPosition(position);
  world.BeginBatch();
  auto* source = one_shot->Attach<eng::Speaker>();
  source->clip = clip;
  source->volume = volume;
  source->minDistance = kOneShotMinDistance;
  source->placed = 1;
  source->autoPlay = false;
  world.EndBatch();
  source->Play();

  if (auto* own = creature.sceneObject()->Get<eng::Speaker>()) own->PlayOnce(clip, kOwnSourceVolumeScale);

  world.Destroy(one_shot, clip->length());
  return one_shot;
}

}  // namespace game
