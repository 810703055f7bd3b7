/*
 * Passes a notice to the pop-up queue using only object and operation names, giving false if the
 * object or call fails.
 */
#include "game/achievements/announce.h"

#include "engine/calls.h"
#include "engine/world.h"

namespace game::achievements {

bool Announce(eng::World& world, std::shared_ptr<eng::Texture> texture, float time, float speed) {
  eng::SceneObject* holder = world.FindNamed("WindowsManager");
  if (!holder) return false;
  return eng::CallOnObject(*holder, "AddWindow", std::move(texture), time, speed) == eng::CallResult::Called;
}

}  // namespace game::achievements
