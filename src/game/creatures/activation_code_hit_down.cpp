// Runs every frame. A pursuing dog keeps pursuing however far the cat runs;
// only the call-off ends it, and a called-off dog engages again when the
// cat, no longer by a person, comes within 5 units.
#include "game/creatures/activation_code_hit_down.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "game/creatures/marine_troop_hit_down_to_run.h"
#include "game/creatures/patrol_behavior.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<ActivationCodeHitDown>("ActivationCodeHitDown", [](auto& c) {
  c.Field("PatrolBehaviorVar", &ActivationCodeHitDown::PatrolBehaviorVar);
  c.Field("TestingAI_stand_var", &ActivationCodeHitDown::TestingAI_stand_var);
});

void ActivationCodeHitDown::OnFirstFrame() {
  enemy = sceneObject();
  Player = world().FindTagged("Player");
}

void ActivationCodeHitDown::OnFrame() {
  eng::SceneObject* cat = Player.Get();
  eng::SceneObject* dog = enemy.Get();
  if (!cat || !dog) return;
  const float d = eng::Length(cat->transform().position() - dog->transform().position());
  PatrolBehavior* patrol = PatrolBehaviorVar.Get();
  MarineTroopHitDownToRun* pursuer = TestingAI_stand_var.Get();

  if (d <= kDogEngageDistance && !TriggerCallManGameWide::helpMe) {
    if (patrol) patrol->SetEnabled(false);
    if (pursuer) pursuer->SetEnabled(true);
    MarineTroopHitDownToRunGameWide::isAttck = true;
  } else if (TriggerCallManGameWide::helpMe) {
    if (patrol) patrol->SetEnabled(true);
    MarineTroopHitDownToRunGameWide::isAttck = false;
    if (pursuer) pursuer->SetEnabled(false);
  }
}

}  // namespace game
