// Interstitials: a full-screen ad at a break in play. The chain
// AdCallScriptsInterstitialAll on the kit's root draws network A or network C
// first (even odds), falls back to the other, then to network B, and shows
// the first one whose loaded flag is set; it never waits for a load.
//
// The three interstitial adapters also start their networks, once, before
// their first frame (when the kit is first switched on): without a network
// path at that moment the network stays off for the life of the kit and
// "TextInternetDetail" says "No Internet Connection". A network that has
// started begins loading its interstitial and its banner; network A also
// its app-open ad.
//
// Retries: network A reloads after every close and never after a failure;
// network B backs off 2, 4, 8 ... 64 seconds after consecutive failures and
// starts again at 2 after a success; network C reloads at once after every
// failure and after every show.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "game/ads/app_open.h"
#include "game/core/ad_sdk.h"

namespace game {

class AdmobAddInstertialCall;
class AppLovinAddInstertialCall;
class TavaloAddInstertialCall;

class AdCallScriptsInterstitialAll : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::SceneObject> loadingBarPanel;  // a panel with a LoadingBar
  std::string CallingCode;                     // designer notes
  std::string YourNotes;

  // ---- operations ----
  void ShowAllInterstitialAds();
  // Switches the loading-bar panel on and starts its load; the scene comes
  // from SelectionMission.missionMode, not from the name given.
  void OpenNextSceneAsync(std::string LevelName);
  void openNextSceneNormal(std::string levelname);

  AdmobAddInstertialCall* Admob() const;
  AppLovinAddInstertialCall* AppLovin() const;
  TavaloAddInstertialCall* Tavalo() const;
};

// The loading bar of OpenNextSceneAsync: loads "ChallengeLight" (mode 1) or
// "ChallengeHard" (mode 2) in the background and lets it in once the load has
// reached 0.9 and 4.13 seconds have passed since the panel first came on.
// Any other mode loads nothing. A second request while a load runs joins it.
class LoadingBar : public eng::Component {
 public:
  void OnFirstFrame() override;
  void Load();
  void SetPlay() { play_ = true; }
  float progress() const { return load_ ? load_->progress : 0; }

 private:
  eng::Routine Follow();
  std::shared_ptr<eng::ScenePreparation> load_;
  bool play_ = false;
};

// Network A.
class AdmobAddInstertialCall : public eng::Component {
 public:
  AdmobAddInstertialCall();
  bool isAdmobAddloaded = false;
  bool isAdmobInitialized = false;

  void OnFirstFrame() override;
  void OnRemove() override;

  void LoadInstersialAdmob() { RequestInterstitial(); }
  void ShowInstersialAdmob();
  void DestroyInstersialAdmob();
  void RequestInterstitial();

  // Network A's start-up answer (may come on network A's thread).
  void HandleInitCompleteAction(const adsdk::AdmobInitStatus& status);

  // The app-open part.
  void RequestAndLoadAppOpenAd() { app_open_.RequestAndLoadAppOpenAd(); }
  void ShowAppOpenAd() { app_open_.ShowAppOpenAd(); }
  void OnAppStateChanged(adsdk::AppState state) { app_open_.OnAppStateChanged(state); }
  bool IsAppOpenAdAvailable() const { return app_open_.IsAppOpenAdAvailable(); }
  const ads::AppOpenAds& appOpen() const { return app_open_; }

 private:
  // On the main thread, once network A has started: the banner, the
  // interstitial and the app-open ad start loading, in this order.
  void Started();
  std::shared_ptr<adsdk::AdmobInterstitial> interstitial;
  ads::AppOpenAds app_open_;
};

// Network B.
class AppLovinAddInstertialCall : public eng::Component {
 public:
  bool isAppLovinAddloaded = false;

  void OnFirstFrame() override;
  void OnRemove() override;

  void InitializeAppLovinInstertial();
  void LoadApLovinInterstitial();
  void ShowApLovinInterstitial();

  int retries() const { return retryAttempt; }

 private:
  void SdkInitialised();
  int retryAttempt = 0;
  double retryDueAt = -1;  // game time of the waiting retry; -1 for none
  adsdk::Subscription initialised_, loaded_, failed_, displayed_, clicked_, hidden_, display_failed_;
  static const bool kRegistered;
};

// Network C: the adapter is the network's listener.
class TavaloAddInstertialCall : public eng::Component,
                                public adsdk::TavaloInitListener,
                                public adsdk::TavaloLoadListener,
                                public adsdk::TavaloShowListener {
 public:
  bool isTavaloAddloaded = false;

  void OnFirstFrame() override;

  void ShowInstersialTavaloAd();
  void LoadTavaloInstersialAd();

  void OnTavaloInitComplete() override;
  void OnTavaloInitFailed(adsdk::TavaloInitError error, const std::string& message) override;
  void OnTavaloAdLoaded(const std::string& placement) override;
  void OnTavaloAdFailedToLoad(const std::string& placement, adsdk::TavaloLoadError error,
                              const std::string& message) override;
  void OnTavaloShowFailure(const std::string& placement, adsdk::TavaloShowError error,
                           const std::string& message) override;
  void OnTavaloShowStart(const std::string&) override {}
  void OnTavaloShowClick(const std::string&) override {}
  void OnTavaloShowComplete(const std::string&, adsdk::TavaloShowCompletion) override {}

 private:
  // This component as a listener that the network holds only weakly: it
  // goes away with the component.
  template <class L>
  std::weak_ptr<L> AsListener() {
    return std::shared_ptr<L>(Life(), static_cast<L*>(this));
  }
};

}  // namespace game
