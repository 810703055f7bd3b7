// The rewarded chain, its three adapters and the reward grant. The amount
// reported by a network is never used: what a reward is worth is set on the
// scene's RewardedAddsSettings.
#include "game/ads/rewarded_chain.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/ads/ad_config.h"
#include "game/core/game_wide.h"
#include "game/menus/rewarded_adds_settings.h"

namespace game {

using namespace adsdk;

// Shows a rewarded ad from one of three networks and turns the earned reward into an unlock flag
// and a stored amount. A press enters through the chain, which hands it to an adapter on its own
// scene object; with one button for all, an adapter that has nothing ready may pass the press on
// to a sibling. Adapters load ahead of the press, so a show uses an ad requested earlier. Outcomes
// return later through listeners, ad handlers or event subscriptions, and end in GrantReward or a
// status text. GrantReward looks for the settings on the adapter's own object, so the two must sit
// together.
static const bool kChainRegistered =
    eng::RegisterComponent<RewardedAdCallScriptAll>("RewardedAdCallScriptAll", [](auto& c) {
      c.Field("CallingCodeOnOneButton", &RewardedAdCallScriptAll::CallingCodeOnOneButton);
      c.Field("ReadThis", &RewardedAdCallScriptAll::ReadThis);
      c.Field("CallingCodeSperately", &RewardedAdCallScriptAll::CallingCodeSperately);
      c.Op("ShowAllRewardedAdsRespectively", &RewardedAdCallScriptAll::ShowAllRewardedAdsRespectively);
      c.Op("TavaloRewardedAddShow", &RewardedAdCallScriptAll::TavaloRewardedAddShow);
      c.Op("AppLovinRewardedAddShow", &RewardedAdCallScriptAll::AppLovinRewardedAddShow);
      c.Op("ChartBoostRewardedAddShow", &RewardedAdCallScriptAll::ChartBoostRewardedAddShow);
      c.Op("AdColonyRewardedAddShow", &RewardedAdCallScriptAll::AdColonyRewardedAddShow);
    });
static const bool kTavaloRegistered =
    eng::RegisterComponent<TavaloRewardedAdScript>("TavaloRewardedAdScript", [](auto& c) {
      c.Op("ShowRewardedAdTavalo", &TavaloRewardedAdScript::ShowRewardedAdTavalo);
      c.Op("LoadRewardedAdTavalo", &TavaloRewardedAdScript::LoadRewardedAdTavalo);
    });
static const bool kAdmobRegistered =
    eng::RegisterComponent<AdmobRewardedAdScriptLegacy>("AdmobRewardedAdScriptLegacy", [](auto& c) {
      c.Op("ShowRewardedAdAdmob", &AdmobRewardedAdScriptLegacy::ShowRewardedAdAdmob);
      c.Op("LoadRewardedAddAdmob", &AdmobRewardedAdScriptLegacy::LoadRewardedAddAdmob);
    });
const bool AppLovinRewardedAdScript::kRegistered =
    eng::RegisterComponent<AppLovinRewardedAdScript>("AppLovinRewardedAdScript", [](auto& c) {
      c.Reading("retries", &AppLovinRewardedAdScript::retryAttempt);
      c.Reading("retryDueAt", [](const AppLovinRewardedAdScript& a) { return ads::RetryDueReading(a.retryDueAt); });
      c.Op("ShowRewardedAdApplovin", &AppLovinRewardedAdScript::ShowRewardedAdApplovin);
      c.Op("InitializeRewardedAds", &AppLovinRewardedAdScript::InitializeRewardedAds);
      c.Op("LoadRewardedAd", &AppLovinRewardedAdScript::LoadRewardedAd);
    });

namespace {

// The flag is read again on each call, so an ad started in one mode and finished after a change
// reports to the status object of the new mode.
bool OneButton() { return RewardedAddsSettingsGameWide::isRewardedAdsOneButtonClickStatic; }

// The kit's configuration, found by name (only while the kit is on).
const AddsIdsAll* KitIds(eng::World& world) {
  // Null covers both a kit that is not found and a kit object without this component, so callers
  // need only one test.
  eng::SceneObject* kit = world.FindNamed(ads::kKitObject);
  return kit ? kit->Get<AddsIdsAll>() : nullptr;
}
const TestModesAllNetworks* KitModes(eng::World& world) {
  eng::SceneObject* kit = world.FindNamed(ads::kKitObject);
  return kit ? kit->Get<TestModesAllNetworks>() : nullptr;
}

}  // namespace

namespace ads {

// In one-button mode "StatusAdmob" becomes "StatusRewardOneClick"; otherwise the name comes back
// as given.
std::string StatusObject(const std::string& separate_status) {
  return OneButton() ? "StatusRewardOneClick" : separate_status;
}

// Works in steps that can each end the grant: status text, unlock flag, then stored amount. The
// text is written first, so the player sees the outcome even where no settings are found.
void GrantReward(eng::Component& adapter, const std::string& separate_status, const std::string& text) {
  eng::World& world = adapter.world();
  WriteStatus(world, StatusObject(separate_status), text);
  auto* settings = adapter.sceneObject()->Get<RewardedAddsSettings>();
  if (!settings) {
    world.log.Line("reward on " + adapter.sceneObject()->Path() +
                   ": no RewardedAddsSettings beside the ad; nothing granted");
    return;
  }
  // Set before the storage tests below, so the unlock still happens with no preference store, an
  // empty key or a key not yet stored.
  settings->isRewarded = true;  // the cat screen unlocks the cat shown
  if (!world.hasPrefs() || settings->DB_Key.empty()) return;
  eng::PrefStore& prefs = world.prefs();
  // A reward only adds to an existing value; it never creates the key.
  if (!prefs.HasKey(settings->DB_Key)) return;
  // The value is read and written back as the same type. With IsRewardedValueInt set, a stored 100
  // and a RewardedValueInt of 50 give 150.
  if (settings->IsRewardedValueInt)
    prefs.SetInt(settings->DB_Key, prefs.GetInt(settings->DB_Key) + settings->RewardedValueInt);
  else
    prefs.SetFloat(settings->DB_Key, prefs.GetFloat(settings->DB_Key) + settings->RewardedValueFloat);
  // Saved before UpdateCoins runs, and both are reached only when an amount was added.
  prefs.Save();
  settings->UpdateCoins();
}

}  // namespace ads

// ---------------------------------------------------------------------------
// The chain

void RewardedAdCallScriptAll::ShowAllRewardedAdsRespectively() {
  // The first adapter found takes the press, ready or not. With A and B on the object but no C, A
  // is called, and B gets a turn only if A has nothing ready in one-button mode. The log line is
  // reached only when none of the three is present.
  if (auto* c = sceneObject()->Get<TavaloRewardedAdScript>()) return c->ShowRewardedAdTavalo();
  if (auto* a = sceneObject()->Get<AdmobRewardedAdScriptLegacy>()) return a->ShowRewardedAdAdmob();
  if (auto* b = sceneObject()->Get<AppLovinRewardedAdScript>()) return b->ShowRewardedAdApplovin();
  world().log.Line("No Add Call Implemented. Put your functionality here");
}

// Starts at C, but C itself may still pass the press to A in one-button mode. Without the adapter
// the press does nothing.
void RewardedAdCallScriptAll::TavaloRewardedAddShow() {
  if (auto* c = sceneObject()->Get<TavaloRewardedAdScript>()) c->ShowRewardedAdTavalo();
}

// B has no successor, so this press never reaches another network.
void RewardedAdCallScriptAll::AppLovinRewardedAddShow() {
  if (auto* b = sceneObject()->Get<AppLovinRewardedAdScript>()) b->ShowRewardedAdApplovin();
}

// ---------------------------------------------------------------------------
// Network C

void TavaloRewardedAdScript::OnFirstFrame() {
  // The placement is copied before the load because the request and the later callback checks both
  // use it.
  if (const AddsIdsAll* ids = KitIds(world())) TavaloRewardedPlacementID = ids->TavaloRewardedPlacementID;
  LoadRewardedAdTavalo();
}

// The answer comes back through OnTavaloAdLoaded or OnTavaloAdFailedToLoad. The listener is passed
// as a weak pointer tied to this component's life, so the network does not keep the component
// alive.
void TavaloRewardedAdScript::LoadRewardedAdTavalo() {
  if (auto network = NetworksOf(world()).tavalo)
    network->Load(TavaloRewardedPlacementID, AsListener<TavaloLoadListener>());
}

// Readiness is the flag left by the load callbacks, not a question put to the network. A show is
// followed at once by a request for the next ad; a press with nothing loaded goes to A in
// one-button mode and otherwise ends here.
void TavaloRewardedAdScript::ShowRewardedAdTavalo() {
  if (isAddLoaded) {
    if (auto network = NetworksOf(world()).tavalo)
      network->Show(TavaloRewardedPlacementID, AsListener<TavaloShowListener>());
    LoadRewardedAdTavalo();
    return;
  }
  if (!OneButton()) return;
  if (auto* a = sceneObject()->Get<AdmobRewardedAdScriptLegacy>()) a->ShowRewardedAdAdmob();
}

void TavaloRewardedAdScript::OnTavaloAdLoaded(const std::string& placement) {
  world().log.Line("Ad Loaded: " + placement);
  // The comparison keeps a load reported for another placement from marking this one ready.
  if (placement == TavaloRewardedPlacementID) isAddLoaded = true;
}

void TavaloRewardedAdScript::OnTavaloAdFailedToLoad(const std::string& placement, TavaloLoadError error,
                                                    const std::string& message) {
  world().log.Line("Error loading Ad Unit " + placement + ": " + ErrorName(error) + " - " + message);
  isAddLoaded = false;
}

void TavaloRewardedAdScript::OnTavaloShowFailure(const std::string& placement, TavaloShowError error,
                                                 const std::string& message) {
  world().log.Line("Error showing Ad Unit " + placement + ": " + ErrorName(error) + " - " + message);
  ads::WriteStatus(world(), ads::StatusObject("StatusTavalo"), "User Failed");
}

void TavaloRewardedAdScript::OnTavaloShowComplete(const std::string& placement, TavaloShowCompletion completion) {
  if (placement != TavaloRewardedPlacementID) return;
  // Only a completed showing pays. A skipped one changes just the status text, and any other
  // result does nothing.
  if (completion == TavaloShowCompletion::Completed) {
    world().log.Line("Tavalo Ads Rewarded Ad Completed");
    ads::GrantReward(*this, "StatusTavalo", "User Rewarded");
    LoadRewardedAdTavalo();
  } else if (completion == TavaloShowCompletion::Skipped) {
    ads::WriteStatus(world(), ads::StatusObject("StatusTavalo"), "User Skip");
  }
}

// ---------------------------------------------------------------------------
// Network A

void AdmobRewardedAdScriptLegacy::LoadRewardedAddAdmob() {
  // Builds a new ad object, attaches its handlers and then loads it. This runs at the first frame
  // and again after each close.
  auto network = NetworksOf(world()).admob;
  const AddsIdsAll* ids = KitIds(world());
  const TestModesAllNetworks* modes = KitModes(world());
  if (!network || !ids) return;  // no kit: nothing to ask for
  // The real unit is used only when the kit has test modes and isTestAdds is false. A kit without
  // that component gets the sample unit.
  const std::string unit = (!modes || modes->isTestAdds) ? kAdmobSampleRewarded : ids->AdmobRewardedAdID;
  // The previous ad is dropped without further calls.
  rewardedAd = network->CreateRewarded(unit);
  // A null ad is left in place; ShowRewardedAdAdmob treats it as not ready.
  if (!rewardedAd) return;
  // The handlers hold this reference and test it, so an event arriving after the component is gone
  // does not touch it.
  eng::Ref<AdmobRewardedAdScriptLegacy> self(this);
  eng::Log* log = &world().log;
  rewardedAd->onLoaded = [log] { log->Line("HandleRewardedAdLoaded event received"); };
  rewardedAd->onOpening = [log] { log->Line("HandleRewardedAdOpening event received"); };
  rewardedAd->onFailedToShow = [self, log](const AdmobError& e) {
    log->Line("HandleRewardedAdFailedToShow event received with message: " + e.message);
    if (self) ads::WriteStatus(self->world(), ads::StatusObject("StatusAdmob"), "User Failed");
  };
  rewardedAd->onUserEarnedReward = [self, log](double amount, const std::string& type) {
    log->Line("HandleRewardedAdRewarded event received for " + ads::DecimalText(amount) + " " + type);
    if (self) ads::GrantReward(*self, "StatusAdmob", "User Rewarded");
  };
  rewardedAd->onClosed = [self, log] {
    log->Line("HandleRewardedAdClosed event received");
    if (self) self->LoadRewardedAddAdmob();  // a new one, reward or not
  };
  // Loading comes last so that the handlers are in place before an event can arrive.
  rewardedAd->Load(AdmobRequest{});
}

// Asks the ad object itself whether it is loaded. If not, the press moves to B in one-button mode
// and otherwise ends after the log line.
void AdmobRewardedAdScriptLegacy::ShowRewardedAdAdmob() {
  if (rewardedAd && rewardedAd->IsLoaded()) {
    rewardedAd->Show();
    return;
  }
  world().log.Line("Rewarded ad is not ready yet");
  if (!OneButton()) return;
  if (auto* b = sceneObject()->Get<AppLovinRewardedAdScript>()) b->ShowRewardedAdApplovin();
}

// ---------------------------------------------------------------------------
// Network B

void AppLovinRewardedAdScript::OnRemove() {
  // The network's events are process-wide and outlast this component, so all eight subscriptions
  // are dropped with it.
  for (auto* s : {&loaded_, &failed_, &displayed_, &clicked_, &paid_, &hidden_, &display_failed_, &reward_}) s->Reset();
}

// Subscribes first and loads last, so the answer to the first load is heard. Without the network
// nothing is subscribed or requested.
void AppLovinRewardedAdScript::InitializeRewardedAds() {
  auto network = NetworksOf(world()).appLovin;
  if (!network) return;
  eng::Ref<AppLovinRewardedAdScript> self(this);
  // A successful load clears the count, so a later failure starts again from the shortest wait.
  loaded_ = network->rewarded.loaded.Subscribe([self](const std::string&, const AppLovinAdInfo&) {
    if (!self) return;
    self->retryAttempt = 0;
    self->retryDueAt = -1;
  });
  // The count goes up before scheduling, so the first failure passes 1 and the third passes 3. The
  // retry is named by the string "LoadRewardedAd", the same name the operation is registered
  // under; keep the two alike.
  failed_ = network->rewarded.loadFailed.Subscribe([self](const std::string&, const AppLovinError&) {
    if (!self) return;
    ++self->retryAttempt;
    self->retryDueAt = ads::ScheduleRetry(*self, "LoadRewardedAd", "rewarded", self->retryAttempt);
    ads::WriteStatus(self->world(), ads::StatusObject("StatusAppLovin"), "User Fail");
  });
  displayed_ = network->rewarded.displayed.Subscribe([](const std::string&, const AppLovinAdInfo&) {});
  clicked_ = network->rewarded.clicked.Subscribe([](const std::string&, const AppLovinAdInfo&) {});
  paid_ = network->rewarded.revenuePaid.Subscribe([](const std::string&, const AppLovinAdInfo&) {});
  // Closing an ad and failing to display one both lead to a fresh load.
  hidden_ = network->rewarded.hidden.Subscribe([self](const std::string&, const AppLovinAdInfo&) {
    if (self) self->LoadRewardedAd();
  });
  display_failed_ = network->rewarded.displayFailed.Subscribe(
      [self](const std::string&, const AppLovinError&, const AppLovinAdInfo&) {
        if (self) self->LoadRewardedAd();
      });
  reward_ = network->rewarded.receivedReward.Subscribe(
      [self](const std::string&, const AppLovinReward&, const AppLovinAdInfo&) {
        if (!self) return;
        ads::GrantReward(*self, "StatusAppLovin", OneButton() ? "User rewarded" : "User Rewarded");
      });
  LoadRewardedAd();
}

void AppLovinRewardedAdScript::LoadRewardedAd() {
  // A load made before the due time leaves the waiting retry recorded. With retryDueAt at 40, a
  // load at 35 keeps it and one at 40 or later sets it to -1.
  if (retryDueAt >= 0 && world().clock.time >= retryDueAt) retryDueAt = -1;  // this is the retry
  auto network = NetworksOf(world()).appLovin;
  const AddsIdsAll* ids = KitIds(world());
  if (network && ids) network->LoadRewarded(ids->AppLovinRewardedID);
}

// Returns without a word when nothing is ready, since B is last in the order.
void AppLovinRewardedAdScript::ShowRewardedAdApplovin() {
  auto network = NetworksOf(world()).appLovin;
  const AddsIdsAll* ids = KitIds(world());
  if (!network || !ids) return;
  if (!network->IsRewardedReady(ids->AppLovinRewardedID)) return;
  network->ShowRewarded(ids->AppLovinRewardedID);
  LoadRewardedAd();
}

}  // namespace game
