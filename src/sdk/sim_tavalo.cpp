// Network C, simulated: placements loaded and shown through listeners it
// holds weakly, and one banner.
#include "sdk/sim_internal.h"
#include "sdk/sim_networks.h"

namespace game::sdk {

using namespace adsdk;

namespace {

// Simulates an ad network: start-up, placement loads, shows and a single banner, answered through
// timers, trail lines and callbacks on the shared core. A load fills once start-up has succeeded
// and the draw allows it; the placement then waits in loaded_ until a show opens or its player
// fails. The draw is made when a load is requested, but initialised_ is read when its timer fires,
// so a load sent during start-up can still fill if start-up ends first. Listeners are locked just
// before they are called, so one that has gone is skipped while the simulated state still changes.
const char* PositionName(TavaloBannerPosition p) {
  switch (p) {
    case TavaloBannerPosition::TopLeft:
      return "TopLeft";
    case TavaloBannerPosition::TopCentre:
      return "TopCentre";
    case TavaloBannerPosition::TopRight:
      return "TopRight";
    case TavaloBannerPosition::BottomLeft:
      return "BottomLeft";
    case TavaloBannerPosition::BottomCentre:
      return "BottomCentre";
    case TavaloBannerPosition::BottomRight:
      return "BottomRight";
    case TavaloBannerPosition::Centre:
      return "Centre";
  }
  return "TopCentre";
}

}  // namespace

// ---------------------------------------------------------------------------
// Network C

SimTavalo::SimTavalo(std::shared_ptr<SimCore> core, SimNetworkSettings s, uint64_t seed)
    : settings(std::move(s)), core_(std::move(core)), random_(seed) {}

// Load and LoadBanner share the one random_, so the order of requests decides which result each
// gets.
bool SimTavalo::DrawFill() { return Fill(random_, settings.fillRate); }

void SimTavalo::Initialise(const std::string& gameId, bool testMode, std::weak_ptr<TavaloInitListener> listener) {
  core_->Note("Tavalo Initialise " + gameId + (testMode ? " test" : ""));
  game_id_ = gameId;
  settings.testMode = testMode;
  // The callback captures this, so the object must still exist when the delay ends. The same holds
  // for Load and LoadBanner.
  core_->After(settings.initSeconds, [this, listener] {
    // Set before the listener is called, so code run from OnTavaloInitComplete already finds the
    // network started. A failed attempt leaves the flag as it was and does not undo an earlier
    // success.
    if (settings.initSucceeds) initialised_ = true;
    auto l = listener.lock();
    if (!l) return;
    if (settings.initSucceeds)
      l->OnTavaloInitComplete();
    else
      l->OnTavaloInitFailed(TavaloInitError::Internal, settings.initMessage);
  });
}

// A failed load in the trail: the settings' code, or not started up yet.
std::string SimTavalo::LoadFailedText() const {
  // Start-up is tested first because a load can draw a fill and still fail for want of it; the
  // code in the settings would then give the wrong reason.
  if (!initialised_) return "failed, not initialised";
  return "failed, code " + std::to_string(settings.errorCode) + " (" + settings.errorMessage + ")";
}

void SimTavalo::Load(const std::string& placement, std::weak_ptr<TavaloLoadListener> listener) {
  core_->Note("Tavalo Load " + placement);
  const bool fill = DrawFill();
  core_->Trail("Tavalo", "video", "request " + placement);
  core_->After(settings.loadSeconds, [this, placement, listener, fill] {
    const bool ok = initialised_ && fill;
    core_->Trail("Tavalo", "video", ok ? "fill" : LoadFailedText());
    // Two fills of one placement leave one entry, so they are good for one show, not two.
    if (ok && !Has(loaded_, placement)) loaded_.push_back(placement);
    // A failed reload also takes away an ad filled earlier, and Show then answers NotReady.
    if (!ok) Drop(loaded_, placement);
    // loaded_ is settled before the listener hears of it, so a Show made from OnTavaloAdLoaded
    // finds the placement ready.
    auto l = listener.lock();
    if (!l) return;
    if (ok)
      l->OnTavaloAdLoaded(placement);
    else if (!initialised_)
      l->OnTavaloAdFailedToLoad(placement, TavaloLoadError::NotInitialised, "Tavalo Ads is not initialised");
    else
      l->OnTavaloAdFailedToLoad(placement, TavaloLoadError::NoFill, settings.errorMessage);
  });
}

void SimTavalo::Show(const std::string& placement, std::weak_ptr<TavaloShowListener> listener) {
  core_->Note("Tavalo Show " + placement);
  auto fail = [this, placement, listener](TavaloShowError e, const std::string& why) {
    core_->After(0, [placement, listener, e, why] {
      if (auto l = listener.lock()) l->OnTavaloShowFailure(placement, e, why);
    });
  };
  // The first reason found is the one reported: start-up, then readiness, then the player, then
  // another ad on screen.
  if (!initialised_) return fail(TavaloShowError::NotInitialised, "Tavalo Ads is not initialised");
  if (!Has(loaded_, placement)) return fail(TavaloShowError::NotReady, "Placement " + placement + " is not ready");
  if (settings.player == SimPlayer::Fails) {
    // A player failure uses the ad up, so the next Show needs a new fill.
    Drop(loaded_, placement);
    return fail(TavaloShowError::PlayerError, "The ad failed to play");
  }
  SimFullScreen ad{"Tavalo", "video", placement};
  ad.rewardable = true;  // the player may skip it before the countdown ends
  ad.closed = [placement, listener](bool watched) {
    if (auto l = listener.lock())
      l->OnTavaloShowComplete(placement, watched ? TavaloShowCompletion::Completed : TavaloShowCompletion::Skipped);
  };
  // Opening comes before the drop, so a show refused because another ad is up keeps its placement
  // loaded for a later try.
  if (!core_->Open(std::move(ad), settings)) return fail(TavaloShowError::AlreadyShowing, "Another ad is showing");
  Drop(loaded_, placement);
  if (auto l = listener.lock()) l->OnTavaloShowStart(placement);
}

// Just stores the name; a banner that already exists takes it at the next LoadBanner.
void SimTavalo::SetBannerPosition(TavaloBannerPosition position) { banner_position_ = PositionName(position); }

void SimTavalo::LoadBanner(const std::string& placement, TavaloBannerLoad callbacks) {
  core_->Note("Tavalo LoadBanner " + placement + " " + banner_position_);
  // The banner is made and registered with the core at the first load, then reused with a new unit
  // and position.
  if (!banner_) {
    banner_ = std::make_shared<SimBanner>(SimBanner{"Tavalo", placement, banner_position_});
    core_->AddBanner(banner_);
  }
  banner_->unit = placement;
  banner_->position = banner_position_;
  const bool fill = DrawFill();
  core_->Trail("Tavalo", "banner", "request " + placement);
  core_->After(settings.loadSeconds, [this, fill, callbacks = std::move(callbacks)] {
    const bool ok = initialised_ && fill;
    core_->Trail("Tavalo", "banner", ok ? "fill" : LoadFailedText());
    banner_->loaded = ok;
    // A load that fails hides a banner still on screen from an earlier fill.
    if (!ok) core_->SetBannerVisible(*banner_, false);
    if (ok && callbacks.loaded) callbacks.loaded();
    if (!ok && callbacks.error) callbacks.error(initialised_ ? settings.errorMessage : "Tavalo Ads is not initialised");
  });
}

void SimTavalo::ShowBanner(const std::string& placement, TavaloBannerShow callbacks) {
  // A show before a fill, or for another placement than the last one requested, does nothing and
  // calls no callback.
  if (!banner_ || !banner_->loaded || banner_->unit != placement) return;
  core_->SetBannerVisible(*banner_, true);
  if (callbacks.shown) callbacks.shown();
}

void SimTavalo::HideBanner() {
  if (banner_) core_->SetBannerVisible(*banner_, false);
}

}  // namespace game::sdk
