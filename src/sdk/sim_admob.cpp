// Network A, simulated: its ad objects and the network. Its start-up and
// app-state answers are handed to its own thread, which calls the adapter's
// handler there, as the phone SDK does.
#include <utility>

#include "sdk/sim_internal.h"
#include "sdk/sim_networks.h"

namespace game::sdk {

using namespace adsdk;

namespace {

// AdLook::BannerRect looks for the words Left, Right, Bottom and Centre in these names, so a
// changed spelling here would move the banner.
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
  // Reached only by a value outside the enumerators.
  return "Top";
}

// An ad object's answers reach it only while it lives and is not destroyed.
class SimAdmobBanner : public AdmobBannerView, public std::enable_shared_from_this<SimAdmobBanner> {
 public:
  SimAdmobBanner(std::shared_ptr<SimAdmob> net, std::shared_ptr<SimBanner> b)
      : net_(std::move(net)), b_(std::move(b)) {}
  void Load(const AdmobRequest& request) override {
    std::string words;
    for (auto& k : request.keywords) words += " " + k;
    net_->core()->Note("Admob LoadBanner " + b_->unit + words);
    // The outcome is drawn when the load is asked for, not when the answer is due, so it follows
    // the order of the load calls and not their timing.
    const bool fill = net_->DrawFill();
    net_->core()->TrailLoad("Admob", "banner", b_->unit, fill, net_->settings);
    // A weak reference, so a waiting answer doesn't keep a released banner alive; the answer then
    // finds nothing and does nothing.
    std::weak_ptr<SimAdmobBanner> self = shared_from_this();
    net_->core()->After(net_->settings.loadSeconds, [self, fill] {
      auto me = self.lock();
      if (!me || me->destroyed_) return;
      if (fill) {
        // The network shows a banner as soon as it has one.
        me->b_->loaded = true;
        // A Hide made while the load was under way is overridden here, and the banner is already
        // set visible when onLoaded runs.
        me->net_->core()->SetBannerVisible(*me->b_, true);
        if (me->onLoaded) me->onLoaded();
      } else if (me->onFailedToLoad) {
        me->onFailedToLoad(me->net_->Error());
      }
    });
  }
  void Show() override {
    if (!destroyed_) net_->core()->SetBannerVisible(*b_, true);
  }
  void Hide() override { net_->core()->SetBannerVisible(*b_, false); }
  void Destroy() override {
    // The flag silences a load still under way and makes a later Show do nothing. The banner's
    // record is shared with the core, so it is hidden and marked as not loaded here and not merely
    // let go.
    destroyed_ = true;
    net_->core()->SetBannerVisible(*b_, false);
    b_->loaded = false;
  }

 private:
  std::shared_ptr<SimAdmob> net_;
  std::shared_ptr<SimBanner> b_;
  bool destroyed_ = false;
};

class SimAdmobInterstitial : public AdmobInterstitial, public std::enable_shared_from_this<SimAdmobInterstitial> {
 public:
  SimAdmobInterstitial(std::shared_ptr<SimAdmob> net, std::string unit)
      : net_(std::move(net)), unit_(std::move(unit)) {}
  void Load(const AdmobRequest&) override {
    net_->core()->Note("Admob LoadInterstitial " + unit_);
    const bool fill = net_->DrawFill();
    net_->core()->TrailLoad("Admob", "interstitial", unit_, fill, net_->settings);
    std::weak_ptr<SimAdmobInterstitial> self = shared_from_this();
    net_->core()->After(net_->settings.loadSeconds, [self, fill] {
      auto me = self.lock();
      if (!me || me->destroyed_) return;
      // A new load's answer replaces the old state, so a load without fill also takes away an ad
      // that was ready before.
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
    // When the core refuses the ad, loaded_ stays true and no handler is called, so the same ad
    // can be shown later.
    if (!net_->core()->Open(std::move(ad), net_->settings)) return;
    // Cleared before onOpening, so a handler that asks IsLoaded already gets false.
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
    net_->core()->TrailLoad("Admob", "rewarded", unit_, fill, net_->settings);
    std::weak_ptr<SimAdmobRewarded> self = shared_from_this();
    net_->core()->After(net_->settings.loadSeconds, [self, fill] {
      // The state is stored before the handler runs, so onLoaded can call Show straight away.
      if (auto me = self.lock()) me->loaded_ = fill;
      if (auto me = self.lock(); me && fill && me->onLoaded) me->onLoaded();
    });
  }
  bool IsLoaded() const override { return loaded_; }
  void Show() override {
    if (!loaded_) return;
    // Used up before the outcome is known: a show that fails below also costs the ad, and another
    // Load is needed. The interstitial differs, as it keeps its ad when refused.
    loaded_ = false;
    std::weak_ptr<SimAdmobRewarded> self = shared_from_this();
    if (net_->settings.player == SimPlayer::Fails) {
      // The simulated failure goes through the core's schedule, so this handler is not called from
      // inside Show; the refusal further down is reported before Show returns.
      net_->core()->After(0, [self] {
        if (auto me = self.lock(); me && me->onFailedToShow) me->onFailedToShow({1, "The ad failed to show."});
      });
      return;
    }
    SimFullScreen ad{"Admob", "rewarded", unit_};
    // This flag makes AdLook name the ad a rewarded video and lets it draw the countdown.
    ad.rewardable = true;
    // The reward and the closing are separate answers. The handler for closing isn't told here
    // whether a reward was granted, so a caller that needs to know must remember
    // onUserEarnedReward.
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

// LoadAppOpen creates this object only once an ad has been filled, so it has no load step or
// loaded state of its own, just whether it was shown or destroyed.
class SimAppOpen : public AdmobAppOpenAd, public std::enable_shared_from_this<SimAppOpen> {
 public:
  SimAppOpen(std::shared_ptr<SimAdmob> net, std::string unit) : net_(std::move(net)), unit_(std::move(unit)) {}
  void Show() override {
    std::weak_ptr<SimAppOpen> self = shared_from_this();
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
    // Set only after the core has accepted the ad, so a refusal leaves it usable, while a second
    // Show after a success gets the "has been used" error.
    shown_ = true;
    if (onPresented) onPresented();
    if (onImpressionRecorded) onImpressionRecorded();
    if (onPaid) onPaid({"USD", 1500});
  }
  // This bars a later Show; an ad already on screen still reports its dismissal as long as the
  // object lives.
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

// Jobs may hold a bare pointer to the network, as the one in SendAppState does, so the thread must
// be joined before the members go.
SimAdmob::~SimAdmob() { Stop(); }

void SimAdmob::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Changed under the mutex, so the thread can't miss it between testing its condition and going
    // to sleep. The lock is let go before the join because the thread needs it to finish. Jobs
    // queued earlier still run first. A second call finds nothing to join; a call from the
    // network's own thread would try to join itself.
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// The ad formats share one random state, so an added or reordered load can change the outcome of
// later ones.
bool SimAdmob::DrawFill() { return Fill(random_, settings.fillRate); }

// Network A's own thread: started with the first job, ended with the network.
void SimAdmob::OnOwnThread(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  if (stop_) return;  // stopped: nothing is delivered any more
  jobs_.push_back(std::move(job));
  // The mutex is still held here, so a new thread waits at its first lock until this call has
  // finished.
  if (!thread_.joinable())
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      for (;;) {
        // The condition is tested before sleeping and again at each wake-up, so a job queued
        // before the thread got here is not lost and a spurious wake-up does no harm.
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        // Tested on the queue and not on stop_, so a stop with two jobs waiting runs both before
        // the thread ends.
        if (jobs_.empty()) return;  // stopping
        auto next = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock as the pop; otherwise Drain could see an empty queue and return
        // while this job had yet to run.
        busy_ = true;
        // The job runs without the lock, so a handler can queue another job through OnOwnThread
        // without a deadlock.
        lock.unlock();
        next();
        lock.lock();
        busy_ = false;
        // If the job queued another one, the waiters are left asleep until that one is done too.
        if (jobs_.empty()) idle_.notify_all();
      }
    });
  wake_.notify_one();
}

// Blocks the caller until the queue is empty and no job is running; with no job ever queued it
// returns at once. It must not be called from a job, which would wait for its own end.
void SimAdmob::Drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void SimAdmob::SetBackgroundPause(bool pause) {
  backgroundPause = pause;
  core_->Note(std::string("Admob SetBackgroundPause ") + (pause ? "true" : "false"));
}

void SimAdmob::Initialise(std::function<void(const AdmobInitStatus&)> done) {
  core_->Note("Admob Initialise");
  // If the network is gone before the delay is over, done is not called.
  std::weak_ptr<SimAdmob> self = weak_from_this();
  core_->After(settings.initSeconds, [self, done = std::move(done)] {
    auto me = self.lock();
    if (!me) return;
    AdmobInitStatus status;
    status.adapters.push_back({"GADMobileAds", me->settings.initSucceeds});
    // Called whether or not the start-up succeeded; the status carries the result. Both are copied
    // into the job, so it depends on nothing in this scope.
    me->OnOwnThread([done, status] { done(status); });
    // With waits set, the caller goes on only after the handler has returned, which fixes the
    // order of the two threads.
    if (me->waits) me->Drain();
  });
}

// The handler will run on the network's own thread, so work that belongs to the main thread has to
// go through RunNextFrame.
Subscription SimAdmob::SubscribeAppState(std::function<void(AppState)> handler) {
  return app_state_.Subscribe(std::move(handler));
}

void SimAdmob::SendAppState(AppState state) {
  core_->Note(std::string("Admob app state ") + AppStateName(state));
  // The bare this is enough because the destructor joins the thread before app_state_ is
  // destroyed.
  OnOwnThread([this, state] { app_state_.Raise(state); });
  if (waits) Drain();
}

void SimAdmob::RunNextFrame(std::function<void()> work) { main_->Post(std::move(work)); }

std::shared_ptr<AdmobBannerView> SimAdmob::CreateBanner(const std::string& unit, AdmobBannerSize,
                                                        AdmobBannerPosition position) {
  // One record with two users: the core is given it for drawing, and the view returned below
  // changes its state. The size argument is not used, as AdLook sets the banner's shape.
  auto b = std::make_shared<SimBanner>(SimBanner{"Admob", unit, PositionName(position)});
  core_->AddBanner(b);
  core_->Note("Admob CreateBanner " + unit + " " + b->position);
  // The ad objects own a share of the network, so it lives at least as long as the last of them.
  // This needs the network itself to be held by a shared_ptr.
  return std::make_shared<SimAdmobBanner>(shared_from_this(), b);
}

std::shared_ptr<AdmobInterstitial> SimAdmob::CreateInterstitial(const std::string& unit) {
  return std::make_shared<SimAdmobInterstitial>(shared_from_this(), unit);
}

std::shared_ptr<AdmobRewarded> SimAdmob::CreateRewarded(const std::string& unit) {
  return std::make_shared<SimAdmobRewarded>(shared_from_this(), unit);
}

void SimAdmob::LoadAppOpen(const std::string& unit, ScreenOrientation orientation, const AdmobRequest&,
                           AppOpenLoaded done) {
  core_->Note("Admob LoadAppOpen " + unit +
              (orientation == ScreenOrientation::Portrait ? " Portrait" : " LandscapeLeft"));
  const bool fill = DrawFill();
  core_->TrailLoad("Admob", "app-open", unit, fill, settings);
  std::weak_ptr<SimAdmob> self = weak_from_this();
  // The answer passes either an ad or an error, with null for the other, so the receiver can tell
  // them apart by the ad alone.
  core_->After(settings.loadSeconds, [self, unit, fill, done = std::move(done)] {
    auto me = self.lock();
    if (!me) return;
    if (fill) {
      done(std::make_shared<SimAppOpen>(me, unit), nullptr);
    } else {
      // The error lives only for the length of the call, so a receiver that wants it later must
      // copy it and not keep the pointer.
      const AdmobError e = me->Error();
      done(nullptr, &e);
    }
  });
}

}  // namespace game::sdk
