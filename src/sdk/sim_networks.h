// The three simulated ad networks: what the game's ad adapters talk to on the
// desktop and in tests. They implement the surfaces of game/core/ad_sdk.h
// and behave as the phone SDKs do where the adapters depend on it:
//
//   - answers come later, never inside the call that asked (a load answers
//     after `loadSeconds`, a start-up after `initSeconds`, of real time), so
//     an adapter that reloads at once after an error cannot recurse;
//   - network A answers its start-up and its app-state notices on a thread
//     of its own, and RunNextFrame() hands work to the main thread;
//   - network B's ad events are process-wide; a dropped subscription hears
//     nothing more;
//   - network C holds its listeners weakly: a listener that is gone is not
//     called.
//
// Outcomes come from SimSettings (content/ads/networks.json, described in
// docs/ads.md): start-up success, latency, fill rate, error codes and
// messages, and what the simulated player does with a full-screen ad. Each
// network draws its fills from its own random source seeded from `seed`:
// the same seed gives the same outcomes.
//
// Full-screen ads (interstitial, rewarded, app-open) are one at a time. While
// one is up the game reads no input (eng::Input::SetHeld), its clock stands
// still and its sound is muted; all three come back when the ad closes. In
// a headless run the simulated player closes each ad by itself (see
// `player`); in a window the ad waits for its close button.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/component.h"
#include "engine/world.h"
#include "game/core/ad_sdk.h"
#include "sdk/ad_look.h"

namespace game::sdk {

// What the simulated player does with a full-screen ad in a headless run.
enum class SimPlayer {
  Watches,  // watches it to the end (a rewarded ad grants), then closes it
  Skips,    // closes it before the reward countdown is over
  Fails,    // the ad fails to show
};

struct SimNetworkSettings {
  bool initSucceeds = true;
  std::string initMessage = "simulated start-up failure";
  float initSeconds = 0.5f;
  float loadSeconds = 1.0f;
  float fillRate = 1.0f;  // 0..1: the share of loads that fill
  int errorCode = 3;      // network A's code; B and C name theirs (NoFill)
  std::string errorMessage = "No fill.";
  SimPlayer player = SimPlayer::Watches;
  float adSeconds = 6;      // a headless player closes a watched ad after this
  float rewardSeconds = 5;  // a rewarded ad grants once it has been up this long
  bool testMode = false;    // set by the adapters (C) or the settings (B)
};
SimNetworkSettings DefaultSimNetworkSettings();

struct SimSettings {
  uint64_t seed = 1;
  // false in a window: full-screen ads wait for their close button.
  bool headlessPlayer = true;
  // The main thread waits while network A's thread delivers, so that runs
  // with the same seed write the same log in the same order. The hand-off
  // tests turn it off to let that thread meet running frames.
  bool admobWaits = true;
  SimNetworkSettings admob = DefaultSimNetworkSettings();
  SimNetworkSettings appLovin = DefaultSimNetworkSettings();
  SimNetworkSettings tavalo = DefaultSimNetworkSettings();
};
SimSettings DefaultSimSettings();

// "" or an error naming `label`, the place (line and column for broken JSON)
// and the key; `out` is untouched on error. Unknown keys are errors.
[[nodiscard]] std::string ParseSimSettings(const std::string& text, const std::string& label, SimSettings& out);
[[nodiscard]] std::string ReadSimSettings(const std::string& path, SimSettings& out);

// ---------------------------------------------------------------------------
// What is on screen: banners and the one full-screen ad.

struct SimBanner {
  std::string network;  // "Admob", "AppLovin", "Tavalo"
  std::string unit;
  std::string position;  // the network's position name
  bool loaded = false;
  bool visible = false;
};

struct SimFullScreen {
  std::string network;
  std::string kind;  // "interstitial", "rewarded", "app-open"
  std::string unit;
  double openedAt = 0;      // real seconds
  bool rewardable = false;  // counts down and grants
  bool granted = false;
  float rewardSeconds = 0;
  std::function<void()> grant = nullptr;               // the reward event
  std::function<void(bool watched)> closed = nullptr;  // the close events
};

class SimAdmob;
class SimAppLovin;
class SimTavalo;

// The shared clock, screen and journal of the three networks. Lives as long
// as any network does; cut off from the World when the World goes.
class SimCore {
 public:
  explicit SimCore(eng::World& world) : world_(&world) {}
  eng::World* world() const { return world_; }
  void Detach() { world_ = nullptr; }

  // Runs `fn` on the main thread once `seconds` of real time have passed
  // (in a later frame, never now).
  void After(float seconds, std::function<void()> fn);
  // Runs due answers, the reward countdown and the headless player (main thread).
  void Step();
  double now() const;

  // Full screen: false if one is up already.
  bool Open(SimFullScreen ad, const SimNetworkSettings& settings);
  // Closes the one that is up (its close button); nothing when none is.
  void CloseFullScreen();
  const std::optional<SimFullScreen>& fullScreen() const { return full_; }
  float RewardCountdown() const;  // seconds left before a rewarded ad grants; 0 when none

  std::vector<std::shared_ptr<SimBanner>> Banners() const;
  void AddBanner(const std::shared_ptr<SimBanner>& b) { banners_.push_back(b); }
  // What each network holds loaded now, by format ("interstitial": true), as the trail told it.
  const std::map<std::string, std::map<std::string, bool>>& loadedByNetwork() const { return loaded_; }
  // Shows or hides a banner, with a trail line when that changes what is on screen.
  void SetBannerVisible(SimBanner& b, bool on);

  // What the networks were asked, in order ("Admob LoadInterstitial <unit>").
  std::vector<std::string> journal;
  void Note(std::string line) { journal.push_back(std::move(line)); }

  // The trail in the game's log, one line per step of an ad: "Ads B
  // interstitial: request UNIT", "... fill", "... failed, code 3 (No fill.)",
  // "... show", "... close", "... reward". `network` is the network's name
  // ("Admob", "AppLovin", "Tavalo": A, B, C in the log).
  void Trail(const std::string& network, const std::string& format, const std::string& what);
  // A load's request now and its answer when it comes (just before the
  // network's own answer, which is due at the same time and asked after it).
  void TrailLoad(const std::string& network, const std::string& format, const std::string& unit, bool fill,
                 const SimNetworkSettings& settings);

  bool headlessPlayer = true;

 private:
  struct Due {
    double at = 0;
    uint64_t seq = 0;
    std::function<void()> fn;
  };
  void Hold(bool on);
  eng::World* world_;
  std::vector<Due> due_;
  uint64_t seq_ = 0;
  std::optional<SimFullScreen> full_;
  SimPlayer full_player_ = SimPlayer::Watches;
  float full_ad_seconds_ = 0;
  float saved_rate_ = 1;
  float saved_volume_ = 1;
  bool muted_ = false;
  std::vector<std::weak_ptr<SimBanner>> banners_;
  std::map<std::string, std::map<std::string, bool>> loaded_;
};

// ---------------------------------------------------------------------------
// Network A

class SimAdmob : public adsdk::AdmobNetwork, public std::enable_shared_from_this<SimAdmob> {
 public:
  SimAdmob(std::shared_ptr<SimCore> core, SimNetworkSettings settings, uint64_t seed);
  ~SimAdmob() override;

  void SetBackgroundPause(bool pause) override;
  void Initialise(std::function<void(const adsdk::AdmobInitStatus&)> done) override;
  adsdk::Subscription SubscribeAppState(std::function<void(adsdk::AppState)> handler) override;
  void RunNextFrame(std::function<void()> work) override;
  std::shared_ptr<adsdk::AdmobBannerView> CreateBanner(const std::string& unit, adsdk::AdmobBannerSize size,
                                                       adsdk::AdmobBannerPosition position) override;
  std::shared_ptr<adsdk::AdmobInterstitial> CreateInterstitial(const std::string& unit) override;
  std::shared_ptr<adsdk::AdmobRewarded> CreateRewarded(const std::string& unit) override;
  void LoadAppOpen(const std::string& unit, adsdk::ScreenOrientation orientation, const adsdk::AdmobRequest& request,
                   AppOpenLoaded done) override;

  // The app went to the background or came back (window focus, the phone's
  // lifecycle, tests): raised on network A's own thread.
  void SendAppState(adsdk::AppState state);
  // Waits until network A's thread has delivered everything handed to it.
  void Drain();
  // Ends network A's thread after it has delivered what it was handed.
  void Stop();

  SimNetworkSettings settings;
  bool waits = true;  // SimSettings::admobWaits
  bool backgroundPause = false;
  // Decides one load: true when it fills.
  bool DrawFill();
  adsdk::AdmobError Error() const { return {settings.errorCode, settings.errorMessage}; }
  const std::shared_ptr<SimCore>& core() const { return core_; }

 private:
  void OnOwnThread(std::function<void()> job);
  std::shared_ptr<SimCore> core_;
  std::shared_ptr<eng::MainThreadQueue> main_;
  eng::Random random_;
  adsdk::Event<adsdk::AppState> app_state_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false, stop_ = false;
  std::thread thread_;
};

// ---------------------------------------------------------------------------
// Network B

class SimAppLovin : public adsdk::AppLovinNetwork {
 public:
  SimAppLovin(std::shared_ptr<SimCore> core, SimNetworkSettings settings, uint64_t seed);

  void SetSdkKey(const std::string& key) override { sdk_key_ = key; }
  void Initialise() override;
  void OpenMediationDebugger() override;
  void CreateBanner(const std::string& unit, adsdk::AppLovinBannerPosition position) override;
  void ShowBanner(const std::string& unit) override;
  void HideBanner(const std::string& unit) override;
  void LoadInterstitial(const std::string& unit) override;
  bool IsInterstitialReady(const std::string& unit) const override;
  void ShowInterstitial(const std::string& unit, const std::string& placement, const std::string& customData) override;
  void LoadRewarded(const std::string& unit) override;
  bool IsRewardedReady(const std::string& unit) const override;
  void ShowRewarded(const std::string& unit, const std::string& placement, const std::string& customData) override;

  SimNetworkSettings settings;
  bool initialised() const { return initialised_; }
  // Whether a key was set (the key itself never leaves the network).
  bool hasSdkKey() const { return !sdk_key_.empty(); }
  int debuggerOpened = 0;

 private:
  bool DrawFill();
  adsdk::AppLovinError Error() const;
  std::shared_ptr<SimBanner> BannerOf(const std::string& unit) const;
  std::shared_ptr<SimCore> core_;
  eng::Random random_;
  std::string sdk_key_;
  bool initialised_ = false;
  std::vector<std::string> interstitial_ready_, rewarded_ready_;
  std::vector<std::shared_ptr<SimBanner>> banners_;
};

// ---------------------------------------------------------------------------
// Network C

class SimTavalo : public adsdk::TavaloNetwork {
 public:
  SimTavalo(std::shared_ptr<SimCore> core, SimNetworkSettings settings, uint64_t seed);

  void Initialise(const std::string& gameId, bool testMode, std::weak_ptr<adsdk::TavaloInitListener> listener) override;
  void Load(const std::string& placement, std::weak_ptr<adsdk::TavaloLoadListener> listener) override;
  void Show(const std::string& placement, std::weak_ptr<adsdk::TavaloShowListener> listener) override;
  void SetBannerPosition(adsdk::TavaloBannerPosition position) override;
  void LoadBanner(const std::string& placement, adsdk::TavaloBannerLoad callbacks) override;
  void ShowBanner(const std::string& placement, adsdk::TavaloBannerShow callbacks) override;
  void HideBanner() override;

  SimNetworkSettings settings;
  bool initialised() const { return initialised_; }
  const std::string& gameId() const { return game_id_; }

 private:
  std::string LoadFailedText() const;
  bool DrawFill();
  std::shared_ptr<SimCore> core_;
  eng::Random random_;
  bool initialised_ = false;
  std::string game_id_;
  std::vector<std::string> loaded_;
  std::string banner_position_ = "TopCentre";
  std::shared_ptr<SimBanner> banner_;
};

// ---------------------------------------------------------------------------
// Installing them

// The networks of one world and their stepping (a World service).
class SimAds : public eng::Service {
 public:
  explicit SimAds(eng::World& /*world*/) {}
  ~SimAds() override;
  void OnAfterFrame(float dt) override;

  std::shared_ptr<SimCore> core;
  std::shared_ptr<SimAdmob> admob;
  std::shared_ptr<SimAppLovin> appLovin;
  std::shared_ptr<SimTavalo> tavalo;
};

// Makes the three simulated networks the world's networks (game/core's
// AdNetworks) and returns them.
SimAds& InstallSimNetworks(eng::World& world, const SimSettings& settings);

// The on-screen part in a window: banners as strips at their positions, the
// full-screen ad with its close button (and the countdown of a rewarded ad).
// It reads the pointer through Input::Unheld(), since the game's input is
// held while a full-screen ad is up. Its focus notices become network A's
// app-state notices. Put on a kept object by InstallSimNetworks.
class SimAdScreen : public eng::Component {
 public:
  void OnGuiPass() override;
  void OnFocusChange(bool has_focus) override;

 private:
  AdLook look_{*this};
};

}  // namespace game::sdk
