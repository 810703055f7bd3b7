// The ad kit's configuration: the unit ids of the three networks, the two
// test switches with network A's sample units, the reachability test every
// ad call makes, the status text objects, and how the kit's components find
// one another.
//
// Kit layout (content/templates/AdCallScriptPrefab.json):
//   "AdCallScriptPrefab"  AddsIdsAll, TestModesAllNetworks, AdCallScriptBannerAll,
//                         AdCallScriptsInterstitialAll, AddsManager, AppOpenAddScript
//     "Admob"             AdmobAddBannerCall + AdmobAddInstertialCall
//     "AppLovin"          AppLovinAddBannerCall + AppLovinAddInstertialCall
//     "Tavalo"            TavaloAddBannerCall + TavaloAddInstertialCall
// An adapter takes AddsIdsAll and TestModesAllNetworks from its own object or
// the nearest ancestor that has one; the chains take the first adapter of a
// class on the kit root or below it, root first. The reward object (a scene
// of its own) finds the kit by its name, which only works while it is on.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/reflect.h"

namespace game {

// A designer-set secret (network B's SDK key): read from scene files like any
// string, copied with the object, but never written out: a dump shows
// "(hidden)" for a set key and "" for an empty one.
struct SecretString {
  std::string value;
  bool empty() const { return value.empty(); }
};

}  // namespace game

template <>
struct eng::FieldCodec<game::SecretString> {
  static Json Save(const game::SecretString& v) { return Json(v.value.empty() ? "" : "(hidden)"); }
  static std::string Load(game::SecretString& v, const Json& j, LoadContext&) {
    if (!j.is_string()) return "expected a string";
    v.value = j.get<std::string>();
    return "";
  }
  static void Copy(const game::SecretString& src, game::SecretString& dst, const CopyMap&) { dst = src; }
};

namespace game {

// ---------------------------------------------------------------------------
// Unit ids, in the order designers see them. Read at every request.

class AddsIdsAll : public eng::Component {
 public:
  std::string TavaloGameID;
  std::string TavaloInstertialPlacementID;
  std::string TavaloBannerPlacementID;
  std::string TavaloRewardedPlacementID;
  std::string AdmobInterstitialID;
  std::string AdmobBannerID;
  std::string AdmobRewardedAdID;
  std::string AdmobAdOpen;
  SecretString AppLovinSDKKey;
  std::string AppLovinInstertialID = "YOUR_AD_UNIT_ID";
  std::string AppLovinBannerID = "YOUR_BANNER_AD_UNIT_ID";
  std::string AppLovinRewardedID = "YOUR_AD_UNIT_ID";
};

// ---------------------------------------------------------------------------
// The test switches.

class TestModesAllNetworks : public eng::Component {
 public:
  // Network A asks for its sample units instead of the configured ones, and
  // network C starts in its test mode. Network B is not affected.
  bool isTestAdds = true;
  // Network B's mediation debugger opens when network B has started.
  bool ApplovinMediationTest = false;

  // For a button: loads the scene at build index 2.
  void OpenRewardedScene();
};

// Network A's published test units.
inline constexpr const char* kAdmobSampleBanner = "ca-app-pub-3940256099942544/6300978111";
inline constexpr const char* kAdmobSampleInterstitial = "ca-app-pub-3940256099942544/1033173712";
inline constexpr const char* kAdmobSampleRewarded = "ca-app-pub-3940256099942544/5224354917";
inline constexpr const char* kAdmobSampleAppOpen = "ca-app-pub-3940256099942544/3419835294";

// ---------------------------------------------------------------------------
// Reachability: true when the device reports any network path (mobile data
// or a local network). It sends nothing and proves nothing about the
// internet beyond.

class CheckInternetConnectionScript : public eng::Component {
 public:
  static bool isInternetConnected(eng::World& world);
};

// Components of the kit that carry no behaviour; scenes may place them.
class AddsManager : public eng::Component {};
class TavaloRewardAdd : public eng::Component {};

namespace ads {

// The object name of the ad kit (the call-site protocol uses the same).
inline constexpr const char* kKitObject = "AdCallScriptPrefab";

// The kit's configuration as an adapter of the kit sees it: from its own
// object or the nearest ancestor. Null when there is none.
AddsIdsAll* IdsNear(const eng::Component& c);
TestModesAllNetworks* ModesNear(const eng::Component& c);
// Test ads unless a TestModesAllNetworks says otherwise (no switches at all:
// the safe side, test ads).
bool TestAdsNear(const eng::Component& c);

// Writes `text` into the Text widget of the active object `object_name`; an
// absent object (or one without a Text) is skipped.
void WriteStatus(eng::World& world, const std::string& object_name, const std::string& text);

// "TextInternetDetail" gets "No Internet Connection".
void ShowNoInternet(eng::World& world);

// Network B's back-off before the next load: 2 to the power min(6, attempt)
// seconds (2, 4, 8, 16, 32, 64, 64, ...), in double precision.
double BackoffSeconds(int attempt);

// A double in its shortest exact decimal form ("10", "2.5").
std::string DecimalText(double v);

// Network B's retry after failed load number `attempt`: calls `operation` on
// `adapter` after BackoffSeconds(attempt) of game time, and says so in the
// log ("Ads B interstitial: retry in 4 s (attempt 2)"). Returns the game
// time the retry is due at.
double ScheduleRetry(eng::Component& adapter, const std::string& operation, const std::string& format, int attempt);
// The dump's reading of a retry due at `at` (null when none is waiting).
eng::Json RetryDueReading(double at);

}  // namespace ads
}  // namespace game
