// The main menu (build index 1): one consent panel and one menu panel. The
// consent panel stands in place of the menu until "Privacy" holds "true";
// banners are asked for only once consent is stored and the panel is
// closed, 2 s after the menu's first frame or at once when the player
// confirms. The buttons lead to mission selection, quick play, the
// settings, the mission descriptions and the achievements, or quit.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class Menu : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::SceneObject> privacyCanvas;  // the consent panel
  eng::Ref<eng::SceneObject> menuCanvas;     // the menu panel

  void OnCreate() override;
  void OnFirstFrame() override;

  // ---- operations (buttons) ----
  void privacyDoneBtn();   // record consent, menu in, banners shown
  void privacyOpenBtn();   // consent panel in, menu out, banners hidden
  void SelectionBtn();     // build index 2
  void QuickPlay();        // "Mission1"
  void Setting();          // build index 4
  void AboutMission();     // "AboutMission"
  void AboutAchivments();  // "AboutAchivements"
  void Exit();

  // Scheduled 2 s after the first frame when consent was already stored.
  void waitforBannerAds();

 private:
  void ShowPanels(bool privacy);
};

}  // namespace game
