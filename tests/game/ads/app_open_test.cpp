// App-open ads: shown at a return to the foreground when one is loaded and
// not yet 4 hours old, otherwise requested for the next return; one at a
// time; the standalone component's units; the status lines.
#include "game/ads/app_open.h"

#include "ads_fixture.h"
#include "game/ads/interstitial_chain.h"

namespace adstest {
namespace {

using game::adsdk::AppState;
using namespace std::chrono_literals;

class AppOpen : public AdsWorld {
 protected:
  // A return to the game (or a trip away), then the frame that hands it over.
  void Return(AppState state = AppState::Foreground) {
    // Frames() drains only after its frame has run, so the notice is drained here first and is
    // ready for the frame that follows.
    sim->admob->SendAppState(state);
    sim->admob->Drain();
    Frames(1);
  }
  // The first operand guards the second: the kind may be read only while a full-screen ad is
  // present.
  bool AppOpenShown() const { return sim->core->fullScreen() && sim->core->fullScreen()->kind == "app-open"; }
};

TEST_F(AppOpen, TheKitLoadsOneWhenNetworkAStartsAndShowsItAtTheNextReturn) {
  // Build index 1 keeps the kit from scheduling its first banner, which it does only in build
  // index 0.
  Launch(kKit, 1);
  Frames(3);
  EXPECT_TRUE(Logged("App Open ad loaded. Please background the app and return."));
  Return(AppState::Background);
  EXPECT_TRUE(Logged("App State is Background"));
  // Going to the background is reported but shows nothing, although an ad is loaded; only the
  // return shows it.
  EXPECT_FALSE(sim->core->fullScreen());
  Return();
  EXPECT_TRUE(Logged("App State is Foreground"));
  ASSERT_TRUE(AppOpenShown());
  EXPECT_TRUE(Logged("App Open ad opened."));
  EXPECT_TRUE(Logged("App Open ad recorded an impression."));
  EXPECT_TRUE(Logged("App Open ad received a paid event. (currency: USD, value: 1500"))
      << "the paid line has no closing parenthesis";
  sim->core->CloseFullScreen();
  EXPECT_TRUE(Logged("App Open ad dismissed."));
  const auto* kit_ad = OnKit<game::AdmobAddInstertialCall>();
  // A dismissal must both drop the used ad and clear the showing flag, since the next return
  // decides by this state.
  EXPECT_EQ(kit_ad->appOpen().appOpenAd, nullptr);
  EXPECT_FALSE(kit_ad->appOpen().isShowingAppOpenAd);
  // Nothing is requested after a dismissal; the next return asks for one.
  const int loads = Journal("Admob LoadAppOpen");
  Frames(5);
  EXPECT_EQ(Journal("Admob LoadAppOpen"), loads);
  Return();
  // The request made at this return does not lead to a show at the same return, even though loads
  // fill at once here; the ad waits for the next one.
  EXPECT_FALSE(AppOpenShown());
  EXPECT_EQ(Journal("Admob LoadAppOpen"), loads + 1);
}

struct ExpiryCase {
  const char* name;
  std::chrono::seconds age;  // since it loaded, at the return
  bool shown;
};

class AppOpenExpiry : public AppOpen, public testing::WithParamInterface<ExpiryCase> {};

TEST_P(AppOpenExpiry, AnAdFourHoursOldOrMoreIsNotShownAndANewOneIsRequested) {
  Launch(kKit, 1);
  Frames(3);
  // Counted after the start-up load, so the check at the end sees only what the return itself
  // requested.
  const int loads = Journal("Admob LoadAppOpen");
  // Moves the device's time on without running frames. The ad loaded during the three frames
  // above, so its age at the return is the case's.
  world.device().LetTimePass(std::chrono::duration<double>(GetParam().age).count());
  Return();
  EXPECT_EQ(AppOpenShown(), GetParam().shown);
  // Showing and requesting exclude each other at a return: a shown ad adds no load, an expired one
  // adds exactly one.
  EXPECT_EQ(Journal("Admob LoadAppOpen"), loads + (GetParam().shown ? 0 : 1));
}

// The limit itself counts as expired: at 4 h - 1 s, or 14399 s, the ad is shown, at 14400 s it is
// not.
INSTANTIATE_TEST_SUITE_P(Cases, AppOpenExpiry,
                         testing::Values(ExpiryCase{"Fresh", 0s, true}, ExpiryCase{"JustUnderFourHours", 4h - 1s, true},
                                         ExpiryCase{"FourHours", 4h, false}, ExpiryCase{"ADayOld", 24h, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppOpen, AReturnWhileOneIsShowingShowsNoSecondAndRequestsANewOne) {
  Launch(kKit, 1);
  Frames(3);
  Return();
  ASSERT_TRUE(AppOpenShown());
  const int shows = Journal("shows app-open");
  const int loads = Journal("Admob LoadAppOpen");
  Return();
  // The ad on screen is already used up, so the second return finds nothing to show and falls
  // through to a request.
  EXPECT_EQ(Journal("shows app-open"), shows);
  EXPECT_EQ(Journal("Admob LoadAppOpen"), loads + 1);
}

TEST_F(AppOpen, ALoadErrorIsReportedWithItsTextAndNotRetried) {
  // Has to be set before Launch, which hands the settings to the networks; the kit's first load
  // then fails.
  settings.admob.fillRate = 0;
  Launch(kKit, 1);
  Frames(3);
  EXPECT_TRUE(Logged("App Open ad failed to load with error: Code: 3, Message: No fill."));
  const int loads = Journal("Admob LoadAppOpen");
  Frames(20);
  EXPECT_EQ(Journal("Admob LoadAppOpen"), loads);
}

TEST_F(AppOpen, WithoutAConnectionAtStartTheKitNeverHearsReturns) {
  Launch(kKit, 1, /*online=*/false);
  Frames(3);
  world.device().SetReachable(true);
  // The connection is back by now, but the kit looked for one only at its start, so this return
  // goes unheard and requests nothing.
  Return();
  EXPECT_FALSE(Logged("App State is Foreground"));
  EXPECT_EQ(Journal("Admob LoadAppOpen"), 0);
}

// The standalone component on an object of its own.
std::string Standalone(bool test_ads) {
  // Both components sit on one object: the switch that tells test ads from release ads, and the
  // app-open component that uses it.
  return R"({"name": "AppOpen", "components": [{"type": "TestModesAllNetworks", "fields": {"isTestAdds": )" +
         std::string(test_ads ? "true" : "false") + R"(}}, {"type": "AppOpenAddScript"}]})";
}

TEST_F(AppOpen, TheStandaloneComponentUsesTheSampleUnitOrUnusedInPortrait) {
  for (bool test_ads : {true, false}) {
    SCOPED_TRACE(test_ads ? "test ads" : "release ads");
    Launch(Standalone(test_ads), 1);
    Frames(1);
    EXPECT_EQ(Journal("Admob LoadAppOpen"), 0) << "no first load of its own";
    Return();
    const std::string unit = test_ads ? game::kAdmobSampleAppOpen : "unused";
    // Here the journal line ends in Portrait, while the kit's own app-open request is made with
    // LandscapeLeft.
    EXPECT_EQ(Journal("Admob LoadAppOpen " + unit + " Portrait"), 1);
    EXPECT_FALSE(Logged("Requesting App Open ad."));
    // The world member lives on through this pair. It renews the game-wide state, the preferences
    // and the content folder, and the next Launch installs the networks again. After the last
    // round it leaves a set-up fixture for the framework's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(AppOpen, TwoQuickReturnsWithNothingLoadedRequestTwoAndTheLaterIsKept) {
  // A load that takes a second ensures that neither request has been answered when the second
  // notice is handled.
  settings.admob.loadSeconds = 1;
  Launch(Standalone(true), 1);
  Frames(1);
  sim->admob->SendAppState(AppState::Foreground);
  sim->admob->SendAppState(AppState::Foreground);
  sim->admob->Drain();
  Frames(1);
  EXPECT_EQ(Journal("Admob LoadAppOpen"), 2);
  EXPECT_FALSE(sim->core->fullScreen());
  // 12 frames of 0.1 s make 1.2 s, enough for both one-second loads to finish.
  Frames(12);
  EXPECT_EQ(LogCount("App Open ad loaded. Please background the app and return."), 2);
  auto* c = world.FindNamed("AppOpen")->Get<game::AppOpenAddScript>();
  EXPECT_TRUE(c->IsAppOpenAdAvailable());
  Return();
  EXPECT_TRUE(AppOpenShown());
}

}  // namespace
}  // namespace adstest
