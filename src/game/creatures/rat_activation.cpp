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

void RatActivation::OnFirstFrame() { Player = world().FindTagged("Player"); }

void RatActivation::OnFrame() {
  eng::SceneObject* cat = Player.Get();
  eng::SceneObject* rat = enemy.Get();
  RatAI* patrol = ratAi.Get();
  if (!cat || !rat || !patrol) return;
  if (eng::Length(cat->transform().position() - rat->transform().position()) <= kRatWakeDistance)
    patrol->SetEnabled(true);
}

}  // namespace game
