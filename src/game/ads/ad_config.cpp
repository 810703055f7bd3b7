// The kit's configuration components and the helpers every adapter uses to
// find it. Nothing here is stored in the preference store: unit ids and
// switches are designer fields of the kit's scene, read at each request.
#include "game/ads/ad_config.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/device.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/core/scenes.h"

namespace game {

// Registers the kit's components by class name while static data is initialised, then gives the
// adapters their lookup, status and retry helpers. Settings are found by searching upward from the
// adapter's own object, so one component high in the kit can serve the adapters below it. For a
// retry, ScheduleRetry takes its delay from BackoffSeconds, logs it through DecimalText and queues
// the operation; RetryDueReading later turns the returned time into a dump value. The helpers keep
// no state, so the caller holds the attempt count and the due time.
static const bool kIdsRegistered = eng::RegisterComponent<AddsIdsAll>("AddsIdsAll", [](auto& c) {
  c.Field("TavaloGameID", &AddsIdsAll::TavaloGameID);
  c.Field("TavaloInstertialPlacementID", &AddsIdsAll::TavaloInstertialPlacementID);
  c.Field("TavaloBannerPlacementID", &AddsIdsAll::TavaloBannerPlacementID);
  c.Field("TavaloRewardedPlacementID", &AddsIdsAll::TavaloRewardedPlacementID);
  c.Field("AdmobInterstitialID", &AddsIdsAll::AdmobInterstitialID);
  c.Field("AdmobBannerID", &AddsIdsAll::AdmobBannerID);
  c.Field("AdmobRewardedAdID", &AddsIdsAll::AdmobRewardedAdID);
  c.Field("AdmobAdOpen", &AddsIdsAll::AdmobAdOpen);
  // The field's type, SecretString, selects the codec that masks the key in dumps; a plain string
  // here would be written out in full.
  c.Field("AppLovinSDKKey", &AddsIdsAll::AppLovinSDKKey);
  c.Field("AppLovinInstertialID", &AddsIdsAll::AppLovinInstertialID);
  c.Field("AppLovinBannerID", &AddsIdsAll::AppLovinBannerID);
  c.Field("AppLovinRewardedID", &AddsIdsAll::AppLovinRewardedID);
});

static const bool kModesRegistered = eng::RegisterComponent<TestModesAllNetworks>("TestModesAllNetworks", [](auto& c) {
  c.Field("isTestAdds", &TestModesAllNetworks::isTestAdds);
  c.Field("ApplovinMediationTest", &TestModesAllNetworks::ApplovinMediationTest);
  c.Op("OpenRewardedScene", &TestModesAllNetworks::OpenRewardedScene);
});

static const bool kCheckRegistered =
    eng::RegisterComponent<CheckInternetConnectionScript>("CheckInternetConnectionScript", [](auto&) {});
static const bool kManagerRegistered = eng::RegisterComponent<AddsManager>("AddsManager", [](auto&) {});
static const bool kRewardAddRegistered = eng::RegisterComponent<TavaloRewardAdd>("TavaloRewardAdd", [](auto&) {});

void TestModesAllNetworks::OpenRewardedScene() { world().SwitchScene(scenes::kSelection); }

bool CheckInternetConnectionScript::isInternetConnected(eng::World& world) {
  return world.device().reachability() != eng::Reachability::Offline;
}

namespace ads {

AddsIdsAll* IdsNear(const eng::Component& c) { return c.sceneObject()->GetAbove<AddsIdsAll>(); }
TestModesAllNetworks* ModesNear(const eng::Component& c) { return c.sceneObject()->GetAbove<TestModesAllNetworks>(); }
bool TestAdsNear(const eng::Component& c) {
  const TestModesAllNetworks* modes = ModesNear(c);
  return !modes || modes->isTestAdds;
}

void WriteStatus(eng::World& world, const std::string& object_name, const std::string& text) {
  // Looked up afresh on each write, so no pointer to the object is kept between calls.
  eng::SceneObject* o = world.FindNamed(object_name);
  if (!o) return;
  if (auto* t = o->Get<eng::Text>()) t->text = text;
}

void ShowNoInternet(eng::World& world) { WriteStatus(world, "TextInternetDetail", "No Internet Connection"); }

// The cap applies to the exponent: attempt 3 gives 8, attempt 9 gives 2^6 = 64, and attempt 0
// gives 1.
double BackoffSeconds(int attempt) { return std::pow(2.0, static_cast<double>(std::min(6, attempt))); }

std::string DecimalText(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  char buf[64];
  // to_chars adds no terminating zero, so the string is built from the range up to end.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

// At game time 10, attempt 3 logs a retry in 8 s and returns 18.
double ScheduleRetry(eng::Component& adapter, const std::string& operation, const std::string& format, int attempt) {
  const double delay = BackoffSeconds(attempt);
  eng::World& world = adapter.world();
  world.log.Line("Ads B " + format + ": retry in " + DecimalText(delay) + " s (attempt " + std::to_string(attempt) +
                 ")");
  // The narrowing to float is exact for attempts from 0 up, as the delay is then a power of two no
  // greater than 64.
  adapter.CallLater(operation, static_cast<float>(delay));
  return world.clock.time + delay;
}

// A negative time stands for no retry waiting; 0 is still a real due time.
eng::Json RetryDueReading(double at) { return at < 0 ? eng::Json(nullptr) : eng::Json(at); }

}  // namespace ads
}  // namespace game
