// Network B, simulated: banners by unit, interstitials and rewarded ads
// whose events are process-wide.
#include "sdk/sim_internal.h"
#include "sdk/sim_networks.h"

namespace game::sdk {

using namespace adsdk;

namespace {

// Plays an ad network from local state, with no real ads behind it. Each load decides its outcome
// at the request, queues a trail line and then an answer on the shared SimCore, and the answer
// updates the banner or ready list before raising its event, so a handler that shows the ad at
// once finds it ready. Full-screen ads go to the core as a SimFullScreen, whose callbacks raise
// the later events. Nothing fills until Initialise has been answered. Queued answers hold a plain
// `this`, so the network must still exist whenever the core steps.
const char* PositionName(AppLovinBannerPosition p) {
  switch (p) {
    case AppLovinBannerPosition::TopLeft:
      return "TopLeft";
    case AppLovinBannerPosition::TopCentre:
      return "TopCentre";
    case AppLovinBannerPosition::TopRight:
      return "TopRight";
    case AppLovinBannerPosition::Centred:
      return "Centre";
    case AppLovinBannerPosition::CentreLeft:
      return "CentreLeft";
    case AppLovinBannerPosition::CentreRight:
      return "CentreRight";
    case AppLovinBannerPosition::BottomLeft:
      return "BottomLeft";
    case AppLovinBannerPosition::BottomCentre:
      return "BottomCentre";
    case AppLovinBannerPosition::BottomRight:
      return "BottomRight";
  }
  // Reached only by a value that matches no case above; banners still get a usable position name.
  return "TopCentre";
}

}  // namespace

// ---------------------------------------------------------------------------
// Network B

SimAppLovin::SimAppLovin(std::shared_ptr<SimCore> core, SimNetworkSettings s, uint64_t seed)
    : settings(std::move(s)), core_(std::move(core)), random_(seed) {}

// Rates of 1 and above or 0 and below are settled without a draw, so only rates in between advance
// random_. Loads asked before start-up skip this call altogether and leave the sequence where it
// was.
bool SimAppLovin::DrawFill() { return Fill(random_, settings.fillRate); }

// The configured text is used in both cases; only the code tells a network that has not started
// from one without an ad.
AppLovinError SimAppLovin::Error() const {
  return {initialised_ ? AppLovinErrorCode::NoFill : AppLovinErrorCode::NotInitialised, settings.errorMessage};
}

void SimAppLovin::Initialise() {
  core_->Note(std::string("AppLovin Initialise") + (sdk_key_.empty() ? " without a key" : ""));
  core_->After(settings.initSeconds, [this] {
    // The key is looked at when the answer falls due, not at the call: with initSeconds 0.5, a key
    // set 0.2 seconds after Initialise still counts.
    if (!settings.initSucceeds || sdk_key_.empty()) return;  // network B never reports a failed start
    initialised_ = true;
    sdkInitialised.Raise(AppLovinSdkConfiguration{settings.testMode});
  });
}

void SimAppLovin::OpenMediationDebugger() {
  ++debuggerOpened;
  core_->Note("AppLovin OpenMediationDebugger");
}

// Null for a unit never passed to CreateBanner, which makes ShowBanner and HideBanner do nothing
// for it.
std::shared_ptr<SimBanner> SimAppLovin::BannerOf(const std::string& unit) const {
  for (auto& b : banners_)
    if (b->unit == unit) return b;
  return nullptr;
}

void SimAppLovin::CreateBanner(const std::string& unit, AppLovinBannerPosition position) {
  auto b = BannerOf(unit);
  // A unit has one banner for good: creating it again keeps its first position and its visibility
  // and only asks for another load. banners_ owns it, since the core keeps just a weak pointer.
  if (!b) {
    b = std::make_shared<SimBanner>(SimBanner{"AppLovin", unit, PositionName(position)});
    banners_.push_back(b);
    core_->AddBanner(b);
  }
  core_->Note("AppLovin CreateBanner " + unit + " " + b->position);
  const bool fill = initialised_ && DrawFill();
  // Must come before the After below: both fall due at the same time, and the core then goes by
  // order of asking, so the trail line precedes the event.
  core_->TrailLoad("AppLovin", "banner", unit, fill, settings);
  core_->After(settings.loadSeconds, [this, b, unit, fill] {
    b->loaded = fill;
    AppLovinAdInfo info{unit, "SimulatedDemand", 0.001};
    if (fill)
      banner.loaded.Raise(unit, info);
    else
      banner.loadFailed.Raise(unit, Error());
  });
}

void SimAppLovin::ShowBanner(const std::string& unit) {
  if (auto b = BannerOf(unit)) core_->SetBannerVisible(*b, true);
}
void SimAppLovin::HideBanner(const std::string& unit) {
  if (auto b = BannerOf(unit)) core_->SetBannerVisible(*b, false);
}

void SimAppLovin::LoadInterstitial(const std::string& unit) {
  core_->Note("AppLovin LoadInterstitial " + unit);
  // Fixed at the request, so the trail and the answer agree even if start-up completes in between.
  const bool fill = initialised_ && DrawFill();
  core_->TrailLoad("AppLovin", "interstitial", unit, fill, settings);
  core_->After(settings.loadSeconds, [this, unit, fill] {
    if (fill) {
      if (!Has(interstitial_ready_, unit)) interstitial_ready_.push_back(unit);
      interstitial.loaded.Raise(unit, AppLovinAdInfo{unit, "SimulatedDemand", 0.002});
    } else {
      // A failed reload also takes away an ad that an earlier load had made ready.
      Drop(interstitial_ready_, unit);
      interstitial.loadFailed.Raise(unit, Error());
    }
  });
}

bool SimAppLovin::IsInterstitialReady(const std::string& unit) const { return Has(interstitial_ready_, unit); }

void SimAppLovin::ShowInterstitial(const std::string& unit, const std::string&, const std::string&) {
  const AppLovinAdInfo info{unit, "SimulatedDemand", 0.002};
  if (!IsInterstitialReady(unit)) {
    // Delayed to a later step, so a handler that reacts by loading or showing again does not run
    // inside this call.
    core_->After(0, [this, unit, info] {
      interstitial.displayFailed.Raise(unit, {AppLovinErrorCode::Unknown, "The ad is not ready."}, info);
    });
    return;
  }
  SimFullScreen ad{"AppLovin", "interstitial", unit};
  ad.closed = [this, unit, info](bool) { interstitial.hidden.Raise(unit, info); };
  if (!core_->Open(std::move(ad), settings)) {
    interstitial.displayFailed.Raise(unit, {AppLovinErrorCode::Unknown, "Another ad is showing."}, info);
    return;
  }
  // Only an ad that really opened is used up; one refused because another is showing stays ready
  // for a later try.
  Drop(interstitial_ready_, unit);
  interstitial.displayed.Raise(unit, info);
}

void SimAppLovin::LoadRewarded(const std::string& unit) {
  core_->Note("AppLovin LoadRewarded " + unit);
  const bool fill = initialised_ && DrawFill();
  core_->TrailLoad("AppLovin", "rewarded", unit, fill, settings);
  core_->After(settings.loadSeconds, [this, unit, fill] {
    if (fill) {
      if (!Has(rewarded_ready_, unit)) rewarded_ready_.push_back(unit);
      rewarded.loaded.Raise(unit, AppLovinAdInfo{unit, "SimulatedDemand", 0.01});
    } else {
      Drop(rewarded_ready_, unit);
      rewarded.loadFailed.Raise(unit, Error());
    }
  });
}

bool SimAppLovin::IsRewardedReady(const std::string& unit) const { return Has(rewarded_ready_, unit); }

void SimAppLovin::ShowRewarded(const std::string& unit, const std::string&, const std::string&) {
  const AppLovinAdInfo info{unit, "SimulatedDemand", 0.01};
  auto fail = [this, unit, info](const std::string& why) {
    rewarded.displayFailed.Raise(unit, {AppLovinErrorCode::Unknown, why}, info);
  };
  if (!IsRewardedReady(unit)) {
    core_->After(0, [fail] { fail("The ad is not ready."); });
    return;
  }
  // Used up before the outcome is known, unlike an interstitial: after either failure below the
  // unit needs a new load.
  Drop(rewarded_ready_, unit);
  // Never reaches Open, so the game is not held and no hidden event follows.
  if (settings.player == SimPlayer::Fails) {
    core_->After(0, [fail] { fail("The ad failed to show."); });
    return;
  }
  SimFullScreen ad{"AppLovin", "rewarded", unit};
  ad.rewardable = true;
  // The core calls this at most once, when the ad has been up for rewardSeconds. With the defaults
  // a headless player that watches is granted at 5 seconds and closes at 6; one that skips closes
  // at 2.5 and gets nothing.
  ad.grant = [this, unit, info] { rewarded.receivedReward.Raise(unit, AppLovinReward{"coins", 10}, info); };
  // Hidden is raised whether or not the reward was earned; handlers learn of the reward from
  // receivedReward alone, which comes first.
  ad.closed = [this, unit, info](bool) { rewarded.hidden.Raise(unit, info); };
  if (!core_->Open(std::move(ad), settings)) {
    fail("Another ad is showing.");
    return;
  }
  rewarded.displayed.Raise(unit, info);
}

}  // namespace game::sdk
