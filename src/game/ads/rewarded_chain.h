// Rewarded ads: the player watches an ad to earn a reward, which unlocks
// the cat shown on the cat screen and adds to the stored reward value. The
// reward object of the cat scene (content/templates/RewardObject.json)
// carries the chain RewardedAdCallScriptAll, one adapter per network and the
// scene's RewardedAddsSettings; the adapters take their units and the test
// switch from the ad kit, found by its name.
//
// Two modes, chosen by the game-wide
// RewardedAddsSettings.isRewardedAdsOneButtonClickStatic, read at each
// decision:
//   one button (true): a network with nothing ready falls through to the
//     next, in the order C, A, B; outcomes go to "StatusRewardOneClick";
//   one button per network (false): no fall-through; outcomes go to
//     "StatusTavalo", "StatusAdmob" and "StatusAppLovin".
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "game/core/ad_sdk.h"

namespace game {

class RewardedAdCallScriptAll : public eng::Component {
 public:
  // Designer notes, no behaviour.
  std::string CallingCodeOnOneButton;
  std::string ReadThis =
      "You can Also call Rewarded Add on button Click.Just Call ShowAllRewardedAdsRespectively(); on you button click ";
  std::string CallingCodeSperately;

  // The first adapter present on this object, in the order C, A, B, shows;
  // presence decides here, readiness inside the adapters.
  void ShowAllRewardedAdsRespectively();
  void TavaloRewardedAddShow();
  void AppLovinRewardedAddShow();
  // Slots for two further networks.
  void ChartBoostRewardedAddShow() {}
  void AdColonyRewardedAddShow() {}
};

// Network C.
class TavaloRewardedAdScript : public eng::Component,
                               public adsdk::TavaloLoadListener,
                               public adsdk::TavaloShowListener {
 public:
  void OnFirstFrame() override;

  void ShowRewardedAdTavalo();
  void LoadRewardedAdTavalo();

  void OnTavaloAdLoaded(const std::string& placement) override;
  void OnTavaloAdFailedToLoad(const std::string& placement, adsdk::TavaloLoadError error,
                              const std::string& message) override;
  void OnTavaloShowFailure(const std::string& placement, adsdk::TavaloShowError error,
                           const std::string& message) override;
  void OnTavaloShowStart(const std::string&) override {}
  void OnTavaloShowClick(const std::string&) override {}
  void OnTavaloShowComplete(const std::string& placement, adsdk::TavaloShowCompletion completion) override;

  const std::string& placement() const { return TavaloRewardedPlacementID; }
  bool loaded() const { return isAddLoaded; }

 private:
  template <class L>
  std::weak_ptr<L> AsListener() {
    return std::shared_ptr<L>(Life(), static_cast<L*>(this));
  }
  std::string TavaloRewardedPlacementID;  // copied from the kit when this starts
  bool isAddLoaded = false;
};

// Network A: one ad object per showing; closing it makes and loads the next.
class AdmobRewardedAdScriptLegacy : public eng::Component {
 public:
  void OnFirstFrame() override { LoadRewardedAddAdmob(); }

  void ShowRewardedAdAdmob();
  void LoadRewardedAddAdmob();

  const std::shared_ptr<adsdk::AdmobRewarded>& current() const { return rewardedAd; }

 private:
  std::shared_ptr<adsdk::AdmobRewarded> rewardedAd;
};

// Network B: process-wide events; backs off 2, 4, 8 ... 64 s after failures.
class AppLovinRewardedAdScript : public eng::Component {
 public:
  void OnFirstFrame() override { InitializeRewardedAds(); }
  void OnRemove() override;

  void ShowRewardedAdApplovin();
  void InitializeRewardedAds();
  void LoadRewardedAd();

  int retries() const { return retryAttempt; }

 private:
  int retryAttempt = 0;
  double retryDueAt = -1;  // game time of the waiting retry; -1 for none
  adsdk::Subscription loaded_, failed_, displayed_, clicked_, paid_, hidden_, display_failed_, reward_;
  static const bool kRegistered;
};

namespace ads {

// The reward grant, run when a network reports an earned reward: the status
// text of the current mode, the cat-unlock flag of the RewardedAddsSettings
// on the adapter's object, and, when the reward key exists, the amount added
// and saved. `separate_status` names the network's own status object.
void GrantReward(eng::Component& adapter, const std::string& separate_status, const std::string& text);

// The status object of the current mode.
std::string StatusObject(const std::string& separate_status);

}  // namespace ads
}  // namespace game
