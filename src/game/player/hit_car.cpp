// Every collision makes one more copy, at the car's position and rotation.
#include "game/player/hit_car.h"

#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<HitCar>("HitCar", [](auto& c) { c.Field("cat", &HitCar::cat); });

void HitCar::OnContactStart(const eng::Contact& /*collision*/) {
  if (eng::SceneObject* original = cat.Get()) world().Copy(original, transform().position(), transform().rotation());
}

}  // namespace game
