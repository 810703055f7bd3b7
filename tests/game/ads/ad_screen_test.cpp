// The on-screen part of the simulated networks, driven through headless GUI
// passes: a full-screen ad's close button works although the game's input is
// held, the game's own button under it never hears the press, and focus
// changes reach network A as app-state notices.
#include "ads_fixture.h"
#include "engine/gui.h"
#include "game/ads/interstitial_chain.h"

namespace adstest {
namespace {

// A game button where the ad's close button is.
class PauseButtonUnderTheAd : public eng::Component {
 public:
  void OnGuiPass() override {
    if (eng::Gui::Button({1140, 20, 120, 48}, "Pause")) ++pressed;
  }
  int pressed = 0;
};
const bool kRegistered = eng::RegisterComponent<PauseButtonUnderTheAd>("PauseButtonUnderTheAd", [](auto&) {});

class AdScreen : public AdsWorld {
 protected:
  void StartWithScreen() {
    settings.headlessPlayer = false;  // the ad waits for its close button
    settings.tavalo.fillRate = settings.appLovin.fillRate = 0;
    world.GetService<eng::GuiService>();
    Launch(kKit, 1);
    eng::SceneObject* screen = world.CreateObject("SimAdScreen");
    screen->Attach<game::sdk::SimAdScreen>();
    game_button = world.CreateObject("Game")->Attach<PauseButtonUnderTheAd>();
    Frames(3);
  }
  void Press(eng::Vec2 p, bool down) {
    world.input.SetPointer(p);
    world.input.SetPointerButton(0, down);
    Frames(1, 1.0f / 60);
  }
  PauseButtonUnderTheAd* game_button = nullptr;
};

TEST_F(AdScreen, TheCloseButtonClosesTheAdAndTheGameUnderItHearsNothing) {
  StartWithScreen();
  OnKit<game::AdCallScriptsInterstitialAll>()->ShowAllInterstitialAds();
  ASSERT_TRUE(sim->core->fullScreen());
  Frames(100);
  EXPECT_TRUE(sim->core->fullScreen()) << "in a window the ad stays until it is closed";
  Press({10, 400}, true);  // not on the button
  Press({10, 400}, false);
  EXPECT_TRUE(sim->core->fullScreen());
  Press({1200, 40}, true);
  EXPECT_FALSE(sim->core->fullScreen());
  Press({1200, 40}, false);
  EXPECT_EQ(game_button->pressed, 0);
  EXPECT_TRUE(Logged("HandleAdClosed event received"));
  // With the ad gone the game's button works again.
  Press({1200, 40}, true);
  Press({1200, 40}, false);
  EXPECT_EQ(game_button->pressed, 1);
}

TEST_F(AdScreen, ARewardedAdCannotBeClosedIntoARewardEarly) {
  StartWithScreen();
  // Network A's rewarded ad, closed before the countdown is over: no reward.
  auto ad = sim->admob->CreateRewarded("unit");
  bool rewarded = false, closed = false;
  ad->onUserEarnedReward = [&](double, const std::string&) { rewarded = true; };
  ad->onClosed = [&] { closed = true; };
  ad->Load({});
  Frames(1);
  ad->Show();
  ASSERT_TRUE(sim->core->fullScreen());
  EXPECT_GT(sim->core->RewardCountdown(), 4.0f);
  Press({1200, 40}, true);
  Press({1200, 40}, false);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(rewarded);
}

TEST_F(AdScreen, FocusChangesAreTheAppGoingAwayAndComingBack) {
  StartWithScreen();
  world.SendFocusChange(false);
  world.SendFocusChange(true);
  Frames(1);
  EXPECT_TRUE(Logged("App State is Background"));
  EXPECT_TRUE(Logged("App State is Foreground"));
  EXPECT_TRUE(sim->core->fullScreen() && sim->core->fullScreen()->kind == "app-open");
}

}  // namespace
}  // namespace adstest
