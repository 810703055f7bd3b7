// Rewarded ads on the reward object: the single-button fall-through C, A, B,
// separate buttons without it, the grant as an integer or a float, the
// outcomes that grant nothing, and the status texts of both modes.
#include "ads_fixture.h"
#include "game/ads/rewarded_chain.h"
#include "game/menus/rewarded_adds_settings.h"

namespace adstest {
namespace {

using game::sdk::SimPlayer;

// The float amount is written in either mode, but it only counts when as_int is false; the integer
// grant comes from the template and is 50.
std::string RewardObject(bool one_button, bool as_int = true) {
  return R"({"template": "RewardObject", "fields": {"RewardedAddsSettings": {"isRewardedAdsOneButtonClick": )" +
         std::string(one_button ? "true" : "false") + R"(, "IsRewardedValueInt": )" + (as_int ? "true" : "false") +
         R"(, "RewardedValueFloat": 1.5}}})";
}

// One text for single-button mode, one for each network's separate button, and the coin display.
// An outcome can only be read back if its text object is in the scene.
std::string StatusTexts() {
  return TextObject("StatusRewardOneClick") + "," + TextObject("StatusTavalo") + "," + TextObject("StatusAdmob") + "," +
         TextObject("StatusAppLovin") + "," + TextObject("CoinsText");
}

class Rewarded : public AdsWorld {
 protected:
  // Fill rates and players have to be set before this call, because it launches the world. A
  // failed assertion here leaves only this helper, not the test that called it.
  void Enter(bool one_button, bool as_int = true) {
    Launch(kKit, 1, true, RewardObject(one_button, as_int) + "," + StatusTexts());
    EnterRewardScene();
    reward = world.FindNamed("RewardObject");
    ASSERT_NE(reward, nullptr);
    ASSERT_EQ(Settings()->RewardValue(), 100) << "the cat screen starts the reward value at 100";
  }
  // Both accessors follow `reward` without a null check, so they are for use after Enter or after
  // setting the pointer by hand.
  game::RewardedAddsSettings* Settings() { return reward->Get<game::RewardedAddsSettings>(); }
  game::RewardedAdCallScriptAll* Chain() { return reward->Get<game::RewardedAdCallScriptAll>(); }
  // Lets the headless player finish whatever is on screen.
  void Watch() { Frames(80); }

  // Belongs to the world's scene and must not be used after a scene switch has removed the object.
  eng::SceneObject* reward = nullptr;
};

// One press of the single button, for which networks have an ad ready.
struct OneButtonCase {
  const char* name;
  // Listed in the order the chain tries them, not alphabetically.
  bool c, a, b;              // ready on network C, A, B
  const char* shownBy;       // the network whose ad is shown
  // The wording depends on the network: in single-button mode network B writes a small r, the
  // other two a capital R.
  const char* status;        // on "StatusRewardOneClick" after watching
  bool admobNotReadyLogged;  // "Rewarded ad is not ready yet"
};

class RewardedOneButton : public Rewarded, public testing::WithParamInterface<OneButtonCase> {};

TEST_P(RewardedOneButton, FallsThroughCThenAThenBAndGrantsOnce) {
  const OneButtonCase& c = GetParam();
  settings.tavalo.fillRate = c.c;
  settings.admob.fillRate = c.a;
  settings.appLovin.fillRate = c.b;
  Enter(true);
  Chain()->ShowAllRewardedAdsRespectively();
  ASSERT_TRUE(sim->core->fullScreen());
  EXPECT_EQ(sim->core->fullScreen()->network, c.shownBy);
  // The line is written when network A is asked and has no ad, so it appears only if the chain
  // gets past A. With C or A ready it must be missing.
  EXPECT_EQ(Logged("Rewarded ad is not ready yet"), c.admobNotReadyLogged);
  Watch();
  EXPECT_FALSE(sim->core->fullScreen());
  EXPECT_EQ(StatusText("StatusRewardOneClick"), c.status);
  EXPECT_EQ(prefs->TypeOf("Coins"), eng::PrefStore::Type::Int);
  // The exact amount guards against a second grant, which would give 200.
  EXPECT_EQ(prefs->GetInt("Coins"), 150) << "100 + 50, once";
  EXPECT_EQ(StatusText("CoinsText"), "150");
  EXPECT_TRUE(Settings()->isRewarded);
}

INSTANTIATE_TEST_SUITE_P(Cases, RewardedOneButton,
                         testing::Values(OneButtonCase{"AllReady", true, true, true, "Tavalo", "User Rewarded", false},
                                         OneButtonCase{"AAndB", false, true, true, "Admob", "User Rewarded", false},
                                         OneButtonCase{"OnlyB", false, false, true, "AppLovin", "User rewarded", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rewarded, NothingReadyInSingleButtonModeShowsNothingAndSaysOnlyTheLogLine) {
  settings.tavalo.fillRate = settings.admob.fillRate = settings.appLovin.fillRate = 0;
  Enter(true);
  Chain()->ShowAllRewardedAdsRespectively();
  Frames(2);
  EXPECT_FALSE(sim->core->fullScreen());
  EXPECT_TRUE(Logged("Rewarded ad is not ready yet"));
  // Still the starting value, so a press that finds no ad costs and earns nothing.
  EXPECT_EQ(prefs->GetInt("Coins"), 100);
  EXPECT_FALSE(Settings()->isRewarded);
}

// Only network C is empty while A and B have ads, so an ad on screen after C's button would prove
// a fall-through. The buttons of A and B are then pressed in turn, each adding 50.
TEST_F(Rewarded, SeparateButtonsDoNotFallThrough) {
  settings.tavalo.fillRate = 0;
  Enter(false);
  Chain()->TavaloRewardedAddShow();
  Frames(2);
  EXPECT_FALSE(sim->core->fullScreen()) << "network A is not tried";
  EXPECT_FALSE(Logged("Rewarded ad is not ready yet"));
  // Network A's own button shows its ad; its outcome goes to its own text.
  reward->Get<game::AdmobRewardedAdScriptLegacy>()->ShowRewardedAdAdmob();
  ASSERT_TRUE(sim->core->fullScreen());
  Watch();
  EXPECT_EQ(StatusText("StatusAdmob"), "User Rewarded");
  // Stays empty although a reward was granted, because the shared text belongs to single-button
  // mode.
  EXPECT_EQ(StatusText("StatusRewardOneClick"), "");
  EXPECT_EQ(prefs->GetInt("Coins"), 150);
  // Network B's button, separate-button text with a capital R.
  Chain()->AppLovinRewardedAddShow();
  Watch();
  EXPECT_EQ(StatusText("StatusAppLovin"), "User Rewarded");
  EXPECT_EQ(prefs->GetInt("Coins"), 200);
}

TEST_F(Rewarded, AFloatRewardValueGrowsByTheFloatAmount) {
  Enter(true, /*as_int=*/false);
  ASSERT_EQ(prefs->TypeOf("Coins"), eng::PrefStore::Type::Float);
  Chain()->ShowAllRewardedAdsRespectively();
  Watch();
  EXPECT_EQ(prefs->TypeOf("Coins"), eng::PrefStore::Type::Float);
  // 100 + 1.5. The stored type is checked before and after, since a grant that wrote an integer
  // would lose the half.
  EXPECT_FLOAT_EQ(prefs->GetFloat("Coins"), 101.5f);
}

TEST_F(Rewarded, AMissingRewardKeyStillUnlocksTheCatAndAddsNothing) {
  Enter(true);
  // Deleted only after Enter, because entering the scene writes the starting value and would put
  // the key back.
  prefs->DeleteKey("Coins");
  Chain()->ShowAllRewardedAdsRespectively();
  Watch();
  EXPECT_TRUE(Settings()->isRewarded);
  EXPECT_FALSE(prefs->HasKey("Coins"));
  EXPECT_EQ(StatusText("StatusRewardOneClick"), "User Rewarded");
}

TEST_F(Rewarded, AnAbsentStatusObjectIsSkippedAndTheRewardGranted) {
  // Launched directly instead of through Enter, which would add the status texts. The pointer then
  // has to be looked up here too.
  Launch(kKit, 1, true, RewardObject(true));
  EnterRewardScene();
  reward = world.FindNamed("RewardObject");
  Chain()->ShowAllRewardedAdsRespectively();
  Watch();
  EXPECT_EQ(prefs->GetInt("Coins"), 150);
}

// Outcomes that grant nothing.
struct NoGrantCase {
  const char* name;
  bool tavaloReady;  // else network A's ad is shown
  SimPlayer player;
  const char* status;   // on "StatusRewardOneClick"
  const char* logLine;  // "" for none
};

class RewardedNoGrant : public Rewarded, public testing::WithParamInterface<NoGrantCase> {};

TEST_P(RewardedNoGrant, GrantsNothing) {
  const NoGrantCase& c = GetParam();
  settings.tavalo.fillRate = c.tavaloReady;
  // Both networks get the same player, so the outcome is the same kind whichever of them shows the
  // ad.
  settings.tavalo.player = settings.admob.player = c.player;
  Enter(true);
  // Taken after Enter, so the load made on entering the scene isn't counted as the replacement.
  const int admob_loads = Journal("Admob LoadRewarded");
  Chain()->ShowAllRewardedAdsRespectively();
  Watch();
  EXPECT_EQ(StatusText("StatusRewardOneClick"), c.status);
  // An empty log line means the case makes no claim about the log, not that the log must be
  // silent.
  if (*c.logLine) {
    EXPECT_TRUE(Logged(c.logLine)) << c.logLine;
  }
  EXPECT_EQ(prefs->GetInt("Coins"), 100);
  EXPECT_FALSE(Settings()->isRewarded);
  if (!c.tavaloReady && c.player == SimPlayer::Skips) {
    EXPECT_EQ(Journal("Admob LoadRewarded"), admob_loads + 1) << "a closed ad is replaced by a new one at once";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RewardedNoGrant,
    testing::Values(NoGrantCase{"TavaloSkipped", true, SimPlayer::Skips, "User Skip", ""},
                    NoGrantCase{"TavaloFailed", true, SimPlayer::Fails, "User Failed",
                                "Error showing Ad Unit Rewarded_Android: PlayerError - The ad failed to play"},
                    NoGrantCase{"AdmobClosedEarly", false, SimPlayer::Skips, "",
                                "HandleRewardedAdClosed event received"},
                    NoGrantCase{"AdmobFailedToShow", false, SimPlayer::Fails, "User Failed",
                                "HandleRewardedAdFailedToShow event received with message: The ad failed to show."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rewarded, ACompletedNetworkCAdLogsAndLoadsTheNextOne) {
  Enter(true);
  const int loads = Journal("Tavalo Load Rewarded_Android");
  Chain()->ShowAllRewardedAdsRespectively();
  Watch();
  EXPECT_TRUE(Logged("Tavalo Ads Rewarded Ad Completed"));
  EXPECT_TRUE(Logged("Ad Loaded: Rewarded_Android"));
  // At least two, because a further load may follow within the watched frames; the baseline
  // already includes the load that supplied this ad.
  EXPECT_GE(Journal("Tavalo Load Rewarded_Android"), loads + 2) << "after the show and after the completion";
  EXPECT_EQ(prefs->GetInt("Coins"), 150);
}

TEST_F(Rewarded, NetworkBLoadFailuresWriteUserFailAndBackOff) {
  settings.appLovin.fillRate = 0;
  Enter(false);
  EXPECT_EQ(StatusText("StatusAppLovin"), "User Fail");
  auto* b = reward->Get<game::AppLovinRewardedAdScript>();
  const int before = b->retries();
  // A lower bound only, as the number of failures so far depends on how long entering the scene
  // took.
  EXPECT_GE(before, 1);
  // The retries come 2 and then 4 s after the failures.
  std::vector<double> at;
  while (at.size() < 2 && world.clock.realTime < 30) {
    const int loads = Journal("AppLovin LoadRewarded");
    Frames(1, 0.05f);
    if (Journal("AppLovin LoadRewarded") > loads) at.push_back(world.clock.realTime);
  }
  ASSERT_EQ(at.size(), 2u);
  // The first load noted ends the 2 s wait and the second ends the 4 s wait, so the gap between
  // them is 4. The 30 s limit on the loop stops it if no retry comes.
  EXPECT_NEAR(at[1] - at[0], 4, 0.11);
}

// The object carries the chain component and none of the network scripts, so there is nothing to
// try and a press must end in the log line.
TEST_F(Rewarded, AChainWithoutAdaptersSaysSo) {
  Launch(kKit, 1, true, R"({"name": "Bare", "components": [{"type": "RewardedAdCallScriptAll"}]})");
  EnterRewardScene();
  world.FindNamed("Bare")->Get<game::RewardedAdCallScriptAll>()->ShowAllRewardedAdsRespectively();
  EXPECT_TRUE(Logged("No Add Call Implemented. Put your functionality here"));
}

TEST_F(Rewarded, ARemovedRewardObjectHearsNoMoreNetworkBEvents) {
  Enter(false);
  Chain()->AppLovinRewardedAddShow();
  ASSERT_TRUE(sim->core->fullScreen());
  // Checked while the object exists, so that the zero further down shows an unsubscription and not
  // a subscription that was never made.
  ASSERT_GT(sim->appLovin->rewarded.receivedReward.subscribers(), 0u);
  // The player leaves the screen while the ad is up.
  world.SwitchScene("Empty");
  Frames(1);
  // Looked up again by name, since the stored pointer may no longer refer to a live object.
  ASSERT_EQ(world.FindNamed("RewardObject"), nullptr);
  EXPECT_EQ(sim->appLovin->rewarded.receivedReward.subscribers(), 0u);
  // The ad plays to its end with the screen gone; its reward event then finds no subscriber and
  // the coins stay as they were.
  Watch();
  EXPECT_EQ(prefs->GetInt("Coins"), 100);
}

}  // namespace
}  // namespace adstest
