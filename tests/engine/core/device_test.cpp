// Device services that work the same on every front end.
#include "engine/device.h"

#include <gtest/gtest.h>

#include "engine/world.h"

namespace {

// Checks address escaping, the world's default device, the delivery of device notices, and how
// input from several sources is merged, cleared per frame and held back. Escaping runs from a
// table of input and expected text. The device and notice tests go through a world, while the
// input tests drive a bare Input object and call EndFrame themselves, since one-frame flags and
// deltas last until that call.
struct EscapeCase {
  const char* in;
  const char* out;
};
class EscapeURLTest : public ::testing::TestWithParam<EscapeCase> {};
TEST_P(EscapeURLTest, OnlyCharactersThatMayNotAppearInAnAddressAreEncoded) {
  EXPECT_EQ(eng::EscapeAddress(GetParam().in), GetParam().out);
}
// Encoding works on bytes: the two UTF-8 bytes of the accented letter become %C3%A9. Characters
// with a role in an address, such as ? & = #, pass through, and so does %, which keeps "100%" as
// it is.
INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeURLTest,
    ::testing::Values(EscapeCase{"https://example.org/a?b=c&d=e#f", "https://example.org/a?b=c&d=e#f"},
                      EscapeCase{"I caught 20 rats!", "I%20caught%2020%20rats!"},
                      EscapeCase{"a\"b<c>d", "a%22b%3Cc%3Ed"}, EscapeCase{"{x}|y\\z^`", "%7Bx%7D%7Cy%5Cz%5E%60"},
                      EscapeCase{"caf\xc3\xa9", "caf%C3%A9"}, EscapeCase{"line\nbreak", "line%0Abreak"},
                      EscapeCase{"100%", "100%"}, EscapeCase{"", ""}));

TEST(HeadlessDeviceTest, OpenedAddressesAndQuitsGoToTheLog) {
  eng::World world;
  world.log.SetCapture(true);
  world.device().OpenAddress("https://example.org/share?text=hi");
  world.device().Quit();
  // The second request must leave no second log entry; the count below stays at 1.
  world.device().Quit();
  EXPECT_TRUE(world.log.Contains("OpenAddress https://example.org/share?text=hi"));
  EXPECT_EQ(world.log.Count("Quit"), 1u);
  EXPECT_TRUE(world.device().quitRequested());
  world.device().SetReachable(false);
  EXPECT_EQ(world.device().reachability(), eng::Reachability::Offline);
}

// Records notices as words in order of arrival, so one comparison checks both which came and in
// what sequence.
struct Listener : eng::Component {
  std::vector<std::string> got;
  void OnFocusChange(bool f) override { got.push_back(f ? "focus" : "blur"); }
  void OnPauseChange(bool p) override { got.push_back(p ? "pause" : "resume"); }
  void OnLowMemory() override { got.push_back("lowmemory"); }
};

TEST(HeadlessDeviceTest, NoticesReachEnabledComponentsOfActiveObjects) {
  eng::World world;
  auto* on = world.CreateObject("on")->Attach<Listener>();
  auto* off = world.CreateObject("off")->Attach<Listener>();
  off->SetEnabled(false);
  auto* hidden = world.CreateObject("hidden")->Attach<Listener>();
  // Here the component stays enabled and its object is inactive, the reverse of the case above;
  // either one is enough to block notices.
  hidden->sceneObject()->SetActiveOwn(false);
  world.SendFocusChange(false);
  world.SendPauseChange(true);
  world.SendLowMemory();
  world.SendPauseChange(false);
  world.SendFocusChange(true);
  EXPECT_EQ(on->got, (std::vector<std::string>{"blur", "pause", "lowmemory", "resume", "focus"}));
  EXPECT_TRUE(off->got.empty()) << "device notices skip switched-off components (component.h)";
  EXPECT_TRUE(hidden->got.empty());
  // Switched on again, it hears the next one.
  off->SetEnabled(true);
  world.SendLowMemory();
  // Only the new notice is there: the five sent while it was off are not delivered later.
  EXPECT_EQ(off->got, (std::vector<std::string>{"lowmemory"}));
}

TEST(InputTest, SourcesCombineAndOneFrameFlagsLastOneFrame) {
  eng::Input in;
  in.SetAxisFrom("keyboard", "Vertical", 0.5f);
  in.SetAxisFrom("touch", "Vertical", -0.8f);
  // The sign survives: 0.8 beats 0.5 by size, and the result is -0.8, not a sum.
  EXPECT_FLOAT_EQ(in.Axis("Vertical"), -0.8f) << "the value of largest magnitude wins";
  EXPECT_FLOAT_EQ(in.Axis("Unknown"), 0.0f);
  in.SetButtonFrom("keyboard", "Jump", true);
  in.SetButtonFrom("touch", "Jump", true);
  EXPECT_TRUE(in.ButtonWentDown("Jump"));
  // Ends the one-frame flags but not the held state, which lasts until both sources let go.
  in.EndFrame();
  EXPECT_FALSE(in.ButtonWentDown("Jump"));
  in.SetButtonFrom("keyboard", "Jump", false);
  EXPECT_TRUE(in.ButtonHeld("Jump")) << "still held by the other source";
  in.SetButtonFrom("touch", "Jump", false);
  // The button goes up only now, with the last source's release.
  EXPECT_TRUE(in.ButtonWentUp("Jump"));
  in.AddAxisDelta("Mouse X", 2);
  in.AddAxisDelta("Mouse X", 1);
  EXPECT_FLOAT_EQ(in.Axis("Mouse X"), 3);
  in.EndFrame();
  EXPECT_FLOAT_EQ(in.Axis("Mouse X"), 0) << "deltas last one frame";
  in.SetKey("escape", true);
  EXPECT_TRUE(in.KeyWentDown("escape"));
  in.EndFrame();
  EXPECT_TRUE(in.KeyHeld("escape"));
  EXPECT_FALSE(in.KeyWentDown("escape"));
}

TEST(InputTest, HeldInputReadsNothingAndComesBackWhenReleased) {
  eng::Input in;
  // Set before any input is written, so every value below arrives during the hold.
  in.SetHeld(true);
  in.SetAxisFrom("keyboard", "Vertical", 0.7f);
  in.SetButtonFrom("keyboard", "Jump", true);
  in.SetKey("escape", true);
  in.SetPointerButton(0, true);
  EXPECT_FLOAT_EQ(in.Axis("Vertical"), 0);
  EXPECT_FLOAT_EQ(in.AxisUnsmoothed("Vertical"), 0);
  EXPECT_FALSE(in.ButtonHeld("Jump"));
  EXPECT_FALSE(in.ButtonWentDown("Jump"));
  EXPECT_FALSE(in.KeyHeld("escape"));
  EXPECT_FALSE(in.KeyWentDown("escape"));
  EXPECT_FALSE(in.PointerHeld(0));
  EXPECT_FALSE(in.PointerWentDown(0));
  // A separate Input object, so the release written to the original next does not change what it
  // shows.
  eng::Input seen = in.Unheld();
  EXPECT_TRUE(seen.ButtonWentDown("Jump")) << "the holder still reads what the front ends wrote";
  EXPECT_TRUE(seen.PointerWentDown(0));
  in.SetButtonFrom("keyboard", "Jump", false);
  EXPECT_FALSE(in.ButtonWentUp("Jump"));
  // The order matters: ending the frame while still held uses up the press flags, so the release
  // of the hold doesn't report an old press as new.
  in.EndFrame();
  in.SetHeld(false);
  EXPECT_FLOAT_EQ(in.Axis("Vertical"), 0.7f) << "state written during the hold is there after it";
  EXPECT_TRUE(in.KeyHeld("escape"));
  EXPECT_TRUE(in.PointerHeld(0));
  // Jump was let go during the hold, and that release counts as well, unlike the key and pointer,
  // which are still down.
  EXPECT_FALSE(in.ButtonHeld("Jump"));
  EXPECT_FALSE(in.KeyWentDown("escape")) << "a press during the hold does not go down after it";
}

}  // namespace
