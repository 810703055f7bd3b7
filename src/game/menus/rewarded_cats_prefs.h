// The lock and play buttons of the cat screen, and the unlock on reward.
// Cat 0 is always playable; another cat is playable once "Cat<n>" holds
// "true". When the reward flag of `CheckRewardedboll` turns up, the cat shown
// in that frame is unlocked for good and the flag is consumed.
//
// CheckUnlockcats() is bound in the scene: it has to run when the screen
// opens and after each next or back, for the buttons to follow the shown cat.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class RewardedAddsSettings;
class SelectCat;

class RewardedCatsPrefs : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::SceneObject> btnLock;                // shown for a locked cat
  eng::Ref<eng::SceneObject> btnPlay;                // shown for a playable cat
  eng::Ref<RewardedAddsSettings> CheckRewardedboll;  // whose reward flag is watched
  eng::Ref<SelectCat> selectCatScript;               // the shown cat and the cat count

  void OnFrame() override;

  // ---- operations ----
  void CheckUnlockcats();  // lock and play buttons for the shown cat
  void UnlockCat();        // play shown, lock hidden
};

}  // namespace game
