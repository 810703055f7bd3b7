// Shows or hides its panels (see the header).
#include "game/missions/panel_switch.h"

#include "engine/reflect.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<PanelSwitch>("PanelSwitch", [](auto& c) {
  c.Field("panels", &PanelSwitch::panels);
  c.Op("Show", &PanelSwitch::Show);
  c.Op("Hide", &PanelSwitch::Hide);
});

void PanelSwitch::Show() { missions::SetShown(panels, true); }

void PanelSwitch::Hide() { missions::SetShown(panels, false); }

}  // namespace game
