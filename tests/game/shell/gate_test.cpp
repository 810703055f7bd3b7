// The connectivity gate and the splash driver: the start with and without a
// connection, focus gains in the splash and elsewhere, a lost connection,
// the desktop retry button, and one gate and one ad kit for the whole run.
#include <gtest/gtest.h>

#include "shell_world.h"

namespace {

using shell_test::ShellWorld;

TEST_F(ShellWorld, WithAConnectionTheKitIsOnAndTheMainMenuFollowsOnceAfterThreeSeconds) {
  Launch(true);
  EXPECT_FALSE(CanvasShown());
  EXPECT_TRUE(KitOn());
  // Launch has already run one frame, so 2.9 s adds 174 frames for 175 in all, about 2.92 s; the
  // next wait adds 12 and reaches about 3.12 s. The two counts therefore close in on the
  // three-second delay from both sides.
  Seconds(2.9f);
  EXPECT_EQ(Loads("MainMenu"), 0);
  Seconds(0.2f);
  EXPECT_EQ(Loads("MainMenu"), 1);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
  Seconds(5);
  EXPECT_EQ(Loads("MainMenu"), 1) << "the gate and the splash driver give one scene change";
  // The loader places objects only for "Splash", so a gate found in the main menu must have
  // survived the scene change.
  EXPECT_EQ(Live("InternetGate"), 1) << "the gate is kept";
  EXPECT_TRUE(KitOn()) << "the kit is kept";
}

TEST_F(ShellWorld, WithoutAConnectionTheCanvasWaitsAndTheKitIsOff) {
  Launch(false);
  EXPECT_TRUE(CanvasShown());
  EXPECT_FALSE(KitOn());
  Seconds(10);
  EXPECT_EQ(Loads("MainMenu"), 0);
  world.device().SetReachable(true);
  Seconds(10);
  EXPECT_TRUE(CanvasShown()) << "a connection without a focus gain changes nothing";
  EXPECT_EQ(Loads("MainMenu"), 0);
}

TEST_F(ShellWorld, ReturningWithAConnectionToTheSplashHidesTheCanvasAndMovesOnThreeSecondsLater) {
  Launch(false);
  Seconds(4);
  // The 4 s spent offline are already longer than the delay, so the missing load 2.9 s after the
  // return shows that the count starts at the focus gain, not at launch.
  Return(true);
  EXPECT_FALSE(CanvasShown());
  EXPECT_TRUE(KitOn());
  Seconds(2.9f);
  EXPECT_EQ(Loads("MainMenu"), 0);
  Seconds(0.2f);
  EXPECT_EQ(Loads("MainMenu"), 1);
}

TEST_F(ShellWorld, AFocusGainDuringTheSplashDoesNotLoadTheMenuASecondTime) {
  Launch(true);
  Seconds(2);
  Return(true);  // schedules the menu again, 3 s from now
  // 187 frames since launch, about 3.12 s: the first move has run, while the one scheduled at the
  // return is due near 5 s and falls inside the next wait.
  Seconds(1.1f);
  EXPECT_EQ(Loads("MainMenu"), 1);
  Seconds(3);
  EXPECT_EQ(Loads("MainMenu"), 1) << "the later move finds the splash already left";
}

TEST_F(ShellWorld, TheRetryButtonRunsTheFocusGainCheck) {
  Launch(false);
  // Called directly with no focus event, so what changes here comes from the button's own check.
  Named("InternetGate")->Get<game::OpenInternetCanvas>()->RetryConnection();
  EXPECT_TRUE(CanvasShown()) << "still offline";
  world.device().SetReachable(true);
  Named("InternetGate")->Get<game::OpenInternetCanvas>()->RetryConnection();
  EXPECT_FALSE(CanvasShown());
  EXPECT_TRUE(KitOn());
  Seconds(3.1f);
  EXPECT_EQ(Loads("MainMenu"), 1);
}

TEST_F(ShellWorld, ReturningWithAConnectionElsewhereHidesTheCanvasAndLoadsNothing) {
  Launch(true);
  Seconds(3.1f);
  Load("Mission1");
  Return(true);
  EXPECT_FALSE(CanvasShown());
  Seconds(5);
  EXPECT_EQ(world.activeSceneName(), "Mission1");
  // The one load is the splash's own move before "Mission1"; a second would come from the return.
  EXPECT_EQ(Loads("MainMenu"), 1);
}

TEST_F(ShellWorld, ALostConnectionShowsTheCanvasOverTheSceneAtTheNextFocusGainOnly) {
  Launch(true);
  Seconds(3.1f);
  Load("Mission1");
  world.device().SetReachable(false);
  Seconds(2);
  EXPECT_FALSE(CanvasShown()) << "nothing until the focus comes back";
  EXPECT_TRUE(KitOn());
  // Return would send both focus events in one go; they are sent separately here so the loss can
  // be checked before the gain.
  world.SendFocusChange(false);
  EXPECT_FALSE(CanvasShown()) << "losing the focus does nothing";
  world.SendFocusChange(true);
  EXPECT_TRUE(CanvasShown());
  EXPECT_FALSE(KitOn()) << "every lookup of the kit by name fails: no banners or interstitials";
  Return(true);
  EXPECT_FALSE(CanvasShown());
  EXPECT_TRUE(KitOn());
  Seconds(5);
  EXPECT_EQ(world.activeSceneName(), "Mission1");
}

TEST_F(ShellWorld, TheSplashLoadedAgainKeepsOneGateAndOneKitAndMovesOnOnce) {
  Launch(true);
  Seconds(3.1f);
  // The loader places a second gate, kit and memory object; the counts of one below hold only if
  // the duplicates are gone within the two frames Load runs.
  Load("Splash");
  EXPECT_EQ(Live("InternetGate"), 1);
  EXPECT_EQ(Live("AdCallScriptPrefab"), 1);
  EXPECT_EQ(Live("MemoryCheck"), 1);
  EXPECT_TRUE(KitOn());
  Seconds(3.1f);
  EXPECT_EQ(Loads("MainMenu"), 2);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
  // The kept gate still answers the focus.
  Return(false);
  EXPECT_TRUE(CanvasShown());
  EXPECT_FALSE(KitOn());
}

TEST_F(ShellWorld, TheButtonOperationsOfTheGate) {
  Launch(false);
  auto* gate = Named("InternetGate")->Get<game::OpenInternetCanvas>();
  // Launched offline, so the load that follows can come only from this call.
  gate->LoadNextSceneButton();  // no connection test: in the splash it schedules
  Seconds(3.1f);
  EXPECT_EQ(Loads("MainMenu"), 1);
  gate->LoadNextSceneButton();  // not in build index 0: nothing
  Seconds(4);
  EXPECT_EQ(Loads("MainMenu"), 1);
  gate->LoadNextScene();  // at once, from anywhere
  Frames(1);
  EXPECT_EQ(Loads("MainMenu"), 2);
}

}  // namespace
