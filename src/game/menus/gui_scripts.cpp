#include "game/menus/gui_scripts.h"

#include "engine/reflect.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered =
    eng::RegisterComponent<GuiScripts>("GuiScripts", [](auto& c) { c.Field("guiSkin", &GuiScripts::guiSkin); });

void GuiScripts::OnGuiPass() {
  eng::Gui::skin = &guiSkin;
  eng::Gui::order = 0;
  const float H = static_cast<float>(world().device().screenHeight());
  const eng::Style* about = guiSkin.FindStyle("about");
  const bool pressed =
      about ? eng::Gui::Button({500, H - 56, 29, 45}, "", *about) : eng::Gui::Button({500, H - 56, 29, 45}, "");
  if (!pressed) return;
  // The link window comes with the pointer achievements; without it the button does nothing.
  if (eng::SceneObject* window = world().FindNamed("Window"))
    if (eng::Component* link = window->GetByName("Window")) eng::CallOperation(*link, "Change");
}

}  // namespace game
