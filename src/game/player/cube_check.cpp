// Any shape entering the trigger turns the object; its forward then
// points at cameraMy's position.
#include "game/player/cube_check.h"

#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered =
    eng::RegisterComponent<CubeCheck>("CubeCheck", [](auto& c) { c.Field("cameraMy", &CubeCheck::cameraMy); });

void CubeCheck::OnZoneEnter(eng::Shape& /*other*/) {
  if (eng::SceneObject* camera = cameraMy.Get()) transform().TurnToward(camera->transform().position());
}

}  // namespace game
