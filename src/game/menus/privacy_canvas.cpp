/*
 * Keeps the consent panel and a list of menu panels in opposite states, and pairs each change with
 * a request to show or hide the banners. Creation takes the same path as the done button.
 */
#include "game/menus/privacy_canvas.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/ads/ad_call_site.h"
#include "game/core/saved_keys.h"
#include "game/core/scenes.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<PrivacyCanvas>("PrivacyCanvas", [](auto& c) {
  c.Field("privacyCanvas", &PrivacyCanvas::privacyCanvas);
  c.Field("menuCanvases", &PrivacyCanvas::menuCanvases);
  c.Op("privacyDoneBtn", &PrivacyCanvas::privacyDoneBtn);
  c.Op("privacyOpenBtn", &PrivacyCanvas::privacyOpenBtn);
  c.Op("OpenRewardedScene", &PrivacyCanvas::OpenRewardedScene);
});

void PrivacyCanvas::OnCreate() { privacyDoneBtn(); }

void PrivacyCanvas::ShowPanels(bool privacy) {
  if (eng::SceneObject* p = privacyCanvas.Get()) p->SetActiveOwn(privacy);
  // Unset entries are skipped; an empty list leaves just the consent panel to switch.
  for (auto& panel : menuCanvases)
    if (eng::SceneObject* m = panel.Get()) m->SetActiveOwn(!privacy);
}

void PrivacyCanvas::privacyDoneBtn() {
  // Without a preference store nothing is recorded, but the panels still change and the banners
  // are still asked for.
  if (world().hasPrefs())
    world().prefs().SetString(keys::kPrivacy, keys::kTrue);  // saved by the next normalising screen
  ShowPanels(false);
  ads::AskAdKit(world(), ads::AdAsk::ShowBanners);
}

void PrivacyCanvas::privacyOpenBtn() {
  ShowPanels(true);
  ads::AskAdKit(world(), ads::AdAsk::HideBanners);
}

void PrivacyCanvas::OpenRewardedScene() { world().SwitchScene(scenes::kSelection); }

}  // namespace game
