// What the three simulated networks share.
//
// Everything a network answers goes through SimCore::After(): a list of
// answers due at a real time, run by the SimAds service after the frame's
// OnFrame step. An answer added while the list runs waits for the next frame,
// so a reload "at once" after an error is one request per frame at most.
#include <algorithm>
#include <cmath>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/window.h"
#include "sdk/sim_internal.h"
#include "sdk/sim_networks.h"

namespace game::sdk {

using namespace adsdk;

// ---------------------------------------------------------------------------
// The core: answers due later, the full screen and the banners

double SimCore::now() const { return world_ ? world_->clock.realTime : 0; }

void SimCore::After(float seconds, std::function<void()> fn) {
  due_.push_back({now() + std::max(0.0f, seconds), seq_++, std::move(fn)});
}

void SimCore::Step() {
  if (!world_) return;
  const double t = now();
  // Only what was due before this step started; answers are in the order asked.
  std::vector<Due> ready;
  for (auto it = due_.begin(); it != due_.end();)
    if (it->at <= t) {
      ready.push_back(std::move(*it));
      it = due_.erase(it);
    } else {
      ++it;
    }
  std::sort(ready.begin(), ready.end(),
            [](const Due& a, const Due& b) { return a.at != b.at ? a.at < b.at : a.seq < b.seq; });
  for (auto& d : ready) d.fn();

  if (!full_) return;
  const double up = t - full_->openedAt;
  if (full_->rewardable && !full_->granted && up >= full_->rewardSeconds) {
    full_->granted = true;
    Trail(full_->network, full_->kind, "reward");
    if (full_->grant) full_->grant();
  }
  if (!full_ || !headlessPlayer) return;
  const float close_at = full_player_ == SimPlayer::Skips ? full_->rewardSeconds * 0.5f : full_ad_seconds_;
  if (up >= close_at) CloseFullScreen();
}

void SimCore::Trail(const std::string& network, const std::string& format, const std::string& what) {
  if (!world_) return;
  const char* letter = network == "Admob" ? "A" : network == "AppLovin" ? "B" : network == "Tavalo" ? "C" : "?";
  world_->log.Line(std::string("Ads ") + letter + " " + format + ": " + what);
  if (what == "fill")
    loaded_[network][format] = true;
  else if (what.rfind("failed", 0) == 0 || (what.rfind("show ", 0) == 0 && format != "banner"))
    loaded_[network][format] = false;  // a full-screen ad is used up by its show
}

void SimCore::TrailLoad(const std::string& network, const std::string& format, const std::string& unit, bool fill,
                        const SimNetworkSettings& settings) {
  Trail(network, format, "request " + unit);
  const std::string failed = "failed, code " + std::to_string(settings.errorCode) + " (" + settings.errorMessage + ")";
  After(settings.loadSeconds,
        [this, network, format, fill, failed] { Trail(network, format, fill ? std::string("fill") : failed); });
}

void SimCore::SetBannerVisible(SimBanner& b, bool on) {
  if (b.visible == on) return;
  b.visible = on;
  Trail(b.network, "banner", on ? "show " + b.unit : std::string("hide"));
}

bool SimCore::Open(SimFullScreen ad, const SimNetworkSettings& settings) {
  if (full_ || !world_) return false;
  ad.openedAt = now();
  ad.rewardSeconds = settings.rewardSeconds;
  full_player_ = settings.player;
  full_ad_seconds_ = std::max(settings.adSeconds, ad.rewardable ? settings.rewardSeconds : 0.0f);
  Note(ad.network + " shows " + ad.kind + " " + ad.unit);
  Trail(ad.network, ad.kind, "show " + ad.unit);
  full_ = std::move(ad);
  Hold(true);
  return true;
}

void SimCore::CloseFullScreen() {
  if (!full_) return;
  SimFullScreen ad = std::move(*full_);
  full_.reset();
  Hold(false);
  Note(ad.network + " closes " + ad.kind);
  Trail(ad.network, ad.kind, "close");
  if (ad.closed) ad.closed(ad.granted || !ad.rewardable);
}

float SimCore::RewardCountdown() const {
  if (!full_ || !full_->rewardable || full_->granted) return 0;
  return static_cast<float>(std::max(0.0, full_->rewardSeconds - (now() - full_->openedAt)));
}

// The game behind a full-screen ad: no input, its clock still, its sound off.
void SimCore::Hold(bool on) {
  if (!world_) return;
  world_->input.SetHeld(on);
  auto* audio = world_->FindService<eng::AudioService>();
  if (on) {
    saved_rate_ = world_->clock.rate;
    world_->clock.rate = 0;
    if (audio) {
      saved_volume_ = audio->masterVolume();
      audio->SetMasterVolume(0);
      muted_ = true;
    }
  } else {
    // A game that changed its own time or volume meanwhile keeps its change.
    if (world_->clock.rate == 0) world_->clock.rate = saved_rate_;
    if (audio && muted_ && audio->masterVolume() == 0) audio->SetMasterVolume(saved_volume_);
    muted_ = false;
  }
}

std::vector<std::shared_ptr<SimBanner>> SimCore::Banners() const {
  std::vector<std::shared_ptr<SimBanner>> out;
  for (auto& w : banners_)
    if (auto b = w.lock()) out.push_back(std::move(b));
  return out;
}

bool Fill(eng::Random& random, float rate) {
  if (rate >= 1) return true;
  if (rate <= 0) return false;
  return random.Fraction() < rate;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}
void Drop(std::vector<std::string>& v, const std::string& s) { std::erase(v, s); }

}  // namespace game::sdk
