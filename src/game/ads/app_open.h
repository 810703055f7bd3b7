// App-open ads of network A: at most one loaded ad, valid for 4 hours after
// it loaded, shown at the next return of the app to the foreground; with
// none valid at that moment, one is requested for the return after that.
//
// Two components share the logic (AppOpenAds below): the app-open part of
// AdmobAddInstertialCall (subscribed with network A's start-up, first load
// when network A has started, unit from the kit's ids, landscape) and the
// standalone AppOpenAddScript (always subscribed, first load at the first
// return, sample unit in test mode and "unused" otherwise, portrait).
//
// App-state notices may arrive on network A's own thread: there only the
// "App State is ..." line is written, and the decision to show is handed to
// the main thread. Load answers and the ad's events come on the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/device.h"
#include "game/core/ad_sdk.h"

namespace game {

namespace ads {

class AppOpenAds {
 public:
  struct Settings {
    std::function<std::string()> unit;
    adsdk::ScreenOrientation orientation = adsdk::ScreenOrientation::Portrait;
    bool logRequest = false;  // "Requesting App Open ad." before each load
  };
  AppOpenAds(eng::Component& owner, Settings settings) : owner_(owner), settings_(std::move(settings)) {}

  // Subscribes to network A's app-state notices (main thread).
  void Subscribe();
  void Unsubscribe() { app_state_.Reset(); }

  void RequestAndLoadAppOpenAd();
  void ShowAppOpenAd();
  void OnAppStateChanged(adsdk::AppState state);  // any thread
  bool IsAppOpenAdAvailable() const;

  // ---- state, in declared order ----
  std::shared_ptr<adsdk::AdmobAppOpenAd> appOpenAd;
  bool isShowingAppOpenAd = false;
  const std::chrono::hours APPOPEN_TIMEOUT{4};
  eng::WallTime appOpenExpireTime{};  // on the device's wall clock

 private:
  void PrintStatus(const std::string& message);
  void Loaded(std::shared_ptr<adsdk::AdmobAppOpenAd> ad, const adsdk::AdmobError* error);
  void CleanUp();

  eng::Component& owner_;
  Settings settings_;
  adsdk::Subscription app_state_;
};

}  // namespace ads

// The standalone app-open component (may sit on the kit's root).
class AppOpenAddScript : public eng::Component {
 public:
  AppOpenAddScript();
  void OnFirstFrame() override;
  void OnRemove() override { ads_.Unsubscribe(); }

  void RequestAndLoadAppOpenAd() { ads_.RequestAndLoadAppOpenAd(); }
  void ShowAppOpenAd() { ads_.ShowAppOpenAd(); }
  void OnAppStateChanged(adsdk::AppState state) { ads_.OnAppStateChanged(state); }
  bool IsAppOpenAdAvailable() const { return ads_.IsAppOpenAdAvailable(); }
  const ads::AppOpenAds& appOpen() const { return ads_; }

 private:
  ads::AppOpenAds ads_;
};

}  // namespace game
