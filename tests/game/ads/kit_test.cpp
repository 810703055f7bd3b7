// The ad kit against the simulated networks: start-up and the test switch,
// the banner chain's order and first show, the interstitial draw, network
// B's back-off, network C's immediate reloads, and the call-site protocol
// with and without a connection.
#include <map>

#include "ads_fixture.h"
#include "game/ads/ad_call_site.h"
#include "game/ads/banner_chain.h"
#include "game/ads/interstitial_chain.h"

namespace adstest {
namespace {

using game::AdCallScriptBannerAll;
using game::AdCallScriptsInterstitialAll;

// ---------------------------------------------------------------------------
// Start-up

struct UnitCase {
  // Becomes the last part of the test's name through the generator below, so it may hold only
  // letters, digits and underscores and must be unique in the suite.
  const char* name;
  bool isTestAdds;
  const char* admobBanner;  // the unit network A is asked for
  const char* admobInterstitial;
  const char* admobAppOpen;
  bool tavaloTestMode;
};

class KitUnits : public AdsWorld, public testing::WithParamInterface<UnitCase> {};

TEST_P(KitUnits, TheTestSwitchPicksNetworkASampleUnitsAndNetworkCTestMode) {
  const UnitCase& c = GetParam();
  // Overrides a single field of the shipped template: the outer key is the component's type, the
  // inner one the field. Everything else stays as the game ships it.
  Launch(R"({"template": "AdCallScriptPrefab", "fields": {"TestModesAllNetworks": {"isTestAdds": )" +
         std::string(c.isTestAdds ? "true" : "false") + "}}}");
  Frames(3);
  // Journal() counts the lines that contain the text. Expecting exactly 1 therefore also rules out
  // a second request for the same unit.
  EXPECT_EQ(Journal(std::string("Admob CreateBanner ") + c.admobBanner), 1);
  EXPECT_EQ(Journal(std::string("Admob LoadBanner ") + c.admobBanner + " game"), 1)
      << "the banner request carries \"game\"";
  EXPECT_EQ(Journal(std::string("Admob LoadInterstitial ") + c.admobInterstitial), 1);
  EXPECT_EQ(Journal(std::string("Admob LoadAppOpen ") + c.admobAppOpen + " LandscapeLeft"), 1);
  EXPECT_EQ(Journal(c.tavaloTestMode ? "Tavalo Initialise 5012345 test" : "Tavalo Initialise 5012345"), 1);
  // Network B uses its configured units either way.
  EXPECT_EQ(Journal("AppLovin LoadInterstitial YOUR_AD_UNIT_ID"), 1);
  EXPECT_EQ(Journal("AppLovin CreateBanner YOUR_BANNER_AD_UNIT_ID"), 1);
  EXPECT_EQ(Journal("Admob SetBackgroundPause true"), 1);
  EXPECT_TRUE(Logged("Initialization complete."));
  EXPECT_TRUE(Logged("Tavalo Ads initialization complete."));
  EXPECT_TRUE(Logged("Requesting App Open ad."));
  auto* a = OnKit<game::AdmobAddInstertialCall>();
  // OnKit() gives null when the kit or the component is absent; stopping here keeps the reads
  // below from going through a null pointer.
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isAdmobInitialized);
  EXPECT_TRUE(a->isAdmobAddloaded);
  EXPECT_TRUE(OnKit<game::AppLovinAddInstertialCall>()->isAppLovinAddloaded);
  EXPECT_TRUE(OnKit<game::TavaloAddInstertialCall>()->isTavaloAddloaded);
}

// The ids of the second case repeat what the kit is configured with, so changing them there means
// changing them here too.
INSTANTIATE_TEST_SUITE_P(Cases, KitUnits,
                         testing::Values(UnitCase{"TestAds", true, game::kAdmobSampleBanner,
                                                  game::kAdmobSampleInterstitial, game::kAdmobSampleAppOpen, true},
                                         UnitCase{"ConfiguredUnits", false, "ca-app-pub-0000000000000000/0000000002",
                                                  "ca-app-pub-0000000000000000/0000000001",
                                                  "ca-app-pub-0000000000000000/0000000004", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsWorld, WithoutAConnectionAtStartNoNetworkStartsAndTheTextSaysSo) {
  // Launch puts this string between the brackets of a JSON list, so the objects are joined with a
  // comma.
  Launch(kKit + "," + TextObject("TextInternetDetail"), 0, /*online=*/false);
  Frames(5);
  EXPECT_EQ(StatusText("TextInternetDetail"), "No Internet Connection");
  EXPECT_EQ(Journal("Initialise"), 0);
  // The bare word matches the load lines of all three networks, whatever kind of ad they name.
  EXPECT_EQ(Journal("Load"), 0);
  // Coming online later does not start them for this kit.
  world.device().SetReachable(true);
  Frames(5);
  EXPECT_EQ(Journal("Initialise"), 0);
}

TEST_F(AdsWorld, TheMediationDebuggerOpensOnceWhenNetworkBHasStarted) {
  Launch(R"({"template": "AdCallScriptPrefab", "fields": {"TestModesAllNetworks": {"ApplovinMediationTest": true}}})");
  Frames(5);
  EXPECT_EQ(sim->appLovin->debuggerOpened, 1);
  // Opened before any network B ad is loaded.
  const auto& j = sim->core->journal;
  // std::find compares whole lines, unlike Journal(). A missing debugger line would give the end
  // of the journal, which is never less than the load's position, so the check below would fail.
  auto debugger = std::find(j.begin(), j.end(), "AppLovin OpenMediationDebugger");
  auto load = std::find(j.begin(), j.end(), "AppLovin LoadInterstitial YOUR_AD_UNIT_ID");
  EXPECT_LT(debugger - j.begin(), load - j.begin());
}

TEST_F(AdsWorld, TheSdkKeyReachesNetworkBAndNoLogOrDump) {
  Launch(kKit);
  Frames(3);
  // The network only tells whether it has a key, so the test can prove the key's arrival without
  // reading it back.
  EXPECT_TRUE(sim->appLovin->hasSdkKey());
  EXPECT_TRUE(sim->appLovin->initialised());
  // Capturing begins in SetUp, before the kit exists, so this covers everything logged during
  // start-up. The journal is searched in the same way.
  for (const auto& l : world.log.captured()) EXPECT_EQ(l.find("SIMULATED_NETWORK_KEY"), std::string::npos) << l;
  for (const auto& l : sim->core->journal) EXPECT_EQ(l.find("SIMULATED_NETWORK_KEY"), std::string::npos) << l;
  const eng::ClassInfo* info = eng::Registry::Get().Find("AddsIdsAll");
  ASSERT_NE(info, nullptr);
  const eng::FieldInfo* key = info->FindField("AppLovinSDKKey");
  ASSERT_NE(key, nullptr);
  // The field's own save function hides the value, so whoever writes the field out through it gets
  // the placeholder instead of the key.
  EXPECT_EQ(key->save(*OnKit<game::AddsIdsAll>()), "(hidden)") << "a dump shows no key";
}

// ---------------------------------------------------------------------------
// Banners

struct BannerCase {
  const char* name;
  bool a, b, c;       // which networks fill their banner
  const char* shown;  // the one ShowAllBannerAds shows ("" none)
};

class BannerOrder : public AdsWorld, public testing::WithParamInterface<BannerCase> {};

TEST_P(BannerOrder, ShowPicksTheFirstLoadedInOrderABCAndHideHidesEveryLoadedOne) {
  const BannerCase& c = GetParam();
  // The flag becomes a fill rate: true is 1, every load succeeds; false is 0, every load fails.
  settings.admob.fillRate = c.a;
  settings.appLovin.fillRate = c.b;
  settings.tavalo.fillRate = c.c;
  // Only banners matter here: network C's failing loads would retry every frame.
  Launch(kKit, /*index=*/1);
  Frames(3);
  EXPECT_TRUE(VisibleBanners().empty()) << "a loaded banner stays hidden until the chain shows it";
  auto* chain = OnKit<AdCallScriptBannerAll>();
  chain->ShowAllBannerAds();
  // An empty name has to become an empty list; a list holding one empty string would never equal
  // what VisibleBanners() returns.
  const std::vector<std::string> expected = *c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{};
  EXPECT_EQ(VisibleBanners(), expected);
  // Show every loaded one by hand, then hide them all through the chain.
  if (c.a) chain->Admob()->ShowBannerAdmob();
  if (c.b) chain->AppLovin()->ShowAppLovinBanner();
  if (c.c) chain->Tavalo()->ShowTavaloBanner();
  chain->HideAllBannerAds();
  EXPECT_TRUE(VisibleBanners().empty());
}

// "AAndC" leaves a gap in the middle: A still wins, and C is not preferred because B is missing.
INSTANTIATE_TEST_SUITE_P(Cases, BannerOrder,
                         testing::Values(BannerCase{"AllThree", true, true, true, "Admob"},
                                         BannerCase{"BAndC", false, true, true, "AppLovin"},
                                         BannerCase{"OnlyC", false, false, true, "Tavalo"},
                                         BannerCase{"AAndC", true, false, true, "Admob"},
                                         BannerCase{"None", false, false, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsWorld, TheFirstBannerShowsFourSecondsAfterTheKitStartsInBuildIndexZero) {
  Launch(kKit);
  // The checks lie on both sides of the 4 s mark, at 39 x 0.1 = 3.9 s and 41 x 0.1 = 4.1 s, so the
  // rounding of summed frame times cannot tip them.
  Frames(39);  // 3.9 s
  EXPECT_TRUE(VisibleBanners().empty());
  EXPECT_EQ(prefs->GetString("Privacy"), "true");
  Frames(2);
  EXPECT_EQ(VisibleBanners(), std::vector<std::string>{"Admob"});
}

TEST_F(AdsWorld, AKitStartedInAnotherSceneSchedulesNoFirstShow) {
  Launch(kKit, /*index=*/1);
  Frames(60);
  EXPECT_TRUE(VisibleBanners().empty());
  // The preference is written in either scene; only the scheduled banner depends on the build
  // index.
  EXPECT_EQ(prefs->GetString("Privacy"), "true");
}

TEST_F(AdsWorld, NetworkCRequestsItsBannerAndInterstitialAgainAfterEveryError) {
  settings.tavalo.fillRate = 0;
  Launch(kKit, 1);
  Frames(6);
  // Started in the first frame; from then on one new request per answer.
  EXPECT_GE(Journal("Tavalo LoadBanner Banner_Android"), 4);
  EXPECT_GE(Journal("Tavalo Load Interstitial_Android"), 4);
  EXPECT_GE(LogCount("Banner Error: No fill."), 3);
  EXPECT_GE(LogCount("Error loading Ad Unit: Interstitial_Android - NoFill - No fill."), 3);
  EXPECT_FALSE(OnKit<game::TavaloAddBannerCall>()->isBannerLoadedTavalo);
}

TEST_F(AdsWorld, NetworkAAndBDoNotRetryAFailedBanner) {
  settings.admob.fillRate = 0;
  settings.appLovin.fillRate = 0;
  Launch(kKit, 1);
  // Three seconds without another request. The counts of 1 below are the kit's first requests, in
  // contrast to network C, which asks again after each error.
  Frames(30);
  EXPECT_EQ(Journal("Admob LoadBanner"), 1);
  EXPECT_EQ(Journal("AppLovin CreateBanner"), 1);
  // Logged() compares whole lines, so the text has to end with the colon and the space: no message
  // follows them.
  EXPECT_TRUE(Logged("HandleFailedToReceiveAd event received with message: "));
  EXPECT_TRUE(Logged("Banner ad failed to load with error code: NoFill"));
}

// ---------------------------------------------------------------------------
// Interstitials

// Shows `n` interstitials through the chain, closing each, and counts them by network.
std::map<std::string, int> ShowMany(AdsWorld& t, game::sdk::SimAds& sim, AdCallScriptsInterstitialAll& chain, int n,
                                    eng::World& world) {
  std::map<std::string, int> shown;
  for (int i = 0; i < n; ++i) {
    chain.ShowAllInterstitialAds();
    // An entry appears only when a network shows something, so count() on the result tells a
    // network that never had a turn.
    if (sim.core->fullScreen()) ++shown[sim.core->fullScreen()->network];
    sim.core->CloseFullScreen();
    // Closing an ad leads to a new load, and the two frames let its answer arrive. Without them
    // the next round could find that network empty and the split would be distorted.
    for (int f = 0; f < 2; ++f) {
      world.Frame(0.1f);
      sim.admob->Drain();
    }
  }
  (void)t;
  return shown;
}

TEST_F(AdsWorld, TheInterstitialDrawSplitsBetweenAAndCAndNeverStartsWithB) {
  Launch(kKit, 1);
  Frames(3);
  auto shown = ShowMany(*this, *sim, *OnKit<AdCallScriptsInterstitialAll>(), 200, world);
  // Indexing adds a zero entry when the network never showed, so a missing entry reads as 0 here.
  EXPECT_EQ(shown["AppLovin"], 0);
  EXPECT_EQ(shown["Admob"] + shown["Tavalo"], 200);
  // An even draw would give each about 100 of the 200, with a standard deviation of about 7. The
  // bound of 70 is more than four deviations away, so chance alone hardly ever fails it.
  EXPECT_GT(shown["Admob"], 70);
  EXPECT_GT(shown["Tavalo"], 70);
  EXPECT_TRUE(Logged("HandleAdOpened event received"));
  EXPECT_TRUE(Logged("HandleAdClosed event received"));
}

TEST_F(AdsWorld, WithOnlyNetworkBLoadedEveryCallShowsB) {
  settings.admob.fillRate = 0;
  settings.tavalo.fillRate = 0;
  Launch(kKit, 1);
  Frames(3);
  auto shown = ShowMany(*this, *sim, *OnKit<AdCallScriptsInterstitialAll>(), 20, world);
  // B never comes first in the draw, but it is the fallback: when the drawn network has nothing
  // loaded the call still ends at B, 20 times out of 20.
  EXPECT_EQ(shown["AppLovin"], 20);
  EXPECT_EQ(shown.count("Admob") + shown.count("Tavalo"), 0u);
}

TEST_F(AdsWorld, NothingLoadedShowsNothing) {
  settings.admob.fillRate = settings.appLovin.fillRate = settings.tavalo.fillRate = 0;
  Launch(kKit, 1);
  Frames(3);
  OnKit<AdCallScriptsInterstitialAll>()->ShowAllInterstitialAds();
  EXPECT_FALSE(sim->core->fullScreen());
}

TEST_F(AdsWorld, AFullScreenAdHoldsInputTimeAndGivesThemBack) {
  // Leaves network A as the only one with an interstitial, so the draw cannot change which ad
  // opens.
  settings.tavalo.fillRate = 0;
  settings.appLovin.fillRate = 0;
  Launch(kKit, 1);
  Frames(3);
  // The key goes down before the ad opens and is never released. It reads as up behind the ad and
  // as held again afterwards, so the ad masks the input and does not clear it.
  world.input.SetKey("space", true);
  OnKit<AdCallScriptsInterstitialAll>()->ShowAllInterstitialAds();
  ASSERT_TRUE(sim->core->fullScreen());
  EXPECT_FALSE(world.input.KeyHeld("space"));
  const double game_time = world.clock.time;
  Frames(10);
  EXPECT_EQ(world.clock.time, game_time) << "the game's clock stands still behind the ad";
  // Together with the 10 frames above this makes 7 s of real time, past the 6 s. The ad runs on
  // real time, since the game's clock is stopped.
  Frames(60);  // the headless player closes it after 6 s
  EXPECT_FALSE(sim->core->fullScreen());
  EXPECT_TRUE(world.input.KeyHeld("space"));
  // The clock is compared only after one more frame, which is sure to run without the ad.
  Frames(1);
  EXPECT_GT(world.clock.time, game_time);
}

// Each retry of network B is a log line with the delay it chose, and the
// adapter's readings tell when the waiting one is due.
TEST_F(AdsWorld, NetworkBsRetriesAreToldInTheLogAndTheReadings) {
  settings.appLovin.fillRate = 0;
  Launch(kKit, 1);
  auto* b = OnKit<game::AppLovinAddInstertialCall>();
  auto reading = [&](const std::string& name) {
    for (const eng::ReadingInfo* r : b->classInfo()->AllReadings())
      if (r->name == name) return r;
    // A lambda's returns must all have the same type, so the null is cast to the pointer type that
    // the loop returns.
    return static_cast<const eng::ReadingInfo*>(nullptr);
  };
  const eng::ReadingInfo* due = reading("retryDueAt");
  ASSERT_NE(due, nullptr);
  EXPECT_TRUE(due->read(*b).is_null()) << "no retry before the first failure";
  std::vector<std::string> retries;
  auto retry_lines = [&] {
    // The list is built anew from the whole captured log at each call, so nothing is counted
    // twice. The prefix is 29 characters long, and what remains is for example "2 s (attempt 1)".
    retries.clear();
    for (const std::string& l : world.log.captured())
      if (l.rfind("Ads B interstitial: retry in ", 0) == 0) retries.push_back(l.substr(29));
    return retries.size();
  };
  // The seventh retry line comes after waits of 2 + 4 + 8 + 16 + 32 + 64 = 126 s. The 400 s limit
  // only ends the loop if lines stop coming.
  while (retry_lines() < 7 && world.clock.realTime < 400) {
    const size_t before = retries.size();
    Frames(1, 0.05f);
    // True only in the frame that wrote the first retry line, the one moment when the due time is
    // a full 2 s away.
    if (before == 0 && retry_lines() == 1) {
      ASSERT_TRUE(due->read(*b).is_number());
      // The tolerance is one frame of 0.05 s and a little for rounding.
      EXPECT_NEAR(due->read(*b).get<double>(), world.clock.time + 2, 0.051) << "due 2 s after the first failure";
    }
  }
  EXPECT_EQ(retries,
            (std::vector<std::string>{"2 s (attempt 1)", "4 s (attempt 2)", "8 s (attempt 3)", "16 s (attempt 4)",
                                      "32 s (attempt 5)", "64 s (attempt 6)", "64 s (attempt 7)"}));
  ASSERT_TRUE(due->read(*b).is_number()) << due->read(*b);
  // The loop stops in the frame that logged the seventh retry, so its whole delay still lies
  // ahead.
  EXPECT_NEAR(due->read(*b).get<double>(), world.clock.time + 64, 0.051) << "the waiting retry, 64 s from now";
  ASSERT_NE(reading("retries"), nullptr);
  EXPECT_EQ(reading("retries")->read(*b), 7);
}

// Network B's back-off: the delays between its interstitial loads.
TEST_F(AdsWorld, NetworkBBacksOffTwoFourEightUpToSixtyFourAndStartsAgainAfterASuccess) {
  settings.appLovin.fillRate = 0;
  Launch(kKit, 1);
  // Holds the real time of each load seen and is shared by all calls of step_until. The number
  // passed to it is therefore a running total, not a number of further loads.
  std::vector<double> at;
  auto step_until = [&](size_t loads, double limit) {
    while (at.size() < loads && world.clock.realTime < limit) {
      const int before = Journal("AppLovin LoadInterstitial");
      Frames(1, 0.05f);
      // The time is taken after the frame, so it can be up to one step of 0.05 s late. A gap has
      // two such ends, hence the tolerance of 0.11 below.
      if (Journal("AppLovin LoadInterstitial") > before) at.push_back(world.clock.realTime);
    }
  };
  // Nine loads are the first one and eight retries. The waits add up to 62 + 3 x 64 = 254 s, well
  // inside the limit.
  step_until(9, 400);
  ASSERT_EQ(at.size(), 9u);
  const double expected[] = {2, 4, 8, 16, 32, 64, 64, 64};
  // Written as i + 1 < size so that no unsigned subtraction is needed; nine times give eight gaps,
  // as many as there are expected delays.
  for (size_t i = 0; i + 1 < at.size(); ++i) EXPECT_NEAR(at[i + 1] - at[i], expected[i], 0.11) << "retry " << i + 1;
  // The count is of failures in a row, not of retries already made: the ninth failure is counted
  // while its retry is still waiting.
  EXPECT_EQ(OnKit<game::AppLovinAddInstertialCall>()->retries(), 9) << "the ninth load has failed too";
  // A success resets the count; the next failure waits 2 s again.
  sim->appLovin->settings.fillRate = 1;
  // The tenth load is the retry that was already due 64 s after the ninth; the success does not
  // bring it forward.
  step_until(10, 600);
  Frames(2);
  EXPECT_EQ(OnKit<game::AppLovinAddInstertialCall>()->retries(), 0);
  EXPECT_TRUE(OnKit<game::AppLovinAddInstertialCall>()->isAppLovinAddloaded);
  // Changed on the running network: the fixture's own settings are handed over in Launch and play
  // no part afterwards.
  sim->appLovin->settings.fillRate = 0;
  OnKit<game::AppLovinAddInstertialCall>()->LoadApLovinInterstitial();
  const size_t first = at.size();
  // This load was made outside step_until, which notes only loads made during its own frames, so
  // its time is added by hand. It is the start from which the next gap is measured.
  at.push_back(world.clock.realTime);
  // The list now holds first + 1 times, so this waits for exactly one retry.
  step_until(first + 2, 800);
  ASSERT_EQ(at.size(), first + 2);
  EXPECT_NEAR(at[first + 1] - at[first], 2, 0.11);
}

TEST_F(AdsWorld, NetworkCStartUpFailureIsLoggedAndNotRetried) {
  // Makes the start itself fail, unlike a fill rate of 0, where the network starts and only its
  // loads fail.
  settings.tavalo.initSucceeds = false;
  settings.tavalo.initMessage = "blocked";
  Launch(kKit, 1);
  Frames(20);
  EXPECT_EQ(LogCount("Tavalo Ads Initialization Failed: Internal - blocked"), 1);
  EXPECT_EQ(Journal("Tavalo Initialise"), 1);
  // The text matches both the banner's "LoadBanner" lines and the interstitial's "Load" lines, so
  // neither kind was requested.
  EXPECT_EQ(Journal("Tavalo Load"), 0);
}

TEST_F(AdsWorld, NetworkBShowsOnlyWhenReadyAndLoadsAgainEitherWay) {
  settings.admob.fillRate = settings.tavalo.fillRate = 0;
  Launch(kKit, 1);
  Frames(3);
  auto* b = OnKit<game::AppLovinAddInstertialCall>();
  const int loads = Journal("AppLovin LoadInterstitial");
  b->ShowApLovinInterstitial();
  ASSERT_TRUE(sim->core->fullScreen());
  // The load is requested together with the show, without waiting for the ad to be closed.
  EXPECT_EQ(Journal("AppLovin LoadInterstitial"), loads + 1);
  sim->core->CloseFullScreen();  // hidden: loads the unit the event names
  EXPECT_EQ(Journal("AppLovin LoadInterstitial"), loads + 2);
  Frames(1);
  // Closing left a filled ad behind. A load that fails replaces it, which brings the component to
  // the not-ready state the second half needs.
  sim->appLovin->settings.fillRate = 0;
  b->LoadApLovinInterstitial();
  Frames(1);
  ASSERT_FALSE(sim->appLovin->IsInterstitialReady("YOUR_AD_UNIT_ID"));
  const int before = Journal("AppLovin LoadInterstitial");
  b->ShowApLovinInterstitial();
  EXPECT_FALSE(sim->core->fullScreen());
  EXPECT_EQ(Journal("AppLovin LoadInterstitial"), before + 1) << "not ready: nothing shown, a load all the same";
}

// ---------------------------------------------------------------------------
// Opening a timed level behind the loading bar

struct LoadingBarCase {
  const char* name;
  int missionMode;
  const char* scene;  // loaded in the end ("" none)
};

class LoadingBar : public AdsWorld, public testing::WithParamInterface<LoadingBarCase> {};

TEST_P(LoadingBar, TheModePicksTheSceneWhichComesInNoEarlierThanFourPointOneThreeSeconds) {
  Launch(kKit, 1);
  Frames(1);
  // This is game-wide state, not part of the world. The fixture's SetUp and TearDown reset it, so
  // one case's mode does not reach the next.
  game::SelectionMissionGameWide::missionMode = GetParam().missionMode;
  // The name passed in has no effect; the mode alone decides. No scene called "Ignored" exists,
  // and none is loaded.
  OnKit<AdCallScriptsInterstitialAll>()->OpenNextSceneAsync("Ignored");
  eng::SceneObject* panel = OnKit<AdCallScriptsInterstitialAll>()->loadingBarPanel.Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->activeInTree());
  // Checks both sides of the 4.13 s: at 4.0 s the old scene is still active, and at 4.5 s, after
  // five more frames, the new one has come in.
  Frames(40);  // 4.0 s
  EXPECT_EQ(world.activeSceneName(), "AdsScene");
  Frames(5);
  EXPECT_EQ(world.activeSceneName(), *GetParam().scene ? GetParam().scene : "AdsScene");
  const auto& lines = world.log.captured();
  const auto progress_lines =
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Pro :", 0) == 0; });
  // Mode zero opens the panel as well but starts no load, so it writes no progress line and the
  // first scene stays.
  EXPECT_EQ(progress_lines, *GetParam().scene ? 1 : 0) << "one load, written once, however often it was asked for";
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadingBar,
                         testing::Values(LoadingBarCase{"ModeZero", 0, ""},
                                         LoadingBarCase{"ModeOne", 1, "ChallengeLight"},
                                         LoadingBarCase{"ModeTwo", 2, "ChallengeHard"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The call-site protocol

TEST_F(AdsWorld, CallSitesReachTheKitOnlyWithAConnection) {
  Launch(kKit, 1);
  Frames(3);
  game::ads::AskAdKit(world, game::ads::AdAsk::ShowBanners);
  EXPECT_EQ(VisibleBanners(), std::vector<std::string>{"Admob"});
  game::ads::AskAdKit(world, game::ads::AdAsk::HideBanners);
  EXPECT_TRUE(VisibleBanners().empty());
  // Only the device's connection changes; the networks keep their loaded ads. That the next
  // request shows nothing is thus due to the call site's own check.
  world.device().SetReachable(false);
  game::ads::AskAdKit(world, game::ads::AdAsk::Interstitial);
  EXPECT_FALSE(sim->core->fullScreen());
  // Offline, a call logs this one line instead of reaching the kit. The two banner calls made
  // while online have not added any.
  EXPECT_EQ(LogCount("Put your functionality here"), 1);
  world.device().SetReachable(true);
  // One call does both: the interstitial opens and the banner is visible while it is still up.
  game::ads::AskInterstitialThenBanners(world);
  EXPECT_TRUE(sim->core->fullScreen());
  EXPECT_EQ(VisibleBanners(), std::vector<std::string>{"Admob"});
}

TEST_F(AdsWorld, WithTheKitSwitchedOffCallSitesDoNothingAndSayNothing) {
  Launch(kKit, 1);
  Frames(3);
  Kit()->SetActiveOwn(false);
  // Offline, an active kit would make the call log a line. The unchanged number of lines therefore
  // shows that a kit that is switched off silences that message too.
  world.device().SetReachable(false);
  const size_t lines = world.log.captured().size();
  game::ads::AskAdKit(world, game::ads::AdAsk::Interstitial);
  EXPECT_EQ(world.log.captured().size(), lines);
}

}  // namespace
}  // namespace adstest
