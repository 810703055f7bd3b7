// What the game's ad code expects of the three advertising networks: network
// A ("Admob"), network B ("AppLovin") and network C ("Tavalo"). The adapters
// in game/ads call only these operations and hear only these events; whether
// a network behind them is a phone SDK or the simulated one of src/sdk is
// decided where the networks are installed (AdNetworks below), never in the
// adapters.
//
// Threads: network A may answer its start-up and its app-state notices on a
// thread of its own; everything else of every network is delivered on the
// main thread. Network A's RunNextFrame() hands work to the main thread.
//
// Lifetimes: a network never keeps a listener or a handler alive. Listeners
// are passed as weak pointers and process-wide events are subscribed with a
// Subscription token; a listener that is gone, or a token dropped, hears
// nothing more. Ad objects of network A belong to whoever created them; one
// dropped without Destroy() simply never reports again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/world.h"

namespace game::adsdk {

// ---------------------------------------------------------------------------
// Events with many subscribers (network A's app-state notices, network B's
// process-wide ad events)

// Ends its subscription when dropped (or on Reset()).
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::shared_ptr<void> slot) : slot_(std::move(slot)) {}
  void Reset() { slot_.reset(); }
  explicit operator bool() const { return slot_ != nullptr; }

 private:
  std::shared_ptr<void> slot_;
};

// Subscribe and Raise may be called from any thread. A handler runs on the
// thread that raises; one that is unsubscribed while an event is being
// raised may still hear that one event, never a later one.
template <class... Args>
class Event {
 public:
  [[nodiscard]] Subscription Subscribe(std::function<void(Args...)> handler) {
    auto slot = std::make_shared<std::function<void(Args...)>>(std::move(handler));
    std::lock_guard lock(mutex_);
    slots_.push_back(slot);
    return Subscription(slot);
  }
  void Raise(Args... args) const {
    std::vector<std::shared_ptr<std::function<void(Args...)>>> live;
    {
      std::lock_guard lock(mutex_);
      std::erase_if(slots_, [](const auto& w) { return w.expired(); });
      for (auto& w : slots_)
        if (auto s = w.lock()) live.push_back(std::move(s));
    }
    for (auto& s : live)
      if (*s) (*s)(args...);
  }
  size_t subscribers() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (auto& w : slots_) n += !w.expired();
    return n;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::weak_ptr<std::function<void(Args...)>>> slots_;
};

// ---------------------------------------------------------------------------
// Network A ("Admob")

// How tall a banner stands on a screen of this density, in pixels: the
// standard banner's 50 density-independent pixels (160 to the inch), and
// never under 60 pixels (a screen whose density is not known). The ad kit
// keeps the game's screens clear of a strip this tall wherever its banners go.
inline float BannerStripPixels(float dots_per_inch) {
  const float standard = 50.0f * dots_per_inch / 160.0f;
  return standard > 60.0f ? standard : 60.0f;
}

enum class AdmobBannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Centre };
// FullWidth: the whole screen width, the height chosen by the network.
enum class AdmobBannerSize { FullWidth, Banner, LargeBanner, MediumRectangle, FullBanner, Leaderboard };
enum class ScreenOrientation { Portrait, LandscapeLeft };
enum class AppState { Background, Foreground };
const char* AppStateName(AppState state);  // "Background", "Foreground"

struct AdmobRequest {
  std::vector<std::string> keywords;
};

struct AdmobError {
  int code = 0;
  std::string message;
  // The error's text form: "Code: 3, Message: No fill."
  std::string ToString() const;
};

// What the network reports when its start-up is done, per mediation adapter.
struct AdmobInitStatus {
  std::vector<std::pair<std::string, bool>> adapters;  // name, ready
};

// A paid event's value: a currency code and an amount in millionths.
struct AdmobAdValue {
  std::string currencyCode;
  int64_t amount = 0;
};

class AdmobBannerView {
 public:
  virtual ~AdmobBannerView() = default;
  std::function<void()> onLoaded;
  std::function<void(const AdmobError&)> onFailedToLoad;
  std::function<void()> onOpening;
  std::function<void()> onClosed;
  virtual void Load(const AdmobRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
};

class AdmobInterstitial {
 public:
  virtual ~AdmobInterstitial() = default;
  std::function<void()> onLoaded;
  std::function<void(const AdmobError&)> onFailedToLoad;
  std::function<void()> onOpening;
  std::function<void()> onClosed;
  virtual void Load(const AdmobRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
};

class AdmobRewarded {
 public:
  virtual ~AdmobRewarded() = default;
  std::function<void()> onLoaded;
  std::function<void()> onOpening;
  std::function<void(const AdmobError&)> onFailedToShow;
  std::function<void(double amount, const std::string& type)> onUserEarnedReward;
  std::function<void()> onClosed;
  virtual void Load(const AdmobRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

class AdmobAppOpenAd {
 public:
  virtual ~AdmobAppOpenAd() = default;
  std::function<void()> onDismissed;
  std::function<void(const AdmobError&)> onFailedToPresent;
  std::function<void()> onPresented;
  std::function<void()> onImpressionRecorded;
  std::function<void(const AdmobAdValue&)> onPaid;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
};

class AdmobNetwork {
 public:
  virtual ~AdmobNetwork() = default;
  // The phone's "pause the app while it is in the background" option (one
  // platform only; kept so that the adapters can set it).
  virtual void SetBackgroundPause(bool pause) = 0;
  // `done` may run on another thread.
  virtual void Initialise(std::function<void(const AdmobInitStatus&)> done) = 0;
  // The app went to the background or came back; may arrive on another thread.
  [[nodiscard]] virtual Subscription SubscribeAppState(std::function<void(AppState)> handler) = 0;
  // Any thread: runs `work` on the main thread in the next frame.
  virtual void RunNextFrame(std::function<void()> work) = 0;

  virtual std::shared_ptr<AdmobBannerView> CreateBanner(const std::string& unit, AdmobBannerSize size,
                                                        AdmobBannerPosition position) = 0;
  virtual std::shared_ptr<AdmobInterstitial> CreateInterstitial(const std::string& unit) = 0;
  virtual std::shared_ptr<AdmobRewarded> CreateRewarded(const std::string& unit) = 0;
  // `done` gets the ad, or null and the error.
  using AppOpenLoaded = std::function<void(std::shared_ptr<AdmobAppOpenAd> ad, const AdmobError* error)>;
  virtual void LoadAppOpen(const std::string& unit, ScreenOrientation orientation, const AdmobRequest& request,
                           AppOpenLoaded done) = 0;
};

// ---------------------------------------------------------------------------
// Network B ("AppLovin"): its ad events are process-wide; each names its unit.

enum class AppLovinBannerPosition {
  TopLeft,
  TopCentre,
  TopRight,
  Centred,
  CentreLeft,
  CentreRight,
  BottomLeft,
  BottomCentre,
  BottomRight
};
enum class AppLovinErrorCode { NoFill, NetworkError, Timeout, NoConnection, InvalidUnit, NotInitialised, Unknown };
const char* ErrorCodeName(AppLovinErrorCode code);  // "NoFill", ...

struct AppLovinError {
  AppLovinErrorCode code = AppLovinErrorCode::Unknown;
  std::string message;
};
struct AppLovinAdInfo {
  std::string unit;
  std::string network;  // which demand source filled it
  double revenue = 0;
};
struct AppLovinReward {
  std::string label;
  int amount = 0;
};
struct AppLovinSdkConfiguration {
  bool testMode = false;
};

using UnitEvent = Event<const std::string&, const AppLovinAdInfo&>;
using UnitErrorEvent = Event<const std::string&, const AppLovinError&>;
using UnitShowErrorEvent = Event<const std::string&, const AppLovinError&, const AppLovinAdInfo&>;

class AppLovinNetwork {
 public:
  virtual ~AppLovinNetwork() = default;

  Event<const AppLovinSdkConfiguration&> sdkInitialised;
  struct BannerEvents {
    UnitEvent loaded;
    UnitErrorEvent loadFailed;
    UnitEvent clicked;
    UnitEvent revenuePaid;
  } banner;
  struct InterstitialEvents {
    UnitEvent loaded;
    UnitErrorEvent loadFailed;
    UnitEvent displayed;
    UnitEvent clicked;
    UnitEvent hidden;
    UnitShowErrorEvent displayFailed;
  } interstitial;
  struct RewardedEvents {
    UnitEvent loaded;
    UnitErrorEvent loadFailed;
    UnitEvent displayed;
    UnitEvent clicked;
    UnitEvent revenuePaid;
    UnitEvent hidden;
    UnitShowErrorEvent displayFailed;
    Event<const std::string&, const AppLovinReward&, const AppLovinAdInfo&> receivedReward;
  } rewarded;

  // The key is a secret of the game's account: networks never write it out.
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void Initialise() = 0;
  virtual void OpenMediationDebugger() = 0;

  virtual void CreateBanner(const std::string& unit, AppLovinBannerPosition position) = 0;
  virtual void ShowBanner(const std::string& unit) = 0;
  virtual void HideBanner(const std::string& unit) = 0;

  virtual void LoadInterstitial(const std::string& unit) = 0;
  virtual bool IsInterstitialReady(const std::string& unit) const = 0;
  virtual void ShowInterstitial(const std::string& unit, const std::string& placement = "",
                                const std::string& customData = "") = 0;

  virtual void LoadRewarded(const std::string& unit) = 0;
  virtual bool IsRewardedReady(const std::string& unit) const = 0;
  virtual void ShowRewarded(const std::string& unit, const std::string& placement = "",
                            const std::string& customData = "") = 0;
};

// ---------------------------------------------------------------------------
// Network C ("Tavalo"): answers through listeners.

enum class TavaloInitError { Internal, InvalidArgument, AdBlocker };
enum class TavaloLoadError { Internal, NoFill, Timeout, InvalidArgument, NotInitialised };
enum class TavaloShowError {
  NotInitialised,
  NotReady,
  PlayerError,
  InvalidArgument,
  NoConnection,
  AlreadyShowing,
  Internal
};
enum class TavaloShowCompletion { Skipped, Completed, Unknown };
enum class TavaloBannerPosition { TopLeft, TopCentre, TopRight, BottomLeft, BottomCentre, BottomRight, Centre };
const char* ErrorName(TavaloInitError e);  // "Internal", ...
const char* ErrorName(TavaloLoadError e);
const char* ErrorName(TavaloShowError e);

class TavaloInitListener {
 public:
  virtual ~TavaloInitListener() = default;
  virtual void OnTavaloInitComplete() = 0;
  virtual void OnTavaloInitFailed(TavaloInitError error, const std::string& message) = 0;
};
class TavaloLoadListener {
 public:
  virtual ~TavaloLoadListener() = default;
  virtual void OnTavaloAdLoaded(const std::string& placement) = 0;
  virtual void OnTavaloAdFailedToLoad(const std::string& placement, TavaloLoadError error,
                                      const std::string& message) = 0;
};
class TavaloShowListener {
 public:
  virtual ~TavaloShowListener() = default;
  virtual void OnTavaloShowFailure(const std::string& placement, TavaloShowError error, const std::string& message) = 0;
  virtual void OnTavaloShowStart(const std::string& placement) = 0;
  virtual void OnTavaloShowClick(const std::string& placement) = 0;
  virtual void OnTavaloShowComplete(const std::string& placement, TavaloShowCompletion completion) = 0;
};

struct TavaloBannerLoad {
  std::function<void()> loaded;
  std::function<void(const std::string& message)> error;
};
struct TavaloBannerShow {
  std::function<void()> clicked;
  std::function<void()> hidden;
  std::function<void()> shown;
};

class TavaloNetwork {
 public:
  virtual ~TavaloNetwork() = default;
  virtual void Initialise(const std::string& gameId, bool testMode, std::weak_ptr<TavaloInitListener> listener) = 0;
  virtual void Load(const std::string& placement, std::weak_ptr<TavaloLoadListener> listener) = 0;
  virtual void Show(const std::string& placement, std::weak_ptr<TavaloShowListener> listener) = 0;

  virtual void SetBannerPosition(TavaloBannerPosition position) = 0;
  virtual void LoadBanner(const std::string& placement, TavaloBannerLoad callbacks) = 0;
  virtual void ShowBanner(const std::string& placement, TavaloBannerShow callbacks) = 0;
  // Hides the banner without destroying it.
  virtual void HideBanner() = 0;
};

// ---------------------------------------------------------------------------
// Where the adapters find the networks: one per world, installed before the
// first scene loads (the simulated ones by src/sdk). A network not installed
// is null and its adapters do nothing.

class AdNetworks : public eng::Service {
 public:
  explicit AdNetworks(eng::World& /*world*/) {}
  std::shared_ptr<AdmobNetwork> admob;
  std::shared_ptr<AppLovinNetwork> appLovin;
  std::shared_ptr<TavaloNetwork> tavalo;
};

// The world's networks (made empty on first use).
inline AdNetworks& NetworksOf(eng::World& world) { return world.GetService<AdNetworks>(); }

}  // namespace game::adsdk
