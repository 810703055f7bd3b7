// The banner chain and its three adapters. Loaded flags follow what the
// networks report (true on loaded, false on a load failure); showing and
// hiding never change them. Unit ids and switches are read at each call from
// the adapter's own object or its nearest ancestor.
#include "game/ads/banner_chain.h"

#include "engine/device.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "game/ads/ad_config.h"
#include "game/core/saved_keys.h"
#include "game/core/scenes.h"

namespace game {

using namespace adsdk;

// Keeps a banner ready from up to three ad networks and decides which one goes on screen. The
// components are registered by name at start-up; the name tables serve their position and size
// fields and also tell the chain which screen edges a banner may cover. An adapter's load method
// hooks callbacks that set its loaded flag, and the chain reads those flags to choose whom to show
// or hide. A show request is not remembered, so a load has to succeed before the request comes.
const std::vector<std::pair<std::string, AdmobBannerPosition>>& AdmobPositionNames() {
  static const std::vector<std::pair<std::string, AdmobBannerPosition>> names = {
      {"Top", AdmobBannerPosition::Top},
      {"Bottom", AdmobBannerPosition::Bottom},
      {"TopLeft", AdmobBannerPosition::TopLeft},
      {"TopRight", AdmobBannerPosition::TopRight},
      {"BottomLeft", AdmobBannerPosition::BottomLeft},
      {"BottomRight", AdmobBannerPosition::BottomRight},
      {"Centre", AdmobBannerPosition::Centre}};
  return names;
}
// Built on first use, like the other tables. The registrations below run during static
// initialisation, and a function-local static is ready for its first caller whichever source
// file's statics run first.
const std::vector<std::pair<std::string, AdmobBannerSize>>& AdmobSizeNames() {
  static const std::vector<std::pair<std::string, AdmobBannerSize>> names = {
      {"FullWidth", AdmobBannerSize::FullWidth},     {"Banner", AdmobBannerSize::Banner},
      {"LargeBanner", AdmobBannerSize::LargeBanner}, {"MediumRectangle", AdmobBannerSize::MediumRectangle},
      {"FullBanner", AdmobBannerSize::FullBanner},   {"Leaderboard", AdmobBannerSize::Leaderboard}};
  return names;
}
// Spellings differ between the networks: the middle is "Centred" here but "Centre" for A and C,
// and A's "Top" is "TopCentre" here. ReportBannerStrips relies on edge positions beginning with
// "Top" or "Bottom", so a new row has to keep to that.
const std::vector<std::pair<std::string, AppLovinBannerPosition>>& AppLovinPositionNames() {
  static const std::vector<std::pair<std::string, AppLovinBannerPosition>> names = {
      {"TopLeft", AppLovinBannerPosition::TopLeft},        {"TopCentre", AppLovinBannerPosition::TopCentre},
      {"TopRight", AppLovinBannerPosition::TopRight},      {"Centred", AppLovinBannerPosition::Centred},
      {"CentreLeft", AppLovinBannerPosition::CentreLeft},  {"CentreRight", AppLovinBannerPosition::CentreRight},
      {"BottomLeft", AppLovinBannerPosition::BottomLeft},  {"BottomCentre", AppLovinBannerPosition::BottomCentre},
      {"BottomRight", AppLovinBannerPosition::BottomRight}};
  return names;
}
const std::vector<std::pair<std::string, TavaloBannerPosition>>& TavaloPositionNames() {
  static const std::vector<std::pair<std::string, TavaloBannerPosition>> names = {
      {"TopLeft", TavaloBannerPosition::TopLeft},
      {"TopCentre", TavaloBannerPosition::TopCentre},
      {"TopRight", TavaloBannerPosition::TopRight},
      {"BottomLeft", TavaloBannerPosition::BottomLeft},
      {"BottomCentre", TavaloBannerPosition::BottomCentre},
      {"BottomRight", TavaloBannerPosition::BottomRight},
      {"Centre", TavaloBannerPosition::Centre}};
  return names;
}

// The constant exists for its initialiser, which registers the component as a side effect of
// static initialisation.
static const bool kChainRegistered =
    eng::RegisterComponent<AdCallScriptBannerAll>("AdCallScriptBannerAll", [](auto& c) {
      c.Op("ShowAllBannerAds", &AdCallScriptBannerAll::ShowAllBannerAds);
      c.Op("HideAllBannerAds", &AdCallScriptBannerAll::HideAllBannerAds);
      c.Op("OpenrewardedScene", &AdCallScriptBannerAll::OpenrewardedScene);
    });
static const bool kAdmobRegistered = eng::RegisterComponent<AdmobAddBannerCall>("AdmobAddBannerCall", [](auto& c) {
  c.Enum("AdmobBannerPosition", &AdmobAddBannerCall::AdmobBannerPosition, AdmobPositionNames());
  c.Enum("BannerAdSize", &AdmobAddBannerCall::BannerAdSize, AdmobSizeNames());
  c.Field("isBannerLoadedAdmob", &AdmobAddBannerCall::isBannerLoadedAdmob);
  c.Op("LoadBannerAdmob", &AdmobAddBannerCall::LoadBannerAdmob);
  c.Op("ShowBannerAdmob", &AdmobAddBannerCall::ShowBannerAdmob);
  c.Op("HideBannerAdmob", &AdmobAddBannerCall::HideBannerAdmob);
  c.Op("DestroyBannerAdmob", &AdmobAddBannerCall::DestroyBannerAdmob);
});
static const bool kAppLovinRegistered =
    eng::RegisterComponent<AppLovinAddBannerCall>("AppLovinAddBannerCall", [](auto& c) {
      c.Field("isBannerLoadedAppLovin", &AppLovinAddBannerCall::isBannerLoadedAppLovin);
      c.Enum("ApplovinBannerPosition", &AppLovinAddBannerCall::ApplovinBannerPosition, AppLovinPositionNames());
      c.Op("LoadAppLovinBanner", &AppLovinAddBannerCall::LoadAppLovinBanner);
      c.Op("ShowAppLovinBanner", &AppLovinAddBannerCall::ShowAppLovinBanner);
      c.Op("HideAppLovinBanner", &AppLovinAddBannerCall::HideAppLovinBanner);
    });
static const bool kTavaloRegistered = eng::RegisterComponent<TavaloAddBannerCall>("TavaloAddBannerCall", [](auto& c) {
  c.Field("isBannerLoadedTavalo", &TavaloAddBannerCall::isBannerLoadedTavalo);
  c.Enum("TavaloBannerPosition", &TavaloAddBannerCall::TavaloBannerPosition, TavaloPositionNames());
  c.Op("LoadTavaloBanner", &TavaloAddBannerCall::LoadTavaloBanner);
  c.Op("ShowTavaloBanner", &TavaloAddBannerCall::ShowTavaloBanner);
  c.Op("HideTavaloBanner", &TavaloAddBannerCall::HideTavaloBanner);
});

// ---------------------------------------------------------------------------
// The chain

void AdCallScriptBannerAll::OnFirstFrame() {
  // Comes before the early return below, so the strips are reported even when the preference check
  // ends the method.
  ReportBannerStrips();
  if (world().hasPrefs()) {
    eng::PrefStore& prefs = world().prefs();
    prefs.SetString(keys::kPrivacy, keys::kTrue);
    // Reads the value back: if the store does not return what was just written, the first show is
    // not scheduled.
    if (prefs.GetString(keys::kPrivacy) != keys::kTrue) return;
  }
  // The operation is given as a string, so the compiler cannot catch a mismatch after a rename.
  // The loaded flags are read when the 4 seconds are over; a banner that loads later than that is
  // not shown by this call.
  if (world().activeSceneIndex() == scenes::kFirst) CallLater("ShowAllBannerAds", 4);
}

namespace {

// Looks a table up backwards, from value to name, and takes the first match. A value without a row
// still yields a string instead of failing, so a new edge position needs its row before its strip
// is counted.
template <class E>
std::string NameOf(const std::vector<std::pair<std::string, E>>& names, E value) {
  for (const auto& [name, v] : names)
    if (v == value) return name;
  return "";
}

}  // namespace

// Works from the positions of all adapters present, not from the banner on screen. With A at
// "TopLeft" and C at "BottomCentre" both edges are reported, although a show request picks one
// network. The positions are read at the time of the call, so a position changed later needs
// another call.
void AdCallScriptBannerAll::ReportBannerStrips() {
  std::vector<std::string> positions;
  // The loaded flag is deliberately not part of the test: an adapter counts as soon as it exists,
  // because its banner may be the one shown later.
  if (auto* a = Admob()) positions.push_back(NameOf(AdmobPositionNames(), a->AdmobBannerPosition));
  if (auto* b = AppLovin()) positions.push_back(NameOf(AppLovinPositionNames(), b->ApplovinBannerPosition));
  if (auto* c = Tavalo()) positions.push_back(NameOf(TavaloPositionNames(), c->TavaloBannerPosition));
  bool top = false, bottom = false;
  for (const std::string& p : positions) {
    // rfind with start 0 can match at index 0 alone, so this is a prefix test. "TopCentre" sets
    // top and "BottomRight" sets bottom; "CentreLeft" sets neither, so a banner in the middle
    // reserves no strip.
    top = top || p.rfind("Top", 0) == 0;
    bottom = bottom || p.rfind("Bottom", 0) == 0;
  }
  eng::Device& device = world().device();
  const float strip = BannerStripPixels(device.dotsPerInch());
  device.SetCoveredStrips(top ? strip : 0, bottom ? strip : 0);
}

// Searched for at each call and not cached, so adapters may come and go between calls. The result
// can be null, and the callers here test it.
AdmobAddBannerCall* AdCallScriptBannerAll::Admob() const { return sceneObject()->GetBelow<AdmobAddBannerCall>(); }
AppLovinAddBannerCall* AdCallScriptBannerAll::AppLovin() const {
  return sceneObject()->GetBelow<AppLovinAddBannerCall>();
}
TavaloAddBannerCall* AdCallScriptBannerAll::Tavalo() const { return sceneObject()->GetBelow<TavaloAddBannerCall>(); }

// Shows at most one banner, in spite of its name. With A not loaded and B and C loaded, B is shown
// and C is left alone; with none loaded nothing happens. It hides nothing itself.
void AdCallScriptBannerAll::ShowAllBannerAds() {
  if (auto* a = Admob(); a && a->isBannerLoadedAdmob) {
    a->ShowBannerAdmob();
  } else if (auto* b = AppLovin(); b && b->isBannerLoadedAppLovin) {
    b->ShowAppLovinBanner();
  } else if (auto* c = Tavalo(); c && c->isBannerLoadedTavalo) {
    c->ShowTavaloBanner();
  }
}

// Separate tests instead of an else chain, because more than one banner may be up: an earlier
// request may have shown B and a later one A, once A had loaded.
void AdCallScriptBannerAll::HideAllBannerAds() {
  if (auto* a = Admob(); a && a->isBannerLoadedAdmob) a->HideBannerAdmob();
  if (auto* b = AppLovin(); b && b->isBannerLoadedAppLovin) b->HideAppLovinBanner();
  if (auto* c = Tavalo(); c && c->isBannerLoadedTavalo) c->HideTavaloBanner();
}

void AdCallScriptBannerAll::OpenrewardedScene() { world().SwitchScene(scenes::kRewarded); }

// ---------------------------------------------------------------------------
// Network A

void AdmobAddBannerCall::RequestBanner() {
  auto network = NetworksOf(world()).admob;
  if (!network) return;
  const AddsIdsAll* ids = ads::IdsNear(*this);
  // The test switch wins over the configured id and works without an id object. The choice is made
  // per request, so a changed switch takes effect with the next load.
  const std::string unit = ads::TestAdsNear(*this) ? kAdmobSampleBanner : (ids ? ids->AdmobBannerID : "");
  // The old view is destroyed before its handle is overwritten, so repeated loads leave one banner
  // and not a pile of them.
  if (bannerView) bannerView->Destroy();
  bannerView = network->CreateBanner(unit, BannerAdSize, AdmobBannerPosition);
  if (!bannerView) return;
  // The callbacks can outlive the component. The reference then tests false, while the log is
  // captured separately so that the line can still be written.
  eng::Ref<AdmobAddBannerCall> self(this);
  eng::Log* log = &world().log;
  // Weak because the view owns this callback: a strong pointer inside it would make the view keep
  // itself alive.
  std::weak_ptr<AdmobBannerView> view = bannerView;
  bannerView->onLoaded = [self, log, view] {
    log->Line("HandleAdLoaded event received");
    if (!self) return;
    self->isBannerLoadedAdmob = true;
    // A new banner stays hidden until the chain shows it.
    if (auto v = view.lock()) v->Hide();
  };
  bannerView->onFailedToLoad = [self, log](const AdmobError&) {
    log->Line("HandleFailedToReceiveAd event received with message: ");
    // This also takes back an earlier success, after which the chain passes on to the next
    // network.
    if (self) self->isBannerLoadedAdmob = false;
  };
  bannerView->onOpening = [log] { log->Line("HandleAdOpened event received"); };
  bannerView->onClosed = [log] { log->Line("HandleAdClosed event received"); };
  // Asked for last, with all callbacks in place, so that a quick answer is not lost.
  bannerView->Load(AdmobRequest{{"game"}});
}

// Does not test the loaded flag; the chain does that. If it is called while the view is still
// loading, the loaded callback hides the banner again.
void AdmobAddBannerCall::ShowBannerAdmob() {
  if (bannerView) bannerView->Show();
}

void AdmobAddBannerCall::HideBannerAdmob() {
  if (isBannerLoadedAdmob && bannerView) bannerView->Hide();
}

// Afterwards show and hide do nothing until RequestBanner makes a new view. A second call returns
// at once.
void AdmobAddBannerCall::DestroyBannerAdmob() {
  if (!bannerView) return;
  bannerView->Destroy();
  bannerView.reset();
}

// ---------------------------------------------------------------------------
// Network B

void AppLovinAddBannerCall::OnRemove() {
  // Ends the subscriptions at removal and does not leave it to the self test in the handlers,
  // which the clicked and paid ones lack.
  loaded_.Reset();
  failed_.Reset();
  clicked_.Reset();
  paid_.Reset();
}

void AppLovinAddBannerCall::LoadAppLovinBanner() {
  auto network = NetworksOf(world()).appLovin;
  if (!network) return;
  eng::Ref<AppLovinAddBannerCall> self(this);
  eng::Log* log = &world().log;
  // Subscribing comes before CreateBanner, so an answer during creation already finds its
  // handlers. The unit name is not read: the flag follows the event whichever unit it names.
  loaded_ = network->banner.loaded.Subscribe([self, log](const std::string&, const AppLovinAdInfo&) {
    log->Line("Banner ad loaded");
    if (self) self->isBannerLoadedAppLovin = true;
  });
  failed_ = network->banner.loadFailed.Subscribe([self, log](const std::string&, const AppLovinError& e) {
    log->Line(std::string("Banner ad failed to load with error code: ") + ErrorCodeName(e.code));
    if (self) self->isBannerLoadedAppLovin = false;
  });
  clicked_ = network->banner.clicked.Subscribe(
      [log](const std::string&, const AppLovinAdInfo&) { log->Line("Banner ad clicked"); });
  paid_ = network->banner.revenuePaid.Subscribe(
      [log](const std::string&, const AppLovinAdInfo&) { log->Line("Banner ad revenue paid"); });
  const AddsIdsAll* ids = ads::IdsNear(*this);
  network->CreateBanner(ids ? ids->AppLovinBannerID : "", ApplovinBannerPosition);
}

// No banner handle is kept. Show and hide name the banner by the unit id, read again here, so it
// has to be the same id the banner was created with.
void AppLovinAddBannerCall::ShowAppLovinBanner() {
  auto network = NetworksOf(world()).appLovin;
  const AddsIdsAll* ids = ads::IdsNear(*this);
  if (network) network->ShowBanner(ids ? ids->AppLovinBannerID : "");
}

void AppLovinAddBannerCall::HideAppLovinBanner() {
  auto network = NetworksOf(world()).appLovin;
  const AddsIdsAll* ids = ads::IdsNear(*this);
  if (network) network->HideBanner(ids ? ids->AppLovinBannerID : "");
}

// ---------------------------------------------------------------------------
// Network C

void TavaloAddBannerCall::LoadTavaloBanner() {
  auto network = NetworksOf(world()).tavalo;
  if (!network) return;
  // LoadBanner takes no position, so it is set beforehand. This happens on retries too, so a
  // changed field applies from the next load.
  network->SetBannerPosition(TavaloBannerPosition);
  const AddsIdsAll* ids = ads::IdsNear(*this);
  eng::Ref<TavaloAddBannerCall> self(this);
  eng::Log* log = &world().log;
  TavaloBannerLoad callbacks;
  callbacks.loaded = [self, log] {
    log->Line("Banner loaded");
    if (self) self->isBannerLoadedTavalo = true;
  };
  callbacks.error = [self, log](const std::string& message) {
    log->Line("Banner Error: " + message);
    // With the component gone no further load is asked for, which ends the chain of retries.
    if (!self) return;
    // Cleared before the new request, so that an answer arriving during that call is not
    // overwritten.
    self->isBannerLoadedTavalo = false;
    self->LoadTavaloBanner();  // again at once, for every error
  };
  network->LoadBanner(ids ? ids->TavaloBannerPlacementID : "", std::move(callbacks));
}

// The three empty handlers mean that nothing here reacts to what happens to the banner once it is
// shown.
void TavaloAddBannerCall::ShowTavaloBanner() {
  auto network = NetworksOf(world()).tavalo;
  const AddsIdsAll* ids = ads::IdsNear(*this);
  if (network) network->ShowBanner(ids ? ids->TavaloBannerPlacementID : "", TavaloBannerShow{[] {}, [] {}, [] {}});
}

void TavaloAddBannerCall::HideTavaloBanner() {
  if (auto network = NetworksOf(world()).tavalo) network->HideBanner();
}

}  // namespace game
