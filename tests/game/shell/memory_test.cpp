// The low-memory dialog: shown on a warning, hidden by cancel, never-ask and
// a focus gain, kept across scene loads, and asked again after a restart.
#include <gtest/gtest.h>

#include "shell_world.h"

namespace {

using shell_test::ShellWorld;

// The second warning comes while the dialog is up, so a handler that toggled it would fail here.
// The last warning follows a cancel and shows that cancelling leaves NeverAsk unset.
TEST_F(ShellWorld, AWarningShowsTheDialogAndASecondOneLeavesItShowing) {
  Launch(true);
  EXPECT_FALSE(DialogShown());
  world.SendLowMemory();
  EXPECT_TRUE(DialogShown());
  world.SendLowMemory();
  EXPECT_TRUE(DialogShown());
  Memory()->CancelDialogue();
  EXPECT_FALSE(DialogShown());
  world.SendLowMemory();
  EXPECT_TRUE(DialogShown()) << "cancel asks again next time";
}

// The loss is sent first, so the dialog is still up when the gain arrives and the hiding can only
// come from the gain.
TEST_F(ShellWorld, AFocusGainHidesTheDialogAndAFocusLossDoesNot) {
  Launch(true);
  world.SendLowMemory();
  world.SendFocusChange(false);
  EXPECT_TRUE(DialogShown());
  world.SendFocusChange(true);
  EXPECT_FALSE(DialogShown());
}

TEST_F(ShellWorld, NeverAskHidesTheDialogForTheRestOfTheRunOnly) {
  Launch(true);
  world.SendLowMemory();
  Memory()->NeverAskAgain();
  EXPECT_FALSE(DialogShown());
  EXPECT_TRUE(game::CheckMemoryDevice::NeverAsk);
  world.SendLowMemory();
  EXPECT_FALSE(DialogShown());
  // The splash waits 3 seconds, so 3.1 carries the run past the scene change with the choice still
  // in force.
  Seconds(3.1f);  // the main menu
  world.SendLowMemory();
  EXPECT_FALSE(DialogShown());
  EXPECT_EQ(prefs->Keys().size(), 0u) << "not stored";

  // NeverAsk is static and would outlive a second Launch; the reset clears it, and with nothing in
  // prefs the next warning shows the dialog again.
  game::ResetGameWide();  // the app is started again
  ShellWorld::Launch(true);
  world.SendLowMemory();
  EXPECT_TRUE(DialogShown());
}

TEST_F(ShellWorld, TheDialogIsHeardInLaterScenesAndItsQuitButtonQuits) {
  Launch(true);
  Seconds(3.1f);
  Load("Mission1");
  world.SendLowMemory();
  EXPECT_TRUE(DialogShown());
  Memory()->OpenStorageSettings();
  EXPECT_TRUE(DialogShown()) << "the storage button changes nothing";
  EXPECT_EQ(LinesWith("Storage: this device has no storage settings"), 1u) << "and says why";
  // Checked before the quit press, so the request seen afterwards can only come from
  // QuiteApplicationNow.
  EXPECT_FALSE(world.device().quitRequested());
  Memory()->QuiteApplicationNow();
  EXPECT_TRUE(world.device().quitRequested());
}

}  // namespace
