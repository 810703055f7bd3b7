// The simulated ads as a player sees them: a banner of 320 x 50 units at the
// screen's density, full-screen ads on a card; the "Test ad" badge, the
// network's name and the picture on each; a countdown only where a reward
// waits; and never a unit id on screen.
#include "sdk/ad_look.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui.h"
#include "engine/world.h"
#include "sdk/sim_networks.h"

namespace {

using game::sdk::AdLook;
using game::sdk::SimBanner;
using game::sdk::SimFullScreen;

// Both the banner and the full-screen ads are given this unit, so a test can search every drawn
// text for it and expect no match.
constexpr const char* kUnit = "ca-app-pub-3940256099942544/6300978111";

// Draws one banner or one full-screen ad in every GUI pass.
class AdOnScreen : public eng::Component {
 public:
  SimBanner banner{"AppLovin", kUnit, "BottomCentre", true, true};
  SimFullScreen full;
  bool showFull = false;
  float countdown = 0;
  AdLook look{*this};
  // The sizes are read from the device in each pass, and one density feeds both the banner's
  // rectangle and the full-screen look. A test chooses the branch and the ad through the public
  // fields before it runs a frame.
  void OnGuiPass() override {
    const float w = static_cast<float>(world().device().screenWidth());
    const float h = static_cast<float>(world().device().screenHeight());
    const float dpi = AdLook::DotsPerInch(world().device().dotsPerInch(), h);
    if (showFull)
      look.DrawFullScreen(full, countdown, w, h, dpi);
    else
      look.DrawBanner(banner, AdLook::BannerRect(banner.position, w, h, dpi));
  }
};
// The constant exists only so that the registration runs during static initialisation, before a
// test attaches the component.
const bool kRegistered = eng::RegisterComponent<AdOnScreen>("AdOnScreen", [](auto&) {});

class AdLookTest : public testing::Test {
 protected:
  // At 400 dpi a unit of 1/160 inch is 2.5 pixels. The GUI service is fetched here because the
  // helpers below read what a frame drew from its draw list.
  AdLookTest() {
    world.device().SetScreenSize(2400, 1080);
    world.device().SetDotsPerInch(400);
    world.GetService<eng::GuiService>();
    ad = world.CreateObject("Ad")->Attach<AdOnScreen>();
  }
  // Runs one frame itself, so whatever the ad should show must be set before the call.
  std::vector<std::string> Texts() {
    world.Frame(1.0f / 60);
    std::vector<std::string> out;
    for (const eng::GuiDrawOp& op : world.GetService<eng::GuiService>().drawList())
      if (op.kind == eng::GuiDrawOp::Kind::Text) out.push_back(op.text);
    return out;
  }
  // Runs no frame of its own: it counts the images left by the last one, so Texts() has to come
  // first. An image operation without a texture does not count.
  int Pictures() {
    int n = 0;
    for (const eng::GuiDrawOp& op : world.GetService<eng::GuiService>().drawList())
      n += op.kind == eng::GuiDrawOp::Kind::Image && op.texture;
    return n;
  }
  // Matches part of a text, so "Reward in" is found inside "Reward in 5" and a unit id would be
  // found inside a longer line.
  static bool Has(const std::vector<std::string>& texts, const std::string& wanted) {
    for (auto& t : texts)
      if (t.find(wanted) != std::string::npos) return true;
    return false;
  }
  eng::World world;
  AdOnScreen* ad = nullptr;
};

TEST_F(AdLookTest, ABannerIsThreeHundredAndTwentyByFiftyUnitsAtTheScreensDensity) {
  struct Case {
    const char* position;
    float w, h, dpi;
    eng::Rect expected;
  };
  // 400 dpi: 2.5 pixels a unit, 800 x 125; 267 dpi: 534 x 83.4.
  for (const Case& c :
       {Case{"BottomCentre", 2400, 1080, 400, {800, 955, 800, 125}}, Case{"Top", 2400, 1080, 400, {800, 0, 800, 125}},
        Case{"TopLeft", 1280, 720, 267, {0, 0, 534, 83.4375f}},
        Case{"BottomRight", 1280, 720, 267, {746, 636.5625f, 534, 83.4375f}},
        Case{"Centre", 1600, 720, 270, {530, 317.8125f, 540, 84.375f}}}) {
    SCOPED_TRACE(c.position);
    // The expected numbers follow from 320 and 50 units at dpi / 160 pixels each. For "Centre" at
    // 270 dpi that is 540 x 84.375, with x = (1600 - 540) / 2 = 530 and y = (720 - 84.375) / 2 =
    // 317.8125.
    eng::Rect r = AdLook::BannerRect(c.position, c.w, c.h, c.dpi);
    EXPECT_NEAR(r.x, c.expected.x, 0.01f);
    EXPECT_NEAR(r.y, c.expected.y, 0.01f);
    EXPECT_NEAR(r.width, c.expected.width, 0.01f);
    EXPECT_NEAR(r.height, c.expected.height, 0.01f);
  }
  // A narrow screen keeps the banner inside it.
  EXPECT_EQ(AdLook::BannerRect("Top", 600, 400, 400).width, 600);
}

TEST_F(AdLookTest, TheBannerShowsTheBadgeTheNetworkAndAPictureButNoUnitId) {
  // showFull is still false here, so this frame draws the banner branch.
  std::vector<std::string> texts = Texts();
  EXPECT_TRUE(Has(texts, "Test ad"));
  EXPECT_TRUE(Has(texts, "AppLovin"));
  EXPECT_FALSE(Has(texts, kUnit)) << "unit ids stay in the log";
  EXPECT_GE(Pictures(), 1);
}

TEST_F(AdLookTest, FullScreenAdsCountDownOnlyWhereARewardWaits) {
  struct Case {
    const char* kind;
    bool rewardable;
    float countdown;
    const char* countdown_text;  // null: none shown
    const char* kind_line;
  };
  // The second interstitial has 4.2 s left yet shows no countdown, so time alone is not enough:
  // the ad must be rewardable too. Seconds are rounded up, 4.2 to 5, while an even 2 stays 2.
  for (const Case& c :
       {Case{"interstitial", false, 0, nullptr, "Sponsored"}, Case{"interstitial", false, 4.2f, nullptr, "Sponsored"},
        Case{"rewarded", true, 4.2f, "Reward in 5", "Rewarded video"},
        Case{"rewarded", true, 0, nullptr, "Rewarded video"}, Case{"video", true, 2, "Reward in 2", "Rewarded video"},
        Case{"app-open", false, 0, nullptr, "Welcome back"}}) {
    SCOPED_TRACE(std::string(c.kind) + " with " + std::to_string(c.countdown) + " s left");
    ad->showFull = true;
    // Starts from a default ad so that no field of the previous case is carried over.
    ad->full = SimFullScreen{};
    ad->full.network = "Tavalo";
    ad->full.kind = c.kind;
    ad->full.unit = kUnit;
    ad->full.rewardable = c.rewardable;
    ad->countdown = c.countdown;
    std::vector<std::string> texts = Texts();
    EXPECT_TRUE(Has(texts, "Test ad"));
    EXPECT_TRUE(Has(texts, "Tavalo"));
    EXPECT_FALSE(Has(texts, kUnit));
    EXPECT_FALSE(Has(texts, "interstitial")) << "the kind's own id is not a player's word";
    // Compares two booleans, so a countdown that appears where none is expected fails just like a
    // missing one.
    EXPECT_EQ(Has(texts, "Reward in"), c.countdown_text != nullptr);
    EXPECT_TRUE(Has(texts, c.kind_line));
    if (c.countdown_text) {
      EXPECT_TRUE(Has(texts, c.countdown_text));
    }
    EXPECT_GE(Pictures(), 2) << "the picture and the close button's icon";
  }
}

TEST_F(AdLookTest, TheCloseButtonIsAFingersSizeAtTheTopRight) {
  for (float dpi : {267.0f, 270.0f, 400.0f}) {
    eng::Rect r = AdLook::CloseRect(1600, 720, dpi);
    // The size is 8 mm and the margin 3 mm, at 25.4 mm to the inch. At 400 dpi that makes a button
    // about 126 pixels wide whose right edge lies about 47 pixels inside the screen.
    EXPECT_NEAR(r.width, 8 * dpi / 25.4f, 0.01f);
    EXPECT_NEAR(r.x + r.width, 1600 - 3 * dpi / 25.4f, 0.01f);
    EXPECT_GT(r.y, 0);
  }
}

}  // namespace
