// A consent panel for a screen with several menu panels. Opening the screen
// records consent by itself, so the panel never opens on its own: only its
// open button shows it (hiding the menu panels and the banners) until it is
// confirmed.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class PrivacyCanvas : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::SceneObject> privacyCanvas;              // the consent panel
  std::vector<eng::Ref<eng::SceneObject>> menuCanvases;  // the panels it replaces

  void OnCreate() override;

  // ---- operations (buttons) ----
  void privacyDoneBtn();
  void privacyOpenBtn();
  void OpenRewardedScene();  // build index 2

 private:
  void ShowPanels(bool privacy);
};

}  // namespace game
