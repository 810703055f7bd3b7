// The interstitial chain, its three adapters (which also start their
// networks) and the loading bar of OpenNextSceneAsync.
#include "game/ads/interstitial_chain.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/ads/ad_config.h"
#include "game/ads/banner_chain.h"
#include "game/core/game_wide.h"
#include "game/core/scenes.h"

namespace game {

using namespace adsdk;

// Starts the ad networks, keeps a full-screen ad loading in each and shows one at a break in play.
// On its first frame an adapter checks the connection and starts its network; the network's answer
// then begins the interstitial load and, through the banner adapter on the same object, the banner
// load. Load results set a loaded flag, which the chain reads to choose whom to ask. Apart from
// the ads, the loading bar prepares the next scene in the background and holds it back until its
// delay is over.
static const bool kChainRegistered =
    eng::RegisterComponent<AdCallScriptsInterstitialAll>("AdCallScriptsInterstitialAll", [](auto& c) {
      c.Field("loadingBarPanel", &AdCallScriptsInterstitialAll::loadingBarPanel);
      c.Field("CallingCode", &AdCallScriptsInterstitialAll::CallingCode);
      c.Field("YourNotes", &AdCallScriptsInterstitialAll::YourNotes);
      c.Op("ShowAllInterstitialAds", &AdCallScriptsInterstitialAll::ShowAllInterstitialAds);
      c.Op("OpenNextSceneAsync", &AdCallScriptsInterstitialAll::OpenNextSceneAsync);
      c.Op("openNextSceneNormal", &AdCallScriptsInterstitialAll::openNextSceneNormal);
    });
static const bool kBarRegistered = eng::RegisterComponent<LoadingBar>("LoadingBar", [](auto& c) {
  c.Op("Load", &LoadingBar::Load);
  c.Op("SetPlay", &LoadingBar::SetPlay);
});
static const bool kAdmobRegistered =
    eng::RegisterComponent<AdmobAddInstertialCall>("AdmobAddInstertialCall", [](auto& c) {
      c.Field("isAdmobAddloaded", &AdmobAddInstertialCall::isAdmobAddloaded);
      c.Field("isAdmobInitialized", &AdmobAddInstertialCall::isAdmobInitialized);
      c.Op("LoadInstersialAdmob", &AdmobAddInstertialCall::LoadInstersialAdmob);
      c.Op("ShowInstersialAdmob", &AdmobAddInstertialCall::ShowInstersialAdmob);
      c.Op("DestroyInstersialAdmob", &AdmobAddInstertialCall::DestroyInstersialAdmob);
      c.Op("RequestAndLoadAppOpenAd", &AdmobAddInstertialCall::RequestAndLoadAppOpenAd);
      c.Op("ShowAppOpenAd", &AdmobAddInstertialCall::ShowAppOpenAd);
    });
// A static member, unlike the other registrations, because its initialiser has to reach the
// private retryAttempt and retryDueAt.
const bool AppLovinAddInstertialCall::kRegistered =
    eng::RegisterComponent<AppLovinAddInstertialCall>("AppLovinAddInstertialCall", [](auto& c) {
      c.Field("isAppLovinAddloaded", &AppLovinAddInstertialCall::isAppLovinAddloaded);
      c.Reading("retries", &AppLovinAddInstertialCall::retryAttempt);
      c.Reading("retryDueAt", [](const AppLovinAddInstertialCall& a) { return ads::RetryDueReading(a.retryDueAt); });
      c.Op("InitializeAppLovinInstertial", &AppLovinAddInstertialCall::InitializeAppLovinInstertial);
      c.Op("LoadApLovinInterstitial", &AppLovinAddInstertialCall::LoadApLovinInterstitial);
      c.Op("ShowApLovinInterstitial", &AppLovinAddInstertialCall::ShowApLovinInterstitial);
    });
static const bool kTavaloRegistered =
    eng::RegisterComponent<TavaloAddInstertialCall>("TavaloAddInstertialCall", [](auto& c) {
      c.Field("isTavaloAddloaded", &TavaloAddInstertialCall::isTavaloAddloaded);
      c.Op("ShowInstersialTavaloAd", &TavaloAddInstertialCall::ShowInstersialTavaloAd);
      c.Op("LoadTavaloInstersialAd", &TavaloAddInstertialCall::LoadTavaloInstersialAd);
    });

// ---------------------------------------------------------------------------
// The chain

AdmobAddInstertialCall* AdCallScriptsInterstitialAll::Admob() const {
  return sceneObject()->GetBelow<AdmobAddInstertialCall>();
}
AppLovinAddInstertialCall* AdCallScriptsInterstitialAll::AppLovin() const {
  return sceneObject()->GetBelow<AppLovinAddInstertialCall>();
}
TavaloAddInstertialCall* AdCallScriptsInterstitialAll::Tavalo() const {
  return sceneObject()->GetBelow<TavaloAddInstertialCall>();
}

// The two attempts are joined by ||, so the second runs just when the first returns false. If A is
// drawn first but not loaded and C is loaded, C is shown and B is not looked at. With no flag set
// the break passes without an ad, and the caller is not told.
void AdCallScriptsInterstitialAll::ShowAllInterstitialAds() {
  // A draw of 1 puts A first, another result C.
  const bool admob_first = world().random.Between(0, 2) == 1;
  auto try_admob = [this] {
    auto* a = Admob();
    // False means that the network was not asked, and sends the chain on. True means that it was
    // asked, not that an ad has appeared.
    if (!a || !a->isAdmobAddloaded) return false;
    a->ShowInstersialAdmob();
    return true;
  };
  auto try_tavalo = [this] {
    auto* c = Tavalo();
    if (!c || !c->isTavaloAddloaded) return false;
    c->ShowInstersialTavaloAd();
    return true;
  };
  if (admob_first ? (try_admob() || try_tavalo()) : (try_tavalo() || try_admob())) return;
  // Network B is only ever the last resort.
  if (auto* b = AppLovin(); b && b->isAppLovinAddloaded) b->ShowApLovinInterstitial();
}

void AdCallScriptsInterstitialAll::OpenNextSceneAsync(std::string /*LevelName*/) {
  eng::SceneObject* panel = loadingBarPanel.Get();
  // A missing panel is logged with the object's path, so the scene entry can be found; no load
  // starts.
  if (!panel) {
    world().log.Line("AdCallScriptsInterstitialAll on " + sceneObject()->Path() + ": no loadingBarPanel set");
    return;
  }
  panel->SetActiveOwn(true);
  // The bar also calls Load on its first frame, but that comes once. This call starts the load
  // when the panel is opened again; on the first opening the two requests join.
  if (auto* bar = panel->Get<LoadingBar>()) bar->Load();
}

// Unlike OpenNextSceneAsync this uses the name given, and it switches without the loading bar.
void AdCallScriptsInterstitialAll::openNextSceneNormal(std::string levelname) { world().SwitchScene(levelname); }

// ---------------------------------------------------------------------------
// The loading bar

void LoadingBar::OnFirstFrame() {
  Load();
  // Nothing sets play_ back, so a later load on the same bar waits for its progress alone.
  CallLater("SetPlay", 4.13f);
}

void LoadingBar::Load() {
  if (load_ && !load_->finished) return;  // one load, however often it is asked for
  const int mode = SelectionMissionGameWide::missionMode;
  // Another mode leaves load_ as it was, so progress() keeps reporting an earlier load, or 0 if
  // there was none.
  if (mode != 1 && mode != 2) return;
  load_ = world().PrepareScene(mode == 1 ? scenes::kChallengeLight : scenes::kChallengeHard);
  // Held back before the routine starts, so that a quick load cannot bring the scene in before the
  // delay is over.
  load_->mayFinish = false;
  StartRoutine(Follow());
}

// Looks at the load once a frame until it has finished. Setting mayFinish does not end the loop;
// the scene still has to come in.
eng::Routine LoadingBar::Follow() {
  // Its own handle keeps this preparation alive across frames and ties the routine to it, even if
  // load_ is replaced.
  std::shared_ptr<eng::ScenePreparation> load = load_;
  world().log.Line("Pro :" + eng::FloatText(load->progress));
  while (!load->finished) {
    // Both conditions are needed, in either order. At 0.9 after 2 seconds the scene waits for
    // SetPlay at 4.13 seconds; at 0.5 when SetPlay comes, it waits for the progress.
    if (load->progress >= 0.9f && play_) load->mayFinish = true;
    co_await eng::NextFrame{};
  }
}

// ---------------------------------------------------------------------------
// Network A

AdmobAddInstertialCall::AdmobAddInstertialCall()
    : app_open_(*this,
                {[this] {
                   // Handed over as a function, so the id is worked out when app_open_ asks for it
                   // and follows the test switch and ids in force at that moment.
                   const AddsIdsAll* ids = ads::IdsNear(*this);
                   return std::string(ads::TestAdsNear(*this) ? kAdmobSampleAppOpen : (ids ? ids->AdmobAdOpen : ""));
                 },
                 ScreenOrientation::LandscapeLeft, true}) {}

void AdmobAddInstertialCall::OnFirstFrame() {
  auto network = NetworksOf(world()).admob;
  // Tested before the network pointer, so the player gets the message even where network A is
  // absent.
  if (!CheckInternetConnectionScript::isInternetConnected(world())) {
    ads::ShowNoInternet(world());
    return;
  }
  if (!network) return;
  network->SetBackgroundPause(true);
  // The answer may come on network A's thread: only the log line is written
  // there, the rest is handed to the main thread.
  eng::Ref<AdmobAddInstertialCall> self(this);
  eng::Log* log = &world().log;
  // The callback is handed to the network itself, and a strong pointer in it could keep the
  // network alive through its own callback.
  std::weak_ptr<AdmobNetwork> weak = network;
  network->Initialise([self, log, weak](const AdmobInitStatus&) {
    log->Line("Initialization complete.");
    if (auto n = weak.lock())
      n->RunNextFrame([self] {
        // Tested here, in the later frame, because the component may have gone between the answer
        // and this call.
        if (self) self->Started();
      });
  });
  // Does not wait for the start-up answer, but is reached just when there is a connection and a
  // network.
  app_open_.Subscribe();
}

void AdmobAddInstertialCall::HandleInitCompleteAction(const AdmobInitStatus&) {
  world().log.Line("Initialization complete.");
  eng::Ref<AdmobAddInstertialCall> self(this);
  if (auto network = NetworksOf(world()).admob)
    network->RunNextFrame([self] {
      if (self) self->Started();
    });
}

void AdmobAddInstertialCall::Started() {
  isAdmobInitialized = true;
  // Get looks on this object itself, not below it as the chain does, so the banner adapter has to
  // sit beside this one for its load to start here.
  if (auto* banner = sceneObject()->Get<AdmobAddBannerCall>()) banner->RequestBanner();
  RequestInterstitial();
  RequestAndLoadAppOpenAd();
}

// Also runs when OnFirstFrame returned before Subscribe, so Unsubscribe has to cope with having
// nothing to undo.
void AdmobAddInstertialCall::OnRemove() { app_open_.Unsubscribe(); }

// Makes a new interstitial object for each request and destroys the previous one first. The unit
// id is chosen as for the banner: the sample unit under the test switch, otherwise the configured
// one.
void AdmobAddInstertialCall::RequestInterstitial() {
  auto network = NetworksOf(world()).admob;
  if (!network) return;
  const AddsIdsAll* ids = ads::IdsNear(*this);
  const std::string unit = ads::TestAdsNear(*this) ? kAdmobSampleInterstitial : (ids ? ids->AdmobInterstitialID : "");
  if (interstitial) interstitial->Destroy();
  interstitial = network->CreateInterstitial(unit);
  if (!interstitial) return;
  eng::Ref<AdmobAddInstertialCall> self(this);
  eng::Log* log = &world().log;
  interstitial->onLoaded = [self, log] {
    log->Line("HandleAdLoaded event received");
    if (self) self->isAdmobAddloaded = true;
  };
  interstitial->onFailedToLoad = [self](const AdmobError&) {
    // With the flag down the chain passes over network A until a later request succeeds.
    if (self) self->isAdmobAddloaded = false;
  };
  interstitial->onOpening = [log] { log->Line("HandleAdOpened event received"); };
  interstitial->onClosed = [self, log] {
    log->Line("HandleAdClosed event received");
    // The next ad is requested as soon as this one closes, to give it the time until the next
    // break to load.
    if (self) self->RequestInterstitial();
  };
  interstitial->Load(AdmobRequest{});
}

void AdmobAddInstertialCall::ShowInstersialAdmob() {
  // The ad's own state is asked as well, because showing does not clear the flag: after a show it
  // can still be true while the replacement is loading. In that case nothing is shown.
  if (interstitial && interstitial->IsLoaded()) interstitial->Show();
}

void AdmobAddInstertialCall::DestroyInstersialAdmob() {
  if (!interstitial) return;
  interstitial->Destroy();
  interstitial.reset();
}

// ---------------------------------------------------------------------------
// Network B

void AppLovinAddInstertialCall::OnFirstFrame() {
  auto network = NetworksOf(world()).appLovin;
  if (!CheckInternetConnectionScript::isInternetConnected(world())) {
    ads::ShowNoInternet(world());
    return;
  }
  if (!network) return;
  eng::Ref<AppLovinAddInstertialCall> self(this);
  // The handler has to be in place before Initialise, because the interstitial and banner loads
  // start from it.
  initialised_ = network->sdkInitialised.Subscribe([self](const AppLovinSdkConfiguration&) {
    if (self) self->SdkInitialised();
  });
  const AddsIdsAll* ids = ads::IdsNear(*this);
  network->SetSdkKey(ids ? ids->AppLovinSDKKey.value : "");
  network->Initialise();
}

void AppLovinAddInstertialCall::OnRemove() {
  // Some of these may be empty, for instance when there was no connection or the network has not
  // answered yet.
  for (auto* s : {&initialised_, &loaded_, &failed_, &displayed_, &clicked_, &hidden_, &display_failed_}) s->Reset();
}

void AppLovinAddInstertialCall::SdkInitialised() {
  auto network = NetworksOf(world()).appLovin;
  if (!network) return;
  if (const auto* modes = ads::ModesNear(*this); modes && modes->ApplovinMediationTest)
    network->OpenMediationDebugger();
  InitializeAppLovinInstertial();
  // As with network A, the banner adapter has to be on this same object.
  if (auto* banner = sceneObject()->Get<AppLovinAddBannerCall>()) banner->LoadAppLovinBanner();
}

// Puts the event handlers in place and then asks for the first ad, so that its result reaches
// them.
void AppLovinAddInstertialCall::InitializeAppLovinInstertial() {
  auto network = NetworksOf(world()).appLovin;
  if (!network) return;
  eng::Ref<AppLovinAddInstertialCall> self(this);
  std::weak_ptr<AppLovinNetwork> weak = network;
  loaded_ = network->interstitial.loaded.Subscribe([self](const std::string&, const AppLovinAdInfo&) {
    if (!self) return;
    self->retryAttempt = 0;
    // Clears the reading but cancels nothing: a retry already scheduled still asks for a load when
    // its time comes.
    self->retryDueAt = -1;
    self->isAppLovinAddloaded = true;
  });
  failed_ = network->interstitial.loadFailed.Subscribe([self](const std::string&, const AppLovinError&) {
    if (!self) return;
    self->isAppLovinAddloaded = false;
    // Counted up before scheduling, so the first failure passes 1 and waits 2 seconds, and the
    // third in a row passes 3 and waits 8.
    ++self->retryAttempt;
    // Earlier retries stay scheduled.
    self->retryDueAt = ads::ScheduleRetry(*self, "LoadApLovinInterstitial", "interstitial", self->retryAttempt);
  });
  displayed_ = network->interstitial.displayed.Subscribe([](const std::string&, const AppLovinAdInfo&) {});
  clicked_ = network->interstitial.clicked.Subscribe([](const std::string&, const AppLovinAdInfo&) {});
  // Closing an ad asks for the next one, for the unit named in the event. The network is held
  // weakly because it keeps this handler.
  hidden_ = network->interstitial.hidden.Subscribe([self, weak](const std::string& unit, const AppLovinAdInfo&) {
    if (auto n = weak.lock(); n && self) n->LoadInterstitial(unit);
  });
  // An ad that could not be displayed brings no hidden event to count on, so the replacement is
  // requested here too.
  display_failed_ = network->interstitial.displayFailed.Subscribe(
      [self, weak](const std::string& unit, const AppLovinError&, const AppLovinAdInfo&) {
        if (auto n = weak.lock(); n && self) n->LoadInterstitial(unit);
      });
  LoadApLovinInterstitial();
}

void AppLovinAddInstertialCall::LoadApLovinInterstitial() {
  // A load asked for earlier leaves the waiting retry on record. With retryDueAt at 12.5, a call
  // at 10 keeps it and a call at 12.5 sets it to -1.
  if (retryDueAt >= 0 && world().clock.time >= retryDueAt) retryDueAt = -1;  // this is the retry
  auto network = NetworksOf(world()).appLovin;
  const AddsIdsAll* ids = ads::IdsNear(*this);
  if (network) network->LoadInterstitial(ids ? ids->AppLovinInstertialID : "");
}

void AppLovinAddInstertialCall::ShowApLovinInterstitial() {
  auto network = NetworksOf(world()).appLovin;
  if (!network) return;
  const AddsIdsAll* ids = ads::IdsNear(*this);
  const std::string unit = ids ? ids->AppLovinInstertialID : "";
  if (network->IsInterstitialReady(unit)) network->ShowInterstitial(unit);
  // Asks for a load whether or not an ad was shown, so a call that found nothing ready still
  // prepares for the next break.
  LoadApLovinInterstitial();
}

// ---------------------------------------------------------------------------
// Network C

void TavaloAddInstertialCall::OnFirstFrame() {
  auto network = NetworksOf(world()).tavalo;
  if (!CheckInternetConnectionScript::isInternetConnected(world())) {
    ads::ShowNoInternet(world());
    return;
  }
  if (!network) return;
  const AddsIdsAll* ids = ads::IdsNear(*this);
  // Loading waits for the listener's answer: OnTavaloInitComplete starts the interstitial and the
  // banner. The test switch goes to the network as a start-up setting, not as a different unit id.
  network->Initialise(ids ? ids->TavaloGameID : "", ads::TestAdsNear(*this), AsListener<TavaloInitListener>());
}

void TavaloAddInstertialCall::OnTavaloInitComplete() {
  world().log.Line("Tavalo Ads initialization complete.");
  LoadTavaloInstersialAd();
  if (auto* banner = sceneObject()->Get<TavaloAddBannerCall>()) banner->LoadTavaloBanner();
}

// Starts no load and no second attempt, so the loaded flag stays down and the chain passes over
// network C.
void TavaloAddInstertialCall::OnTavaloInitFailed(TavaloInitError error, const std::string& message) {
  world().log.Line(std::string("Tavalo Ads Initialization Failed: ") + ErrorName(error) + " - " + message);
}

// Returns without a result; success or failure comes through the two load callbacks, which set the
// flag.
void TavaloAddInstertialCall::LoadTavaloInstersialAd() {
  auto network = NetworksOf(world()).tavalo;
  const AddsIdsAll* ids = ads::IdsNear(*this);
  if (network) network->Load(ids ? ids->TavaloInstertialPlacementID : "", AsListener<TavaloLoadListener>());
}

void TavaloAddInstertialCall::OnTavaloAdLoaded(const std::string&) {
  world().log.Line("TavaloAddLoadedTrue");
  isTavaloAddloaded = true;
}

void TavaloAddInstertialCall::OnTavaloAdFailedToLoad(const std::string& placement, TavaloLoadError error,
                                                     const std::string& message) {
  world().log.Line("Error loading Ad Unit: " + placement + " - " + ErrorName(error) + " - " + message);
  // Cleared before the new request, so that a success reported during that call is not
  // overwritten.
  isTavaloAddloaded = false;
  LoadTavaloInstersialAd();  // again at once, for every failure
}

void TavaloAddInstertialCall::ShowInstersialTavaloAd() {
  auto network = NetworksOf(world()).tavalo;
  if (!network) return;
  const AddsIdsAll* ids = ads::IdsNear(*this);
  network->Show(ids ? ids->TavaloInstertialPlacementID : "", AsListener<TavaloShowListener>());
  // Requested right after the show and not on its completion, so the completion callbacks have
  // nothing to do.
  LoadTavaloInstersialAd();
}

// Logging is enough here, because ShowInstersialTavaloAd requests the next load itself, whatever
// becomes of the show.
void TavaloAddInstertialCall::OnTavaloShowFailure(const std::string& placement, TavaloShowError error,
                                                  const std::string& message) {
  world().log.Line("Error showing Ad Unit " + placement + ": " + ErrorName(error) + " - " + message);
}

}  // namespace game
