// The reward value of the cat screen: its preference key, the amount a
// granted reward adds, the text that shows it, and the reward flag. It sits
// on the reward object, beside the rewarded-advertisement components, which
// set `isRewarded`, add the amount under `DB_Key` and call UpdateCoins()
// after each grant. Nothing spends the value; cats are unlocked by the
// reward itself (RewardedCatsPrefs).
#pragma once

#include <string>

#include "engine/component.h"
#include "game/core/game_wide.h"

namespace game {

class RewardedAddsSettings : public eng::Component, public RewardedAddsSettingsGameWide {
 public:
  // ---- designer fields ----
  std::string DB_Key;                        // preference key of the reward value
  std::string textObjName;                   // object whose Text shows the value
  bool IsRewardedValueInt = true;            // stored as an integer, else as a float
  int RewardedValueInt = 0;                  // added per reward (integer)
  float RewardedValueFloat = 0;              // added per reward (float)
  bool isRewardedAdsOneButtonClick = false;  // the screen offers one "watch" button
  bool isRewarded = false;                   // granted and not yet consumed

  void OnFirstFrame() override;

  // ---- operations ----
  void UpdateCoins();                  // shows the value
  void OpenMenuScene(int levelIndex);  // loads that build index

  // The value under DB_Key as a whole number, however it is stored.
  int RewardValue() const;
};

}  // namespace game
