// The main menu. Consent is only ever written as "true"; reopening the
// consent panel hides the menu and the banners until it is confirmed again.
#include "game/menus/menu.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/ads/ad_call_site.h"
#include "game/core/saved_keys.h"
#include "game/core/scenes.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<Menu>("Menu", [](auto& c) {
  c.Field("privacyCanvas", &Menu::privacyCanvas);
  c.Field("menuCanvas", &Menu::menuCanvas);
  c.Op("privacyDoneBtn", &Menu::privacyDoneBtn);
  c.Op("privacyOpenBtn", &Menu::privacyOpenBtn);
  c.Op("SelectionBtn", &Menu::SelectionBtn);
  c.Op("QuickPlay", &Menu::QuickPlay);
  c.Op("Setting", &Menu::Setting);
  c.Op("AboutMission", &Menu::AboutMission);
  c.Op("AboutAchivments", &Menu::AboutAchivments);
  c.Op("Exit", &Menu::Exit);
  c.Op("waitforBannerAds", &Menu::waitforBannerAds);
});

namespace {
bool ConsentStored(eng::World& world) { return world.hasPrefs() && keys::IsSet(world.prefs(), keys::kPrivacy); }
}  // namespace

// ---------------------------------------------------------------------------
// When created

void Menu::OnCreate() {
  ShowPanels(!ConsentStored(world()));
  keys::NormaliseSwitch(world(), keys::kMusicOn, keys::Volume::Follow);
  keys::NormaliseSwitch(world(), keys::kSoundOn, keys::Volume::Keep);
}

// ---------------------------------------------------------------------------
// Before the first frame

void Menu::OnFirstFrame() {
  // A level left while paused plays on at normal speed from here.
  world().clock.rate = 1;
  if (ConsentStored(world())) CallLater("waitforBannerAds", 2);
}

void Menu::waitforBannerAds() {
  // The consent panel reopened in the meantime: no banners over it.
  if (eng::SceneObject* p = privacyCanvas.Get(); p && p->activeInTree()) return;
  ads::AskAdKit(world(), ads::AdAsk::ShowBanners);
}

// ---------------------------------------------------------------------------
// Operations

void Menu::ShowPanels(bool privacy) {
  if (eng::SceneObject* p = privacyCanvas.Get()) p->SetActiveOwn(privacy);
  if (eng::SceneObject* m = menuCanvas.Get()) m->SetActiveOwn(!privacy);
}

void Menu::privacyDoneBtn() {
  // Not saved here: the next screen's switch normalising saves it with its own write.
  if (world().hasPrefs()) world().prefs().SetString(keys::kPrivacy, keys::kTrue);
  ShowPanels(false);
  ads::AskAdKit(world(), ads::AdAsk::ShowBanners);
}

void Menu::privacyOpenBtn() {
  ShowPanels(true);
  ads::AskAdKit(world(), ads::AdAsk::HideBanners);
}

void Menu::SelectionBtn() { world().SwitchScene(scenes::kSelection); }
void Menu::QuickPlay() { world().SwitchScene(scenes::kMission1); }
void Menu::Setting() { world().SwitchScene(scenes::kSettings); }
void Menu::AboutMission() { world().SwitchScene(scenes::kAboutMission); }
void Menu::AboutAchivments() { world().SwitchScene(scenes::kAboutAchivements); }
void Menu::Exit() { world().device().Quit(); }

}  // namespace game
