// The simulated ad networks (see the header).
//
// Everything a network answers goes through SimCore::After(): a list of
// answers due at a real time, run by the SimAds service after the frame's
// OnFrame step. An answer added while the list runs waits for the next frame,
// so a reload "at once" after an error is one request per frame at most.
// Network A's start-up and app-state answers are then handed to its own
// thread, which calls the adapter's handler there, as the phone SDK does.
#include "sdk/sim_networks.h"

#include <algorithm>
#include <cmath>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/gui.h"
#include "engine/json_file.h"
#include "engine/reflect.h"
#include "engine/scene_file.h"
#include "engine/window.h"

namespace game::sdk {

using namespace adsdk;

SimNetworkSettings DefaultSimNetworkSettings() { return SimNetworkSettings{}; }
SimSettings DefaultSimSettings() { return SimSettings{}; }

// ---------------------------------------------------------------------------
// Settings file

namespace {

// Fills a fresh copy of the defaults and assigns it to out only at the end. A key left out
// therefore gets its default rather than the value out had before, and any error leaves out
// untouched. The result is empty on success, otherwise a message that starts with where the bad
// value stands.
std::string ReadNetwork(const nlohmann::json& j, const std::string& where, SimNetworkSettings& out) {
  if (!j.is_object()) return where + ": expected an object";
  SimNetworkSettings s = DefaultSimNetworkSettings();
  for (const auto& item : j.items()) {
    // Named references, not a structured binding: the lambdas below capture them.
    const std::string& key = item.key();
    const nlohmann::json& v = item.value();
    const std::string at = where + "." + key;
    // Both bounds are allowed: a fillRate of 1 is accepted, 1.5 is answered with the key's path
    // and the range 0..1. The test is written as a negated "inside", so a value that compares
    // false with everything is rejected too. The member is written only after the check.
    auto number = [&](float& f, float lo, float hi) -> std::string {
      if (!v.is_number()) return at + ": expected a number";
      const double d = v.get<double>();
      if (!(d >= lo && d <= hi))
        return at + ": " + eng::FloatText(static_cast<float>(d)) + " is outside " + eng::FloatText(lo) + ".." +
               eng::FloatText(hi);
      f = static_cast<float>(d);
      return "";
    };
    std::string e;
    if (key == "initSucceeds") {
      if (!v.is_boolean()) return at + ": expected true or false";
      s.initSucceeds = v.get<bool>();
    } else if (key == "initMessage" || key == "errorMessage") {
      if (!v.is_string()) return at + ": expected a string";
      (key == "initMessage" ? s.initMessage : s.errorMessage) = v.get<std::string>();
    } else if (key == "initSeconds") {
      e = number(s.initSeconds, 0, 600);
    } else if (key == "loadSeconds") {
      e = number(s.loadSeconds, 0, 600);
    } else if (key == "fillRate") {
      e = number(s.fillRate, 0, 1);
    } else if (key == "adSeconds") {
      e = number(s.adSeconds, 0, 600);
    } else if (key == "rewardSeconds") {
      e = number(s.rewardSeconds, 0, 600);
    } else if (key == "errorCode") {
      if (!v.is_number_integer()) return at + ": expected a whole number";
      s.errorCode = v.get<int>();
    } else if (key == "testMode") {
      if (!v.is_boolean()) return at + ": expected true or false";
      s.testMode = v.get<bool>();
    } else if (key == "player") {
      // A value that is not a string becomes the empty text, which matches none of the three words
      // and so ends in the same message as a misspelt one.
      const std::string p = v.is_string() ? v.get<std::string>() : "";
      if (p == "watches")
        s.player = SimPlayer::Watches;
      else if (p == "skips")
        s.player = SimPlayer::Skips;
      else if (p == "fails")
        s.player = SimPlayer::Fails;
      else
        return at + ": expected \"watches\", \"skips\" or \"fails\"";
    } else {
      return at + ": unknown key";
    }
    if (!e.empty()) return e;
  }
  out = s;
  return "";
}

}  // namespace

// All or nothing, like ReadNetwork: settings are built in a local copy and reach out only when the
// whole text is good. A network that is not mentioned keeps its defaults. headlessPlayer and
// admobWaits have no key here, so the caller sets them if it wants something else.
std::string ParseSimSettings(const std::string& text, const std::string& label, SimSettings& out) {
  nlohmann::json j;
  if (auto e = eng::ParseJsonText(text, label, j); !e.empty()) return e;
  if (!j.is_object()) return label + ": expected an object";
  SimSettings s = DefaultSimSettings();
  for (auto& [key, v] : j.items()) {
    std::string e;
    if (key == "seed") {
      // The JSON library stores a whole number as unsigned only when it has no minus sign, so -1
      // and 1.5 both stop here.
      if (!v.is_number_unsigned()) return label + ": seed: expected a whole number of 0 or more";
      s.seed = v.get<uint64_t>();
    } else if (key == "Admob") {
      e = ReadNetwork(v, label + ": Admob", s.admob);
    } else if (key == "AppLovin") {
      e = ReadNetwork(v, label + ": AppLovin", s.appLovin);
    } else if (key == "Tavalo") {
      e = ReadNetwork(v, label + ": Tavalo", s.tavalo);
    } else {
      return label + ": " + key + ": unknown key (expected seed, Admob, AppLovin or Tavalo)";
    }
    if (!e.empty()) return e;
  }
  out = s;
  return "";
}

// The path doubles as the label, so messages about the content name the file. On a read error as
// well as on a parse error out keeps what it had.
std::string ReadSimSettings(const std::string& path, SimSettings& out) {
  std::string text;
  if (auto e = eng::ReadTextFile(path, text); !e.empty()) return e;
  return ParseSimSettings(text, path, out);
}

// ---------------------------------------------------------------------------
// The core: answers due later, the full screen and the banners

double SimCore::now() const { return world_ ? world_->clock.realTime : 0; }

// A negative delay counts as 0. The running number seq_ settles the order of answers that fall due
// at the same moment. Due times are in real time because Hold stops the game clock, and answers
// and the reward countdown have to go on behind a full-screen ad.
void SimCore::After(float seconds, std::function<void()> fn) {
  due_.push_back({now() + std::max(0.0f, seconds), seq_++, std::move(fn)});
}

// Runs the answers that are due first, then moves the open full-screen ad along: reward, then
// automatic closing. The time is read once, so every comparison in one step uses the same moment.
void SimCore::Step() {
  if (!world_) return;
  const double t = now();
  // Only what was due before this step started; answers are in the order asked.
  std::vector<Due> ready;
  // Due answers are moved out of due_ before any of them runs. An answer may call After, which
  // appends to due_ and would invalidate the iterator if the calls were made inside this loop.
  for (auto it = due_.begin(); it != due_.end();)
    if (it->at <= t) {
      ready.push_back(std::move(*it));
      it = due_.erase(it);
    } else {
      ++it;
    }
  // Earlier due time first, then the order of asking. Answers due at 12.0, 11.5 and 12.0 with
  // numbers 5, 6 and 7 run as 6, 5, 7.
  std::sort(ready.begin(), ready.end(),
            [](const Due& a, const Due& b) { return a.at != b.at ? a.at < b.at : a.seq < b.seq; });
  for (auto& d : ready) d.fn();

  if (!full_) return;
  const double up = t - full_->openedAt;
  // The reward is checked before the closing below. When an ad lasts exactly rewardSeconds, both
  // fall into the same step, and the ad is then closed as granted, not as skipped.
  if (full_->rewardable && !full_->granted && up >= full_->rewardSeconds) {
    // Set before the callback, so the reward is given once per showing, and so that a close made
    // from inside the callback already counts as watched.
    full_->granted = true;
    if (full_->grant) full_->grant();
  }
  // full_ is tested again because the grant callback may have closed the ad. In a window
  // headlessPlayer is off, and the ad stays open until the close button calls CloseFullScreen.
  if (!full_ || !headlessPlayer) return;
  // With rewardSeconds 5 and an ad of 15 seconds, a player who skips closes at 2.5 seconds, before
  // the reward, and any other player at 15.
  const float close_at = full_player_ == SimPlayer::Skips ? full_->rewardSeconds * 0.5f : full_ad_seconds_;
  if (up >= close_at) CloseFullScreen();
}

// There is one full screen for all networks together. False means that another ad is open or the
// World is gone; nothing has changed then, and the caller has to report the refusal in its
// network's own way. The timings and the player are copied here, so a later change of the settings
// does not touch an ad already open.
bool SimCore::Open(SimFullScreen ad, const SimNetworkSettings& settings) {
  if (full_ || !world_) return false;
  ad.openedAt = now();
  ad.rewardSeconds = settings.rewardSeconds;
  full_player_ = settings.player;
  // A rewardable ad lasts at least until its reward: adSeconds 3 with rewardSeconds 5 gives 5.
  // Without this the simulated player would close such an ad before it was earned.
  full_ad_seconds_ = std::max(settings.adSeconds, ad.rewardable ? settings.rewardSeconds : 0.0f);
  Note(ad.network + " shows " + ad.kind + " " + ad.unit);
  full_ = std::move(ad);
  Hold(true);
  return true;
}

// The ad is moved out and the hold released before the callback runs, because the callback may
// open the next ad. Were Hold(false) to come after it, it would release the hold of that new ad.
// The callback gets true for an ad that was granted or had no reward to earn, and false for a
// rewardable one closed early.
void SimCore::CloseFullScreen() {
  if (!full_) return;
  SimFullScreen ad = std::move(*full_);
  full_.reset();
  Hold(false);
  Note(ad.network + " closes " + ad.kind);
  if (ad.closed) ad.closed(ad.granted || !ad.rewardable);
}

// Seconds until the reward: an ad opened at 100 with rewardSeconds 5 gives 3 at 102. Zero also
// stands for no ad, an ad without a reward and a reward already given.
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
    // Open refuses a second ad, so holds do not nest and one saved rate and one saved volume are
    // enough.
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
    // muted_ says that this hold did silence the sound. Without an audio service at opening time
    // nothing was saved, and a service that turned up later must not be given a stale volume.
    if (audio && muted_ && audio->masterVolume() == 0) audio->SetMasterVolume(saved_volume_);
    muted_ = false;
  }
}

// The core keeps only weak references; the ad objects and networks own the banners. One whose
// owners are gone is left out of the result, and the returned pointers keep the others alive while
// the caller uses them.
std::vector<std::shared_ptr<SimBanner>> SimCore::Banners() const {
  std::vector<std::shared_ptr<SimBanner>> out;
  for (auto& w : banners_)
    if (auto b = w.lock()) out.push_back(std::move(b));
  return out;
}

namespace {

// Rates of 1 and 0 are certain and take no number from the generator, so they do not shift its
// sequence. At 0.25 a fraction of 0.1 fills and 0.6 does not.
bool Fill(eng::Random& random, float rate) {
  if (rate >= 1) return true;
  if (rate <= 0) return false;
  return random.Fraction() < rate;
}

}  // namespace

// ---------------------------------------------------------------------------
// Network A's ad objects

namespace {

// These names are more than labels: BannerRect works out the place from the words Left and Right
// and from a leading Bottom or Centre. A new name has to follow that pattern. The return after the
// switch covers a value outside the enumerators.
const char* PositionName(AdmobBannerPosition p) {
  switch (p) {
    case AdmobBannerPosition::Top:
      return "Top";
    case AdmobBannerPosition::Bottom:
      return "Bottom";
    case AdmobBannerPosition::TopLeft:
      return "TopLeft";
    case AdmobBannerPosition::TopRight:
      return "TopRight";
    case AdmobBannerPosition::BottomLeft:
      return "BottomLeft";
    case AdmobBannerPosition::BottomRight:
      return "BottomRight";
    case AdmobBannerPosition::Centre:
      return "Centre";
  }
  return "Top";
}

const char* PositionName(AppLovinBannerPosition p) {
  switch (p) {
    case AppLovinBannerPosition::TopLeft:
      return "TopLeft";
    case AppLovinBannerPosition::TopCentre:
      return "TopCentre";
    case AppLovinBannerPosition::TopRight:
      return "TopRight";
    // Spelled as Centre, not Centred, so that all three networks share one name for the middle of
    // the screen.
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
  return "TopCentre";
}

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

// An ad object's answers reach it only while it lives and is not destroyed.
class SimAdmobBanner : public AdmobBannerView, public std::enable_shared_from_this<SimAdmobBanner> {
 public:
  SimAdmobBanner(std::shared_ptr<SimAdmob> net, std::shared_ptr<SimBanner> b)
      : net_(std::move(net)), b_(std::move(b)) {}
  // The answer arrives through SimCore::After, so neither handler is called inside Load. The
  // pending answer holds only a weak reference: it does not keep a dropped banner alive, and it
  // finds destroyed_ set if the banner was destroyed in the meantime.
  void Load(const AdmobRequest& request) override {
    std::string words;
    for (auto& k : request.keywords) words += " " + k;
    net_->core()->Note("Admob LoadBanner " + b_->unit + words);
    // Drawn when the ad is asked for, not when the answer is due, so the results follow the order
    // of the requests whatever the delays are.
    const bool fill = net_->DrawFill();
    std::weak_ptr<SimAdmobBanner> self = shared_from_this();
    net_->core()->After(net_->settings.loadSeconds, [self, fill] {
      auto me = self.lock();
      if (!me || me->destroyed_) return;
      if (fill) {
        // The network shows a banner as soon as it has one.
        me->b_->loaded = me->b_->visible = true;
        if (me->onLoaded) me->onLoaded();
      } else if (me->onFailedToLoad) {
        me->onFailedToLoad(me->net_->Error());
      }
    });
  }
  void Show() override {
    if (!destroyed_) b_->visible = true;
  }
  void Hide() override { b_->visible = false; }
  // The SimBanner stays in the core's list as long as this object lives, so both flags must be
  // cleared here for it to leave the screen. destroyed_ then keeps a late load answer or a later
  // Show from bringing it back.
  void Destroy() override {
    destroyed_ = true;
    b_->visible = b_->loaded = false;
  }

 private:
  std::shared_ptr<SimAdmob> net_;
  std::shared_ptr<SimBanner> b_;
  bool destroyed_ = false;
};

// An interstitial that is loaded, shown once and then has to be loaded again. Load and Show meet
// in loaded_: the load answer sets it, and a showing that the core accepted clears it.
class SimAdmobInterstitial : public AdmobInterstitial, public std::enable_shared_from_this<SimAdmobInterstitial> {
 public:
  SimAdmobInterstitial(std::shared_ptr<SimAdmob> net, std::string unit)
      : net_(std::move(net)), unit_(std::move(unit)) {}
  void Load(const AdmobRequest&) override {
    net_->core()->Note("Admob LoadInterstitial " + unit_);
    const bool fill = net_->DrawFill();
    std::weak_ptr<SimAdmobInterstitial> self = shared_from_this();
    net_->core()->After(net_->settings.loadSeconds, [self, fill] {
      auto me = self.lock();
      if (!me || me->destroyed_) return;
      // Stored before the handlers run, so onLoaded may call Show straight away. A later load
      // without a fill also takes back an ad that was ready.
      me->loaded_ = fill;
      if (fill && me->onLoaded) me->onLoaded();
      if (!fill && me->onFailedToLoad) me->onFailedToLoad(me->net_->Error());
    });
  }
  bool IsLoaded() const override { return loaded_ && !destroyed_; }
  void Show() override {
    if (!IsLoaded()) return;
    SimFullScreen ad{"Admob", "interstitial", unit_};
    std::weak_ptr<SimAdmobInterstitial> self = shared_from_this();
    ad.closed = [self](bool) {
      if (auto me = self.lock(); me && !me->destroyed_ && me->onClosed) me->onClosed();
    };
    // When another ad has the screen, the method ends before loaded_ is cleared, so this ad stays
    // ready for another try.
    if (!net_->core()->Open(std::move(ad), net_->settings)) return;
    loaded_ = false;  // one showing per ad
    if (onOpening) onOpening();
  }
  void Destroy() override { destroyed_ = true; }

 private:
  std::shared_ptr<SimAdmob> net_;
  std::string unit_;
  bool loaded_ = false, destroyed_ = false;
};

class SimAdmobRewarded : public AdmobRewarded, public std::enable_shared_from_this<SimAdmobRewarded> {
 public:
  SimAdmobRewarded(std::shared_ptr<SimAdmob> net, std::string unit) : net_(std::move(net)), unit_(std::move(unit)) {}
  void Load(const AdmobRequest&) override {
    net_->core()->Note("Admob LoadRewarded " + unit_);
    const bool fill = net_->DrawFill();
    std::weak_ptr<SimAdmobRewarded> self = shared_from_this();
    net_->core()->After(net_->settings.loadSeconds, [self, fill] {
      if (auto me = self.lock()) me->loaded_ = fill;
      if (auto me = self.lock(); me && fill && me->onLoaded) me->onLoaded();
    });
  }
  bool IsLoaded() const override { return loaded_; }
  // Unlike the interstitial, a show uses the ad up at once, even if it then fails or is refused,
  // so the caller needs a new Load in each case. A simulated failure is reported in a later step,
  // a screen already in use right here inside Show.
  void Show() override {
    if (!loaded_) return;
    loaded_ = false;
    std::weak_ptr<SimAdmobRewarded> self = shared_from_this();
    if (net_->settings.player == SimPlayer::Fails) {
      net_->core()->After(0, [self] {
        if (auto me = self.lock(); me && me->onFailedToShow) me->onFailedToShow({1, "The ad failed to show."});
      });
      return;
    }
    SimFullScreen ad{"Admob", "rewarded", unit_};
    ad.rewardable = true;
    // Called by SimCore::Step once the ad has been up for rewardSeconds, and so before the closed
    // callback. Closing earlier gives onClosed alone, which is how the game can tell the two
    // apart.
    ad.grant = [self] {
      if (auto me = self.lock(); me && me->onUserEarnedReward) me->onUserEarnedReward(10, "coins");
    };
    ad.closed = [self](bool) {
      if (auto me = self.lock(); me && me->onClosed) me->onClosed();
    };
    if (!net_->core()->Open(std::move(ad), net_->settings)) {
      if (onFailedToShow) onFailedToShow({2, "Another ad is showing."});
      return;
    }
    if (onOpening) onOpening();
  }

 private:
  std::shared_ptr<SimAdmob> net_;
  std::string unit_;
  bool loaded_ = false;
};

// An app-open ad exists only after a successful LoadAppOpen, so it needs no loaded state, just the
// record that it was shown or destroyed.
class SimAppOpen : public AdmobAppOpenAd, public std::enable_shared_from_this<SimAppOpen> {
 public:
  SimAppOpen(std::shared_ptr<SimAdmob> net, std::string unit) : net_(std::move(net)), unit_(std::move(unit)) {}
  void Show() override {
    std::weak_ptr<SimAppOpen> self = shared_from_this();
    // A used or destroyed ad answers in a later step instead of inside Show; the weak reference
    // drops that answer if the object is gone by then.
    if (destroyed_ || shown_) {
      net_->core()->After(0, [self] {
        if (auto me = self.lock(); me && me->onFailedToPresent) me->onFailedToPresent({4, "The ad has been used."});
      });
      return;
    }
    SimFullScreen ad{"Admob", "app-open", unit_};
    ad.closed = [self](bool) {
      if (auto me = self.lock(); me && me->onDismissed) me->onDismissed();
    };
    if (!net_->core()->Open(std::move(ad), net_->settings)) {
      if (onFailedToPresent) onFailedToPresent({2, "Another ad is showing."});
      return;
    }
    // Marked only after the core took the ad, so one refused because of another ad can be shown
    // later. The handlers below run inside Show, with the game already held.
    shown_ = true;
    if (onPresented) onPresented();
    if (onImpressionRecorded) onImpressionRecorded();
    if (onPaid) onPaid({"USD", 1500});
  }
  void Destroy() override { destroyed_ = true; }

 private:
  std::shared_ptr<SimAdmob> net_;
  std::string unit_;
  bool destroyed_ = false, shown_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// Network A

SimAdmob::SimAdmob(std::shared_ptr<SimCore> core, SimNetworkSettings s, uint64_t seed)
    : settings(std::move(s)), core_(std::move(core)), main_(core_->world()->mainThreadShared()), random_(seed) {}

// A std::thread that is still joinable when destroyed ends the program, so the thread has to be
// joined here if nobody called Stop before.
SimAdmob::~SimAdmob() { Stop(); }

// May be called more than once; SimAds stops the network before the destructor does. Jobs already
// queued are still run, since the thread leaves its loop only with an empty queue. The join is
// outside the lock because the thread needs the mutex to finish, and holding it here would block
// both sides.
void SimAdmob::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool SimAdmob::DrawFill() { return Fill(random_, settings.fillRate); }

// Network A's own thread: started with the first job, ended with the network.
void SimAdmob::OnOwnThread(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  if (stop_) return;  // stopped: nothing is delivered any more
  jobs_.push_back(std::move(job));
  // The thread starts while this method still holds the mutex, so it cannot look at the queue
  // until the method returns. The job is already in the queue by then, and the wait's condition is
  // true even if the notify comes too early.
  if (!thread_.joinable())
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping
        auto next = std::move(jobs_.front());
        jobs_.pop_front();
        // busy_ is set before the lock is released: with the last job taken, jobs_ is empty
        // although the job is still running, and Drain would otherwise return too soon. The job
        // runs without the lock, so that it and the main thread can queue more jobs meanwhile.
        busy_ = true;
        lock.unlock();
        next();
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
      }
    });
  wake_.notify_one();
}

// Blocks until the queue is empty and the last job has returned; with nothing queued it returns at
// once. It must not be called from a job on the network's own thread, which would wait for itself
// because busy_ stays true until that job ends.
void SimAdmob::Drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void SimAdmob::SetBackgroundPause(bool pause) {
  backgroundPause = pause;
  core_->Note(std::string("Admob SetBackgroundPause ") + (pause ? "true" : "false"));
}

// The answer takes two hops: SimCore::Step starts it on the main thread after initSeconds, then
// the network's own thread calls done. With waits set, the step stands still until done has
// returned, which gives the run a fixed order.
void SimAdmob::Initialise(std::function<void(const AdmobInitStatus&)> done) {
  core_->Note("Admob Initialise");
  std::weak_ptr<SimAdmob> self = weak_from_this();
  core_->After(settings.initSeconds, [self, done = std::move(done)] {
    auto me = self.lock();
    if (!me) return;
    AdmobInitStatus status;
    // A failed start is still answered: it shows in the adapter's ready flag, while done is called
    // either way.
    status.adapters.push_back({"GADMobileAds", me->settings.initSucceeds});
    me->OnOwnThread([done, status] { done(status); });
    if (me->waits) me->Drain();
  });
}

Subscription SimAdmob::SubscribeAppState(std::function<void(AppState)> handler) {
  return app_state_.Subscribe(std::move(handler));
}

void SimAdmob::SendAppState(AppState state) {
  core_->Note(std::string("Admob app state ") + AppStateName(state));
  // The job can hold this because the destructor goes through Stop, which runs out the queue and
  // joins the thread before the members go.
  OnOwnThread([this, state] { app_state_.Raise(state); });
  if (waits) Drain();
}

// The way back for a handler that was called on network A's thread: the work is posted to the
// main-thread object taken from the World at construction.
void SimAdmob::RunNextFrame(std::function<void()> work) { main_->Post(std::move(work)); }

// The SimBanner made here is shared: the returned ad object owns it and changes its flags, and the
// core's weak list lets SimAdScreen find and draw it. The size argument is not used.
std::shared_ptr<AdmobBannerView> SimAdmob::CreateBanner(const std::string& unit, AdmobBannerSize,
                                                        AdmobBannerPosition position) {
  auto b = std::make_shared<SimBanner>(SimBanner{"Admob", unit, PositionName(position)});
  core_->AddBanner(b);
  core_->Note("Admob CreateBanner " + unit + " " + b->position);
  return std::make_shared<SimAdmobBanner>(shared_from_this(), b);
}

std::shared_ptr<AdmobInterstitial> SimAdmob::CreateInterstitial(const std::string& unit) {
  return std::make_shared<SimAdmobInterstitial>(shared_from_this(), unit);
}

std::shared_ptr<AdmobRewarded> SimAdmob::CreateRewarded(const std::string& unit) {
  return std::make_shared<SimAdmobRewarded>(shared_from_this(), unit);
}

// Here the ad object is itself the answer: done receives either an ad and a null error, or a null
// ad and an error. The error is a local of the answer, so its pointer is good only during the call
// and must be copied to be kept.
void SimAdmob::LoadAppOpen(const std::string& unit, ScreenOrientation orientation, const AdmobRequest&,
                           AppOpenLoaded done) {
  core_->Note("Admob LoadAppOpen " + unit +
              (orientation == ScreenOrientation::Portrait ? " Portrait" : " LandscapeLeft"));
  const bool fill = DrawFill();
  std::weak_ptr<SimAdmob> self = weak_from_this();
  core_->After(settings.loadSeconds, [self, unit, fill, done = std::move(done)] {
    auto me = self.lock();
    if (!me) return;
    if (fill) {
      done(std::make_shared<SimAppOpen>(me, unit), nullptr);
    } else {
      const AdmobError e = me->Error();
      done(nullptr, &e);
    }
  });
}

// ---------------------------------------------------------------------------
// Network B

SimAppLovin::SimAppLovin(std::shared_ptr<SimCore> core, SimNetworkSettings s, uint64_t seed)
    : settings(std::move(s)), core_(std::move(core)), random_(seed) {}

bool SimAppLovin::DrawFill() { return Fill(random_, settings.fillRate); }

// The code is chosen at the moment of the answer, from whether the network has started by then;
// the message is the configured one in both cases.
AppLovinError SimAppLovin::Error() const {
  return {initialised_ ? AppLovinErrorCode::NoFill : AppLovinErrorCode::NotInitialised, settings.errorMessage};
}

// The key is looked at again when the start is due, so one set in the meantime still counts.
// initialised_ is set before the event goes out, so a handler that loads an ad at once is already
// dealing with a started network.
void SimAppLovin::Initialise() {
  core_->Note(std::string("AppLovin Initialise") + (sdk_key_.empty() ? " without a key" : ""));
  core_->After(settings.initSeconds, [this] {
    if (!settings.initSucceeds || sdk_key_.empty()) return;  // network B never reports a failed start
    initialised_ = true;
    sdkInitialised.Raise(AppLovinSdkConfiguration{settings.testMode});
  });
}

void SimAppLovin::OpenMediationDebugger() {
  ++debuggerOpened;
  core_->Note("AppLovin OpenMediationDebugger");
}

std::shared_ptr<SimBanner> SimAppLovin::BannerOf(const std::string& unit) const {
  for (auto& b : banners_)
    if (b->unit == unit) return b;
  return nullptr;
}

// There is one banner per unit. A second call for the same unit keeps the banner and its first
// position, but asks for a new ad and gets its own answer.
void SimAppLovin::CreateBanner(const std::string& unit, AppLovinBannerPosition position) {
  auto b = BannerOf(unit);
  if (!b) {
    b = std::make_shared<SimBanner>(SimBanner{"AppLovin", unit, PositionName(position)});
    banners_.push_back(b);
    core_->AddBanner(b);
  }
  core_->Note("AppLovin CreateBanner " + unit + " " + b->position);
  // Before the network has started nothing fills, whatever the fill rate. The test also comes
  // first, so such a request takes no number from the generator.
  const bool fill = initialised_ && DrawFill();
  core_->After(settings.loadSeconds, [this, b, unit, fill] {
    b->loaded = fill;
    AppLovinAdInfo info{unit, "SimulatedDemand", 0.001};
    if (fill)
      banner.loaded.Raise(unit, info);
    else
      banner.loadFailed.Raise(unit, Error());
  });
}

// Loading does not make a network B banner visible, unlike network A's; that takes this call. It
// may come before the load answer, since visible and loaded are separate flags. A unit that was
// never created is ignored.
void SimAppLovin::ShowBanner(const std::string& unit) {
  if (auto b = BannerOf(unit)) b->visible = true;
}
void SimAppLovin::HideBanner(const std::string& unit) {
  if (auto b = BannerOf(unit)) b->visible = false;
}

namespace {
bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}
void Drop(std::vector<std::string>& v, const std::string& s) { std::erase(v, s); }
}  // namespace

// interstitial_ready_ is used as a set of units: a repeated fill adds no second entry, and a load
// without a fill removes the unit. The list is changed before the event is raised, so a handler
// may show the ad or ask for its readiness at once.
void SimAppLovin::LoadInterstitial(const std::string& unit) {
  core_->Note("AppLovin LoadInterstitial " + unit);
  const bool fill = initialised_ && DrawFill();
  core_->After(settings.loadSeconds, [this, unit, fill] {
    if (fill) {
      if (!Has(interstitial_ready_, unit)) interstitial_ready_.push_back(unit);
      interstitial.loaded.Raise(unit, AppLovinAdInfo{unit, "SimulatedDemand", 0.002});
    } else {
      Drop(interstitial_ready_, unit);
      interstitial.loadFailed.Raise(unit, Error());
    }
  });
}

bool SimAppLovin::IsInterstitialReady(const std::string& unit) const { return Has(interstitial_ready_, unit); }

void SimAppLovin::ShowInterstitial(const std::string& unit, const std::string&, const std::string&) {
  const AppLovinAdInfo info{unit, "SimulatedDemand", 0.002};
  if (!IsInterstitialReady(unit)) {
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
  // Dropped only after the core accepted the ad, so a unit refused because of another ad remains
  // ready.
  Drop(interstitial_ready_, unit);
  interstitial.displayed.Raise(unit, info);
}

void SimAppLovin::LoadRewarded(const std::string& unit) {
  core_->Note("AppLovin LoadRewarded " + unit);
  const bool fill = initialised_ && DrawFill();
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

// The unit leaves the ready list before anything is tried, so a failed or refused show needs a new
// load, unlike the interstitial. In a showing that works, receivedReward comes from SimCore::Step
// when the countdown ends and hidden follows at the close; closed early, only hidden is raised.
void SimAppLovin::ShowRewarded(const std::string& unit, const std::string&, const std::string&) {
  const AppLovinAdInfo info{unit, "SimulatedDemand", 0.01};
  auto fail = [this, unit, info](const std::string& why) {
    rewarded.displayFailed.Raise(unit, {AppLovinErrorCode::Unknown, why}, info);
  };
  if (!IsRewardedReady(unit)) {
    core_->After(0, [fail] { fail("The ad is not ready."); });
    return;
  }
  Drop(rewarded_ready_, unit);
  if (settings.player == SimPlayer::Fails) {
    core_->After(0, [fail] { fail("The ad failed to show."); });
    return;
  }
  SimFullScreen ad{"AppLovin", "rewarded", unit};
  ad.rewardable = true;
  ad.grant = [this, unit, info] { rewarded.receivedReward.Raise(unit, AppLovinReward{"coins", 10}, info); };
  ad.closed = [this, unit, info](bool) { rewarded.hidden.Raise(unit, info); };
  if (!core_->Open(std::move(ad), settings)) {
    fail("Another ad is showing.");
    return;
  }
  rewarded.displayed.Raise(unit, info);
}

// ---------------------------------------------------------------------------
// Network C

SimTavalo::SimTavalo(std::shared_ptr<SimCore> core, SimNetworkSettings s, uint64_t seed)
    : settings(std::move(s)), core_(std::move(core)), random_(seed) {}

bool SimTavalo::DrawFill() { return Fill(random_, settings.fillRate); }

// The testMode argument replaces the value from the settings. The listener is held weakly: if it
// is gone when the start is due, the network still becomes initialised and just nobody is told.
void SimTavalo::Initialise(const std::string& gameId, bool testMode, std::weak_ptr<TavaloInitListener> listener) {
  core_->Note("Tavalo Initialise " + gameId + (testMode ? " test" : ""));
  game_id_ = gameId;
  settings.testMode = testMode;
  core_->After(settings.initSeconds, [this, listener] {
    if (settings.initSucceeds) initialised_ = true;
    auto l = listener.lock();
    if (!l) return;
    if (settings.initSucceeds)
      l->OnTavaloInitComplete();
    else
      l->OnTavaloInitFailed(TavaloInitError::Internal, settings.initMessage);
  });
}

// Whether the network has started is tested when the answer is due, not when the load is asked,
// the reverse of network B. With initSeconds 1 and loadSeconds 2, a load asked right after
// Initialise can therefore succeed. The loaded list is updated even if the listener is gone.
void SimTavalo::Load(const std::string& placement, std::weak_ptr<TavaloLoadListener> listener) {
  core_->Note("Tavalo Load " + placement);
  const bool fill = DrawFill();
  core_->After(settings.loadSeconds, [this, placement, listener, fill] {
    const bool ok = initialised_ && fill;
    if (ok && !Has(loaded_, placement)) loaded_.push_back(placement);
    if (!ok) Drop(loaded_, placement);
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
  // Every failure of Show goes through here and reaches the listener in a later step, so a caller
  // is not called back from inside Show. The listener is locked only then, and one that has gone
  // is skipped.
  auto fail = [this, placement, listener](TavaloShowError e, std::string why) {
    core_->After(0, [placement, listener, e, why] {
      if (auto l = listener.lock()) l->OnTavaloShowFailure(placement, e, why);
    });
  };
  if (!initialised_) return fail(TavaloShowError::NotInitialised, "Tavalo Ads is not initialised");
  if (!Has(loaded_, placement)) return fail(TavaloShowError::NotReady, "Placement " + placement + " is not ready");
  if (settings.player == SimPlayer::Fails) {
    Drop(loaded_, placement);
    return fail(TavaloShowError::PlayerError, "The ad failed to play");
  }
  SimFullScreen ad{"Tavalo", "video", placement};
  // The flag is set without a grant callback: it gives the ad a countdown and lets the closed
  // callback tell the two endings apart. With rewardSeconds 5, a close at 2.5 seconds is reported
  // as Skipped and one at 15 as Completed.
  ad.rewardable = true;  // the player may skip it before the countdown ends
  ad.closed = [placement, listener](bool watched) {
    if (auto l = listener.lock())
      l->OnTavaloShowComplete(placement, watched ? TavaloShowCompletion::Completed : TavaloShowCompletion::Skipped);
  };
  if (!core_->Open(std::move(ad), settings)) return fail(TavaloShowError::AlreadyShowing, "Another ad is showing");
  // The placement is used up only once the core has taken the ad; after AlreadyShowing it is still
  // loaded and can be tried again.
  Drop(loaded_, placement);
  if (auto l = listener.lock()) l->OnTavaloShowStart(placement);
}

// Only remembered here: a banner that exists already moves at the next LoadBanner, which copies
// the name into it.
void SimTavalo::SetBannerPosition(TavaloBannerPosition position) { banner_position_ = PositionName(position); }

// Network C has a single banner, made at the first load and then given the new placement and
// position each time. A load that fails also hides it, while one that succeeds leaves its
// visibility as it was, so a first banner still needs ShowBanner.
void SimTavalo::LoadBanner(const std::string& placement, TavaloBannerLoad callbacks) {
  core_->Note("Tavalo LoadBanner " + placement + " " + banner_position_);
  if (!banner_) {
    banner_ = std::make_shared<SimBanner>(SimBanner{"Tavalo", placement, banner_position_});
    core_->AddBanner(banner_);
  }
  banner_->unit = placement;
  banner_->position = banner_position_;
  const bool fill = DrawFill();
  core_->After(settings.loadSeconds, [this, fill, callbacks = std::move(callbacks)] {
    const bool ok = initialised_ && fill;
    banner_->loaded = ok;
    if (!ok) banner_->visible = false;
    if (ok && callbacks.loaded) callbacks.loaded();
    if (!ok && callbacks.error) callbacks.error(initialised_ ? settings.errorMessage : "Tavalo Ads is not initialised");
  });
}

void SimTavalo::ShowBanner(const std::string& placement, TavaloBannerShow callbacks) {
  // The banner must be loaded, and for this very placement: after a load for one placement, a show
  // for another does nothing and calls no callback.
  if (!banner_ || !banner_->loaded || banner_->unit != placement) return;
  banner_->visible = true;
  if (callbacks.shown) callbacks.shown();
}

void SimTavalo::HideBanner() {
  if (banner_) banner_->visible = false;
}

// ---------------------------------------------------------------------------
// Installing

SimAds::~SimAds() {
  // The networks and their ad objects share the core, so it can outlive this service. That is the
  // case in which SimCore's methods find no World and do nothing.
  if (core) core->Detach();
  // Network A's thread ends (after what it was handed) before the World goes.
  if (admob) admob->Stop();
}

void SimAds::OnAfterFrame(float) {
  if (core) core->Step();
}

static const bool kScreenRegistered = eng::RegisterComponent<SimAdScreen>("SimAdScreen", [](auto&) {});

// Order matters: the core comes first, because network A takes the main-thread object from the
// core's World in its constructor. The networks are then entered in the World's NetworksOf, where
// the game's side finds them.
SimAds& InstallSimNetworks(eng::World& world, const SimSettings& settings) {
  SimAds& sim = world.GetService<SimAds>();
  sim.core = std::make_shared<SimCore>(world);
  sim.core->headlessPlayer = settings.headlessPlayer;
  // Each network has its own generator, so extra requests to one do not change the fills of the
  // others. The formula keeps the seeds apart: seed 0 gives 1, 2 and 3, seed 1 gives 4, 5 and 6.
  sim.admob = std::make_shared<SimAdmob>(sim.core, settings.admob, settings.seed * 3 + 1);
  sim.admob->waits = settings.admobWaits;
  sim.appLovin = std::make_shared<SimAppLovin>(sim.core, settings.appLovin, settings.seed * 3 + 2);
  sim.tavalo = std::make_shared<SimTavalo>(sim.core, settings.tavalo, settings.seed * 3 + 3);
  auto& nets = adsdk::NetworksOf(world);
  nets.admob = sim.admob;
  nets.appLovin = sim.appLovin;
  nets.tavalo = sim.tavalo;
  return sim;
}

// ---------------------------------------------------------------------------
// On screen

namespace {

// Works from the names that PositionName gives. On a screen of 1280 by 720 the banner is 468 wide:
// BottomRight lands at x 812, y 660, TopCentre at 406, 0 and CentreLeft at 0, 330. A screen
// narrower than 468 gets a banner of its own width.
eng::Rect BannerRect(const std::string& position, float w, float h) {
  const float bw = std::min(w, 468.0f), bh = 60;
  float x = (w - bw) / 2, y = 0;
  if (position.find("Left") != std::string::npos) x = 0;
  if (position.find("Right") != std::string::npos) x = w - bw;
  // Searching backwards from position 0 matches only at the start of the name, so TopCentre and
  // BottomCentre are not taken for the vertical middle.
  if (position.rfind("Bottom", 0) == 0)
    y = h - bh;
  else if (position.rfind("Centre", 0) == 0)
    y = (h - bh) / 2;
  // The bare names come only from network A and stand for a bar across the whole width.
  if (position == "Top" || position == "Bottom") {
    x = 0;
    return {x, y, w, bh};
  }
  return {x, y, bw, bh};
}

}  // namespace

void SimAdScreen::OnGuiPass() {
  auto* sim = world().FindService<SimAds>();
  if (!sim || !sim->core) return;
  SimCore& core = *sim->core;
  const float w = static_cast<float>(world().device().screenWidth());
  const float h = static_cast<float>(world().device().screenHeight());
  eng::Gui::order = -1000;  // in front of the game's own screens
  for (auto& b : core.Banners())
    if (b->visible) eng::Gui::Box(BannerRect(b->position, w, h), b->network + " banner  " + b->unit);
  const auto& full = core.fullScreen();
  if (!full) return;
  eng::Gui::Box({0, 0, w, h}, full->network + " " + full->kind + "\n" + full->unit);
  const float left = core.RewardCountdown();
  const eng::Rect close{w - 140, 20, 120, 48};
  // Rounded up, so 2.1 seconds left reads 3 and the text does not show 0 while time remains. The
  // button works during the countdown too; a close then ends the ad without its reward.
  eng::Gui::Box(close, left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) : "Close");
  // The game's input is held: the close button reads the pointer itself.
  const eng::Input seen = world().input.Unheld();
  const eng::Vec2 p = seen.pointerPosition();
  if (seen.PointerWentDown(0) && p.x >= close.x && p.x <= close.x + close.width && p.y >= close.y &&
      p.y <= close.y + close.height)
    core.CloseFullScreen();
}

void SimAdScreen::OnFocusChange(bool has_focus) {
  auto* sim = world().FindService<SimAds>();
  if (sim && sim->admob) sim->admob->SendAppState(has_focus ? AppState::Foreground : AppState::Background);
}

// The desktop and headless runs use the simulated networks, set from
// content/ads/networks.json when it is there. In a window the ads are drawn,
// the player closes full-screen ads with their close button, and focus
// changes are the app's trips to the background and back.
static const bool kSetup = [] {
  // Registered while the program's static objects are set up, and run later for a World that is
  // being prepared, since the device has to be known by then.
  eng::RegisterWorldSetup([](eng::World& world) {
    SimSettings settings = DefaultSimSettings();
    const std::string path = eng::DefaultSceneFileSettings().contentRoot + "/ads/networks.json";
    std::string text;
    // A file that cannot be read is passed over silently, and the defaults apply. One that is read
    // but has an error is logged, and the defaults apply as well, because ParseSimSettings leaves
    // settings untouched on failure.
    if (eng::ReadTextFile(path, text).empty())
      if (auto e = ParseSimSettings(text, path, settings); !e.empty())
        world.log.Line("Simulated ad networks: " + e + "; using the defaults");
    // The device decides who closes the ads: with a desktop window the person at the screen does,
    // with any other device SimCore::Step plays the configured player.
    const bool window = dynamic_cast<eng::DesktopDevice*>(&world.device()) != nullptr;
    settings.headlessPlayer = !window;
    InstallSimNetworks(world, settings);
    // Headless runs draw nothing, and their scenes hold only their own objects.
    if (!window) return;
    eng::SceneObject* screen = world.CreateObject("SimAdScreen");
    screen->Attach<SimAdScreen>();
    // Kept so that banners and an open full-screen ad, with its close button, are still drawn
    // after a scene change.
    world.KeepAcrossLoads(screen);
  });
  // The value has no meaning of its own; initialising kSetup is what makes the registration above
  // run.
  return true;
}();

}  // namespace game::sdk
