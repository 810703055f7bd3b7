#include "game/menus/gui_scripts.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/menus/zoom.h"

namespace game {

static const bool kRegistered =
    eng::RegisterComponent<GuiScripts>("GuiScripts", [](auto& c) { c.Field("guiSkin", &GuiScripts::guiSkin); });

void GuiScripts::OnGuiPass() {
  eng::Gui::skin = &guiSkin;
  eng::Gui::order = 0;
  // Right of the zoom slider, a finger square.
  const eng::Rect slider = ZoomSliderPlace(world().device());
  const float finger = MenuFingerPixels(world().device());
  const eng::Rect place{slider.x + slider.width + finger * 0.6f, slider.y, finger, finger};
  const eng::Style* about = guiSkin.FindStyle("about");
  eng::Style look = about ? *about : guiSkin.button;
  look.fontSize = static_cast<int>(finger * 0.55f);  // the "i" reads at every density
  const bool pressed = eng::Gui::Button(place, "i", look);
  if (!pressed) return;
  // The link window comes with the pointer achievements; without it the button does nothing.
  if (eng::SceneObject* window = world().FindNamed("Window"))
    if (eng::Component* link = window->GetByName("Window")) eng::CallOperation(*link, "Change");
}

}  // namespace game
