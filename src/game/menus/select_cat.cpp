// The carousel never clamps `counter`: the navigation buttons are hidden at
// the ends instead, so a press past an end cannot happen from the screen.
#include "game/menus/select_cat.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/ads/ad_call_site.h"
#include "game/core/saved_keys.h"
#include "game/core/scenes.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<SelectCat>("SelectCat", [](auto& c) {
  c.Field("counter", &SelectCat::counter);
  c.Field("AllCats", &SelectCat::AllCats);
  c.Field("btnBack", &SelectCat::btnBack);
  c.Field("btnnext", &SelectCat::btnnext);
  c.Op("next", &SelectCat::next);
  c.Op("Back", &SelectCat::Back);
  c.Op("Nextcat", &SelectCat::Nextcat);
  c.Op("PlayBtn", &SelectCat::PlayBtn);
  c.Op("menu", &SelectCat::menu);
});

namespace {
void Show(const eng::Ref<eng::SceneObject>& object, bool on) {
  if (eng::SceneObject* o = object.Get()) o->SetActiveOwn(on);
}
}  // namespace

// ---------------------------------------------------------------------------
// When created

void SelectCat::OnCreate() {
  keys::NormaliseSwitch(world(), keys::kMusicOn, keys::Volume::Follow);
  keys::NormaliseSwitch(world(), keys::kSoundOn, keys::Volume::Keep);
}

// ---------------------------------------------------------------------------
// Before the first frame

void SelectCat::OnFirstFrame() {
  counter = 0;
  // The other models and the navigation buttons keep what the scene gives them.
  if (!AllCats.empty()) Show(AllCats[0], true);
}

// ---------------------------------------------------------------------------
// Operations

void SelectCat::next() {
  ++counter;
  Nextcat();
}

void SelectCat::Back() {
  --counter;
  Nextcat();
}

void SelectCat::Nextcat() {
  for (size_t i = 0; i < AllCats.size(); ++i) Show(AllCats[i], static_cast<int>(i) == counter);
  if (counter == 0) {
    Show(btnBack, false);
    Show(btnnext, true);
    return;
  }
  Show(btnBack, true);
  Show(btnnext, counter != static_cast<int>(AllCats.size()) - 1);
}

void SelectCat::PlayBtn() {
  // Not checked against the lock: a locked cat has no play button to press.
  catCheck = counter;
  ads::AskAdKit(world(), ads::AdAsk::Interstitial);
}

void SelectCat::menu() { world().SwitchScene(scenes::kMainMenu); }

}  // namespace game
