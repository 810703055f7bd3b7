// With two cats or fewer the stored keys are not consulted (the second cat
// then keeps whatever buttons the scene shows); that is how the screen is
// laid out for a two-cat build.
#include "game/menus/rewarded_cats_prefs.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/core/saved_keys.h"
#include "game/menus/rewarded_adds_settings.h"
#include "game/menus/select_cat.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<RewardedCatsPrefs>("RewardedCatsPrefs", [](auto& c) {
  c.Field("btnLock", &RewardedCatsPrefs::btnLock);
  c.Field("btnPlay", &RewardedCatsPrefs::btnPlay);
  c.Field("CheckRewardedboll", &RewardedCatsPrefs::CheckRewardedboll);
  c.Field("selectCatScript", &RewardedCatsPrefs::selectCatScript);
  c.Op("CheckUnlockcats", &RewardedCatsPrefs::CheckUnlockcats);
  c.Op("UnlockCat", &RewardedCatsPrefs::UnlockCat);
});

namespace {
void Show(const eng::Ref<eng::SceneObject>& object, bool on) {
  if (eng::SceneObject* o = object.Get()) o->SetActiveOwn(on);
}
}  // namespace

// ---------------------------------------------------------------------------
// Every frame

void RewardedCatsPrefs::OnFrame() {
  RewardedAddsSettings* reward = CheckRewardedboll.Get();
  SelectCat* cats = selectCatScript.Get();
  // Without the carousel the shown cat is unknown: the reward waits for it.
  if (!reward || !reward->isRewarded || !cats) return;
  if (world().hasPrefs()) {
    world().prefs().SetString(keys::Cat(cats->counter), keys::kTrue);
    world().prefs().Save();
  }
  UnlockCat();
  reward->isRewarded = false;
}

// ---------------------------------------------------------------------------
// Operations

void RewardedCatsPrefs::CheckUnlockcats() {
  SelectCat* cats = selectCatScript.Get();
  if (!cats) return;
  if (cats->AllCats.size() > 2) {
    const bool unlocked = world().hasPrefs() && keys::IsSet(world().prefs(), keys::Cat(cats->counter));
    Show(btnPlay, unlocked);
    Show(btnLock, !unlocked);
  }
  if (cats->counter == 0) UnlockCat();  // cat 0 is always playable
}

void RewardedCatsPrefs::UnlockCat() {
  Show(btnPlay, true);
  Show(btnLock, false);
}

}  // namespace game
