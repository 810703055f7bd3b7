// Never switches the patrol off: once awake the rat patrols until caught.
// Without a cat in the scene, or without its two references, it does nothing.
#include "game/creatures/rat_activation.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/creatures/rat_ai.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<RatActivation>("RatActivation", [](auto& c) {
  c.Field("ratAi", &RatActivation::ratAi);
  c.Field("enemy", &RatActivation::enemy);
});

void RatActivation::Start() { Player = world().FindWithTag("Player"); }

void RatActivation::Update() {
  eng::GameObject* cat = Player.Get();
  eng::GameObject* rat = enemy.Get();
  RatAI* patrol = ratAi.Get();
  if (!cat || !rat || !patrol) return;
  if (eng::Length(cat->transform().position() - rat->transform().position()) <= kRatWakeDistance)
    patrol->SetEnabled(true);
}

}  // namespace game
