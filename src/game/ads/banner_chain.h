// Banners: a small strip over the game in menus and result screens, hidden
// during play. Each network keeps one banner loaded in the background (its
// loading starts when its network has started, interstitial_chain.h); the
// chain AdCallScriptBannerAll on the kit's root shows the banner of the first
// network, in the fixed order A, B, C, that has one loaded, and hides every
// loaded banner on request.
#pragma once

#include <memory>

#include "engine/component.h"
#include "game/core/ad_sdk.h"

namespace game {

class AdmobAddBannerCall;
class AppLovinAddBannerCall;
class TavaloAddBannerCall;

class AdCallScriptBannerAll : public eng::Component {
 public:
  // ---- before the first frame ----
  // Reports the strips its banners may cover (ReportBannerStrips). Writes
  // "Privacy" = "true" (not saved); in the scene at build index 0 the first
  // show follows 4 seconds later, whatever scene is loaded by then.
  void OnFirstFrame() override;
  // Tells the device which edges a banner of its adapters may cover (a top
  // or bottom position, the strip adsdk::BannerStripPixels tall), so that
  // every screen keeps clear of it whichever network shows.
  void ReportBannerStrips();

  // ---- operations ----
  void ShowAllBannerAds();
  void HideAllBannerAds();
  void OpenrewardedScene();  // loads build index 3

  // The first adapter of each network on the kit root or below, root first.
  AdmobAddBannerCall* Admob() const;
  AppLovinAddBannerCall* AppLovin() const;
  TavaloAddBannerCall* Tavalo() const;
};

// Network A. A banner that finishes loading is hidden at once, so that it
// shows only when the chain asks; no retry after a failure.
class AdmobAddBannerCall : public eng::Component {
 public:
  // ---- designer fields ----
  adsdk::AdmobBannerPosition AdmobBannerPosition = adsdk::AdmobBannerPosition::Top;
  adsdk::AdmobBannerSize BannerAdSize = adsdk::AdmobBannerSize::FullWidth;
  // ---- state ----
  bool isBannerLoadedAdmob = false;

  // ---- operations ----
  void LoadBannerAdmob() { RequestBanner(); }
  void ShowBannerAdmob();
  void HideBannerAdmob();
  void DestroyBannerAdmob();
  // Replaces the banner view by a new one for the unit of this request.
  void RequestBanner();

  const std::shared_ptr<adsdk::AdmobBannerView>& view() const { return bannerView; }

 private:
  std::shared_ptr<adsdk::AdmobBannerView> bannerView;
};

// Network B. Its banner events are process-wide: every subscribed adapter
// hears every banner event. No retry of its own.
class AppLovinAddBannerCall : public eng::Component {
 public:
  bool isBannerLoadedAppLovin = false;
  adsdk::AppLovinBannerPosition ApplovinBannerPosition = adsdk::AppLovinBannerPosition::TopCentre;

  void OnRemove() override;

  void LoadAppLovinBanner();  // subscribes, then creates the banner
  void ShowAppLovinBanner();
  void HideAppLovinBanner();

 private:
  adsdk::Subscription loaded_, failed_, clicked_, paid_;
};

// Network C. After every banner error it asks again at once, without limit.
class TavaloAddBannerCall : public eng::Component {
 public:
  bool isBannerLoadedTavalo = false;
  adsdk::TavaloBannerPosition TavaloBannerPosition = adsdk::TavaloBannerPosition::TopCentre;

  void LoadTavaloBanner();
  void ShowTavaloBanner();
  void HideTavaloBanner();
};

// Names for the position and size fields in scene files ("TopCentre", ...).
const std::vector<std::pair<std::string, adsdk::AdmobBannerPosition>>& AdmobPositionNames();
const std::vector<std::pair<std::string, adsdk::AdmobBannerSize>>& AdmobSizeNames();
const std::vector<std::pair<std::string, adsdk::AppLovinBannerPosition>>& AppLovinPositionNames();
const std::vector<std::pair<std::string, adsdk::TavaloBannerPosition>>& TavaloPositionNames();

}  // namespace game
