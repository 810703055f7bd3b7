// The settings screen (build index 4): a music toggle and a sound toggle.
// When it opens, both stored switches are normalised and the toggles show
// them; from then on, every frame, both switches are written from the
// toggles and saved, and the listener volume follows the music toggle (in
// the menus the music switch is what mutes; the sound switch takes effect in
// the levels).
#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace eng {
class Toggle;
}

namespace game {

class Soundmanager : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::Toggle> music;
  eng::Ref<eng::Toggle> sound;

  void OnCreate() override;
  void OnFrame() override;

  // ---- operations ----
  // Back to the main menu.
  void Menu();
};

}  // namespace game
