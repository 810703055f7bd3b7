// Device services that work the same on every front end.
#include "engine/device.h"
#include "engine/world.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
  const char* in;
  const char* out;
};
class EscapeURLTest : public ::testing::TestWithParam<EscapeCase> {};
TEST_P(EscapeURLTest, OnlyCharactersThatMayNotAppearInAnAddressAreEncoded) {
  EXPECT_EQ(eng::EscapeURL(GetParam().in), GetParam().out);
}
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
  world.device().OpenURL("https://example.org/share?text=hi");
  world.device().Quit();
  world.device().Quit();
  EXPECT_TRUE(world.log.Contains("OpenURL https://example.org/share?text=hi"));
  EXPECT_EQ(world.log.Count("Quit"), 1u);
  EXPECT_TRUE(world.device().quitRequested());
  world.device().SetReachable(false);
  EXPECT_EQ(world.device().reachability(), eng::Reachability::NotReachable);
}

struct Listener : eng::Component {
  std::vector<std::string> got;
  void OnApplicationFocus(bool f) override { got.push_back(f ? "focus" : "blur"); }
  void OnLowMemory() override { got.push_back("lowmemory"); }
};

TEST(HeadlessDeviceTest, NoticesReachEnabledComponentsOfActiveObjects) {
  eng::World world;
  auto* on = world.CreateObject("on")->AddComponent<Listener>();
  auto* off = world.CreateObject("off")->AddComponent<Listener>();
  off->SetEnabled(false);
  auto* hidden = world.CreateObject("hidden")->AddComponent<Listener>();
  hidden->gameObject()->SetActive(false);
  world.NotifyFocus(false);
  world.NotifyLowMemory();
  EXPECT_EQ(on->got, (std::vector<std::string>{"blur", "lowmemory"}));
  EXPECT_TRUE(off->got.empty());
  EXPECT_TRUE(hidden->got.empty());
}

TEST(InputTest, SourcesCombineAndOneFrameFlagsLastOneFrame) {
  eng::Input in;
  in.SetAxisFrom("keyboard", "Vertical", 0.5f);
  in.SetAxisFrom("touch", "Vertical", -0.8f);
  EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), -0.8f) << "the value of largest magnitude wins";
  EXPECT_FLOAT_EQ(in.GetAxis("Unknown"), 0.0f);
  in.SetButtonFrom("keyboard", "Jump", true);
  in.SetButtonFrom("touch", "Jump", true);
  EXPECT_TRUE(in.GetButtonDown("Jump"));
  in.EndFrame();
  EXPECT_FALSE(in.GetButtonDown("Jump"));
  in.SetButtonFrom("keyboard", "Jump", false);
  EXPECT_TRUE(in.GetButton("Jump")) << "still held by the other source";
  in.SetButtonFrom("touch", "Jump", false);
  EXPECT_TRUE(in.GetButtonUp("Jump"));
  in.AddAxisDelta("Mouse X", 2);
  in.AddAxisDelta("Mouse X", 1);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 3);
  in.EndFrame();
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0) << "deltas last one frame";
  in.SetKey("escape", true);
  EXPECT_TRUE(in.GetKeyDown("escape"));
  in.EndFrame();
  EXPECT_TRUE(in.GetKey("escape"));
  EXPECT_FALSE(in.GetKeyDown("escape"));
}

TEST(InputTest, HeldInputReadsNothingAndComesBackWhenReleased) {
  eng::Input in;
  in.SetHeld(true);
  in.SetAxisFrom("keyboard", "Vertical", 0.7f);
  in.SetButtonFrom("keyboard", "Jump", true);
  in.SetKey("escape", true);
  in.SetPointerButton(0, true);
  EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 0);
  EXPECT_FLOAT_EQ(in.GetAxisRaw("Vertical"), 0);
  EXPECT_FALSE(in.GetButton("Jump"));
  EXPECT_FALSE(in.GetButtonDown("Jump"));
  EXPECT_FALSE(in.GetKey("escape"));
  EXPECT_FALSE(in.GetKeyDown("escape"));
  EXPECT_FALSE(in.GetPointerButton(0));
  EXPECT_FALSE(in.GetPointerButtonDown(0));
  eng::Input seen = in.Unheld();
  EXPECT_TRUE(seen.GetButtonDown("Jump")) << "the holder still reads what the front ends wrote";
  EXPECT_TRUE(seen.GetPointerButtonDown(0));
  in.SetButtonFrom("keyboard", "Jump", false);
  EXPECT_FALSE(in.GetButtonUp("Jump"));
  in.EndFrame();
  in.SetHeld(false);
  EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 0.7f) << "state written during the hold is there after it";
  EXPECT_TRUE(in.GetKey("escape"));
  EXPECT_TRUE(in.GetPointerButton(0));
  EXPECT_FALSE(in.GetButton("Jump"));
  EXPECT_FALSE(in.GetKeyDown("escape")) << "a press during the hold does not go down after it";
}

}  // namespace
