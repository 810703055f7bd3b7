// Network A answers its start-up and its app-state notices on a thread of its
// own; the ad code writes only log lines there and hands the rest to the main
// thread. These cases run the simulated network's thread against running
// frames; the ThreadSanitizer build (./test) runs them too, and fails on any
// data race.
#include "game/ads/ads_fixture.h"
#include "game/ads/app_open.h"
#include "game/ads/interstitial_chain.h"

namespace adstest {
namespace {

using game::adsdk::AppState;

class AdHandOff : public AdsWorld {
 protected:
  void SetUp() override {
    AdsWorld::SetUp();
    settings.admobWaits = false;  // network A's thread runs beside the frames
  }
};

TEST_F(AdHandOff, StartUpAndReturnsFromNetworkAThreadRunOnTheMainThread) {
  Launch(kKit, 1);
  // The start-up answer meets running frames; then the kit has its app-open ad.
  for (int i = 0; i < 20; ++i) world.Frame(0.05f);
  Frames(3);
  ASSERT_TRUE(OnKit<game::AdmobAddInstertialCall>()->IsAppOpenAdAvailable());
  // No waiting for network A's thread: its notices meet running frames.
  for (int i = 0; i < 200; ++i) {
    sim->admob->SendAppState(i % 2 ? AppState::Foreground : AppState::Background);
    world.Frame(0.05f);
    if (sim->core->fullScreen()) sim->core->CloseFullScreen();
  }
  sim->admob->Drain();
  Frames(2);
  auto* a = OnKit<game::AdmobAddInstertialCall>();
  EXPECT_TRUE(a->isAdmobInitialized);
  EXPECT_EQ(LogCount("Initialization complete."), 1);
  EXPECT_EQ(LogCount("App State is Foreground"), 100);
  EXPECT_EQ(LogCount("App State is Background"), 100);
  EXPECT_GE(Journal("shows app-open"), 1);
}

TEST_F(AdHandOff, TheKitGoingAwayWhileNoticesAreInFlightIsSafe) {
  Launch(kKit, 1);
  Frames(3);
  for (int i = 0; i < 50; ++i) sim->admob->SendAppState(AppState::Foreground);
  world.SwitchScene("Empty");
  world.Frame(0.05f);  // may still show one; the kit goes at the end of this frame
  sim->core->CloseFullScreen();
  sim->admob->Drain();
  Frames(3);
  EXPECT_EQ(Kit(), nullptr);
  EXPECT_FALSE(sim->core->fullScreen()) << "a handed-over show for a kit that is gone does nothing";
  // Notices after it is gone are not heard at all.
  const int heard = LogCount("App State is Foreground");
  sim->admob->SendAppState(AppState::Foreground);
  sim->admob->Drain();
  Frames(1);
  EXPECT_EQ(LogCount("App State is Foreground"), heard);
}

}  // namespace
}  // namespace adstest
