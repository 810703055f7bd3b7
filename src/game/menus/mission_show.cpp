/*
 * Switches between four description panels and leads on to two other scenes. Each mission button
 * passes its number to ShowOnly, which sets all four panels anew, so no record of the panel shown
 * before is needed.
 */
#include "game/menus/mission_show.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/core/scenes.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<MissionShow>("MissionShow", [](auto& c) {
  c.Field("mission1", &MissionShow::mission1);
  c.Field("mission2", &MissionShow::mission2);
  c.Field("mission3", &MissionShow::mission3);
  c.Field("mission4", &MissionShow::mission4);
  c.Op("btnMission1", &MissionShow::btnMission1);
  c.Op("btnMission2", &MissionShow::btnMission2);
  c.Op("btnMission3", &MissionShow::btnMission3);
  c.Op("btnMission4", &MissionShow::btnMission4);
  c.Op("HowPlay", &MissionShow::HowPlay);
  c.Op("menu", &MissionShow::menu);
});

// Panels in order mission1 .. mission4: the chosen one on, the others off.
void MissionShow::ShowOnly(int n) {
  const eng::Ref<eng::SceneObject>* panels[] = {&mission1, &mission2, &mission3, &mission4};
  // Panel numbers start at 1 and the array at 0: ShowOnly(2) matches at i = 1, which is mission2.
  // An unset panel is skipped.
  for (int i = 0; i < 4; ++i)
    if (eng::SceneObject* p = panels[i]->Get()) p->SetActiveOwn(i + 1 == n);
}

void MissionShow::btnMission1() { ShowOnly(1); }
void MissionShow::btnMission2() { ShowOnly(2); }
void MissionShow::btnMission3() { ShowOnly(3); }
void MissionShow::btnMission4() { ShowOnly(4); }
void MissionShow::HowPlay() { world().SwitchScene(scenes::kHowPlay); }
void MissionShow::menu() { world().SwitchScene(scenes::kMainMenu); }

}  // namespace game
