// App-open ads (see the header). Every status text is written to the log and
// followed by an empty hand-off to the main thread, as the status writer of
// the phone build does; the log takes lines from any thread.
#include "game/ads/app_open.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/ads/ad_config.h"

namespace game {

using namespace adsdk;

namespace ads {

void AppOpenAds::Subscribe() {
  auto network = NetworksOf(owner_.world()).admob;
  if (!network) return;
  // Only what is safe off the main thread is captured: the log and a weak
  // link to the owner, dereferenced on the main thread.
  eng::Ref<eng::Component> owner(&owner_);
  eng::Log* log = &owner_.world().log;
  std::weak_ptr<AdmobNetwork> weak = network;
  AppOpenAds* self = this;
  app_state_ = network->SubscribeAppState([owner, log, weak, self](AppState state) {
    log->Line(std::string("App State is ") + AppStateName(state));
    if (auto n = weak.lock())
      n->RunNextFrame([owner, self, state] {
        if (owner && state == AppState::Foreground) self->ShowAppOpenAd();
      });
  });
}

void AppOpenAds::OnAppStateChanged(AppState state) {
  owner_.world().log.Line(std::string("App State is ") + AppStateName(state));
  auto network = NetworksOf(owner_.world()).admob;
  if (!network) return;
  eng::Ref<eng::Component> owner(&owner_);
  AppOpenAds* self = this;
  network->RunNextFrame([owner, self, state] {
    if (owner && state == AppState::Foreground) self->ShowAppOpenAd();
  });
}

void AppOpenAds::PrintStatus(const std::string& message) {
  owner_.world().log.Line(message);
  if (auto network = NetworksOf(owner_.world()).admob) network->RunNextFrame([] {});
}

void AppOpenAds::RequestAndLoadAppOpenAd() {
  auto network = NetworksOf(owner_.world()).admob;
  if (!network) return;
  if (settings_.logRequest) PrintStatus("Requesting App Open ad.");
  const std::string unit = settings_.unit ? settings_.unit() : "";
  eng::Ref<eng::Component> owner(&owner_);
  AppOpenAds* self = this;
  network->LoadAppOpen(unit, settings_.orientation, AdmobRequest{},
                       [owner, self](std::shared_ptr<AdmobAppOpenAd> ad, const AdmobError* error) {
                         if (owner) self->Loaded(std::move(ad), error);
                       });
}

void AppOpenAds::Loaded(std::shared_ptr<AdmobAppOpenAd> ad, const AdmobError* error) {
  if (error || !ad) {
    PrintStatus("App Open ad failed to load with error: " + (error ? error->ToString() : std::string("no ad")));
    return;
  }
  PrintStatus("App Open ad loaded. Please background the app and return.");
  appOpenAd = std::move(ad);
  appOpenExpireTime = owner_.world().device().wallClock() + APPOPEN_TIMEOUT;
}

bool AppOpenAds::IsAppOpenAdAvailable() const {
  return !isShowingAppOpenAd && appOpenAd && owner_.world().device().wallClock() < appOpenExpireTime;
}

void AppOpenAds::CleanUp() {
  isShowingAppOpenAd = false;
  if (appOpenAd) {
    auto ad = std::move(appOpenAd);
    appOpenAd.reset();
    ad->Destroy();
  }
}

void AppOpenAds::ShowAppOpenAd() {
  if (!IsAppOpenAdAvailable()) {
    RequestAndLoadAppOpenAd();  // for a later return, not this one
    return;
  }
  eng::Ref<eng::Component> owner(&owner_);
  AppOpenAds* self = this;
  appOpenAd->onDismissed = [owner, self] {
    if (!owner) return;
    self->PrintStatus("App Open ad dismissed.");
    self->CleanUp();
  };
  appOpenAd->onFailedToPresent = [owner, self](const AdmobError& e) {
    if (!owner) return;
    self->PrintStatus("App Open ad failed to present with error: " + e.message);
    self->CleanUp();
  };
  appOpenAd->onPresented = [owner, self] {
    if (owner) self->PrintStatus("App Open ad opened.");
  };
  appOpenAd->onImpressionRecorded = [owner, self] {
    if (owner) self->PrintStatus("App Open ad recorded an impression.");
  };
  appOpenAd->onPaid = [owner, self](const AdmobAdValue& value) {
    // The message format has no closing parenthesis after the amount.
    if (owner)
      self->PrintStatus("App Open ad received a paid event. (currency: " + value.currencyCode +
                        ", value: " + std::to_string(value.amount));
  };
  isShowingAppOpenAd = true;
  appOpenAd->Show();
}

}  // namespace ads

// ---------------------------------------------------------------------------
// The standalone component

static const bool kRegistered = eng::RegisterComponent<AppOpenAddScript>("AppOpenAddScript", [](auto& c) {
  c.Op("RequestAndLoadAppOpenAd", &AppOpenAddScript::RequestAndLoadAppOpenAd);
  c.Op("ShowAppOpenAd", &AppOpenAddScript::ShowAppOpenAd);
});

AppOpenAddScript::AppOpenAddScript()
    : ads_(*this, {[this] {
                     // Its own object's switch only; outside test mode the unit is the literal "unused".
                     const auto* modes = sceneObject()->Get<TestModesAllNetworks>();
                     return std::string(modes && modes->isTestAdds ? kAdmobSampleAppOpen : "unused");
                   },
                   ScreenOrientation::Portrait, false}) {}

void AppOpenAddScript::OnFirstFrame() { ads_.Subscribe(); }

}  // namespace game
