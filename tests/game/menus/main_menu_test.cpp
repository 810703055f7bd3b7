// The main menu and its consent panel: which panel opens, when banners are
// asked for (at once on confirming, 2 s after the first frame when consent
// was stored, never over the reopened panel), what is written to the store,
// and where each button leads; the several-panel consent screen and the back
// button of the mission descriptions.
#include <gtest/gtest.h>

#include <string>

#include "game/menus/back_btn.h"
#include "game/menus/menu.h"
#include "game/menus/privacy_canvas.h"
#include "menus_world.h"

namespace {

using menus_test::kDt;
using menus_test::MenuWorld;

class MainMenu : public MenuWorld {
 protected:
  // The menu scene: the ad kit (unless `kit` is false), the two panels and the menu.
  void Open(bool kit = true) {
    // The menu has picked its panel by the time Place returns, since the tests below read both
    // panels without running a frame. Both fields therefore have to be set inside this block.
    Place([&] {
      if (kit) AdKit();
      privacy = Object("PrivacyPanel");
      panel = Object("MenuPanel");
      menu = Object("Menu")->Attach<game::Menu>();
      menu->privacyCanvas = privacy;
      menu->menuCanvas = panel;
    });
  }
  eng::SceneObject* privacy = nullptr;
  eng::SceneObject* panel = nullptr;
  game::Menu* menu = nullptr;
};

TEST_F(MainMenu, AFreshInstallShowsTheConsentPanelAndAsksForNoBanners) {
  Open();
  EXPECT_TRUE(privacy->activeOwn());
  EXPECT_FALSE(panel->activeOwn());
  EXPECT_EQ(prefs->GetString("MusicOn"), "True");
  EXPECT_EQ(prefs->GetString("SoundOn"), "True");
  EXPECT_FALSE(prefs->HasKey("Privacy"));
  // Stored consent would bring an ask 2 s after the first frame; the wait shows that none is
  // scheduled without it.
  Frames(300);
  EXPECT_EQ(BannerShows(), 0u);
}

TEST_F(MainMenu, ConfirmingRecordsConsentOpensTheMenuAndShowsBannersAtOnce) {
  Open();
  Frames(1);
  menu->privacyDoneBtn();
  EXPECT_EQ(prefs->GetString("Privacy"), "true");
  EXPECT_FALSE(privacy->activeOwn());
  EXPECT_TRUE(panel->activeOwn());
  EXPECT_EQ(BannerShows(), 1u);
  // The wait would bring out a second ask if the menu had also started its two-second schedule.
  Frames(300);
  EXPECT_EQ(BannerShows(), 1u) << "no second ask from a schedule";
}

TEST_F(MainMenu, StoredConsentOpensTheMenuAndAsksForBannersTwoSecondsAfterTheFirstFrame) {
  prefs->SetString("Privacy", "true");
  Open();
  EXPECT_FALSE(privacy->activeOwn());
  EXPECT_TRUE(panel->activeOwn());
  Frames(1);  // the first frame
  // The casts cut to whole frames, so this wait stops short of 2 s and the next one carries on to
  // about 2.1 s, with the ask falling between the two checks. The first frame is run apart because
  // the delay is counted from it.
  Frames(static_cast<int>(1.9f / kDt));
  EXPECT_EQ(BannerShows(), 0u) << "not before 2 s";
  Frames(static_cast<int>(0.2f / kDt));
  EXPECT_EQ(BannerShows(), 1u);
}

TEST_F(MainMenu, TheConsentPanelReopenedWithinTwoSecondsKeepsTheBannersAway) {
  prefs->SetString("Privacy", "true");
  Open();
  // Thirty frames lie inside the two seconds, so the banner ask is still waiting when the panel
  // reopens; the 180 frames after that show it does not come.
  Frames(30);
  menu->privacyOpenBtn();
  EXPECT_TRUE(privacy->activeOwn());
  EXPECT_FALSE(panel->activeOwn());
  EXPECT_EQ(BannerHides(), 1u);
  Frames(180);
  EXPECT_EQ(BannerShows(), 0u);
  EXPECT_EQ(prefs->GetString("Privacy"), "true") << "consent is never withdrawn";
}

TEST_F(MainMenu, BannerAsksNeedTheKitAndAConnection) {
  prefs->SetString("Privacy", "true");
  // The offline count tells two causes of a missing banner apart: without the kit it stays 0, and
  // with the kit but no connection the ask is logged once.
  Open(/*kit=*/false);
  Frames(150);
  menu->privacyDoneBtn();
  EXPECT_EQ(BannerShows(), 0u);
  EXPECT_EQ(Offline(), 0u) << "no kit: nothing logged";

  AdKit();
  world.device().SetReachable(false);
  menu->privacyDoneBtn();
  EXPECT_EQ(BannerShows(), 0u);
  EXPECT_EQ(Offline(), 1u);
}

TEST_F(MainMenu, AMenuEnteredFromAPausedLevelRunsAtNormalSpeed) {
  // The rate belongs to the world's clock and not to a scene, so a pause would carry over into the
  // menu unless the menu set it back to 1.
  world.clock.rate = 0;
  Open();
  Frames(1);
  EXPECT_FLOAT_EQ(world.clock.rate, 1);
}

TEST_F(MainMenu, MusicOffSilencesTheMenuAndStoredSpellingsAreNormalised) {
  prefs->SetString("MusicOn", "False");
  // Settings are brought to the capital spelling: "true" becomes "True" and is saved, hence the
  // clean store below. Cat unlocks differ and count only in lower case.
  prefs->SetString("SoundOn", "true");
  Open();
  EXPECT_FLOAT_EQ(audio.masterVolume(), 0);
  EXPECT_EQ(prefs->GetString("SoundOn"), "True");
  EXPECT_FALSE(prefs->dirty());
}

// Where each button of the menu flow leads.
struct ButtonCase {
  const char* name;
  std::function<void(eng::World&)> press;
  const char* scene;
};

class MenuButtons : public MenuWorld, public testing::WithParamInterface<ButtonCase> {};

TEST_P(MenuButtons, LoadTheirScene) {
  // The press works on a bare component with no panels wired, so these operations must load their
  // scene without them.
  GetParam().press(world);
  Frames(1);
  EXPECT_EQ(LastLoaded(), GetParam().scene) << GetParam().name;
}

template <typename C>
std::function<void(eng::World&)> Press(void (C::*op)()) {
  // The lambda outlives this call, so it holds its own copy of op. C is deduced from the method
  // pointer, which lets one table mix buttons of Menu, PrivacyCanvas and BackBtn.
  return [op](eng::World& w) { (w.CreateObject("Screen")->Attach<C>()->*op)(); };
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuButtons,
    testing::Values(ButtonCase{"Selection", Press(&game::Menu::SelectionBtn), "SelectionMission"},
                    ButtonCase{"QuickPlay", Press(&game::Menu::QuickPlay), "Mission1"},
                    ButtonCase{"Setting", Press(&game::Menu::Setting), "Settings"},
                    ButtonCase{"AboutMission", Press(&game::Menu::AboutMission), "AboutMission"},
                    ButtonCase{"AboutAchivments", Press(&game::Menu::AboutAchivments), "AboutAchivements"},
                    ButtonCase{"OpenRewardedScene", Press(&game::PrivacyCanvas::OpenRewardedScene), "SelectionMission"},
                    ButtonCase{"Back", Press(&game::BackBtn::back), "AboutMission"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuWorld, ExitQuitsTheApp) {
  world.CreateObject("Menu")->Attach<game::Menu>()->Exit();
  // No frame is run in between: the request must reach the device within the call.
  EXPECT_TRUE(world.device().quitRequested());
}

// ---------------------------------------------------------------------------
// The several-panel consent screen

class PrivacyScreen : public MenuWorld {
 protected:
  void Open() {
    Place([&] {
      AdKit();
      privacy = Object("PrivacyPanel");
      screen = Object("Privacy")->Attach<game::PrivacyCanvas>();
      screen->privacyCanvas = privacy;
      for (const char* name : {"Left", "Right"}) {
        panels.push_back(Object(name));
        // Switched off first, so that finding the panels on proves the screen opened them.
        panels.back()->SetActiveOwn(false);
        screen->menuCanvases.push_back(panels.back());
      }
    });
  }
  eng::SceneObject* privacy = nullptr;
  std::vector<eng::SceneObject*> panels;
  game::PrivacyCanvas* screen = nullptr;
};

TEST_F(PrivacyScreen, RecordsConsentWhenCreatedAndOpensEveryPanel) {
  Open();
  EXPECT_EQ(prefs->GetString("Privacy"), "true");
  EXPECT_FALSE(privacy->activeOwn());
  for (auto* p : panels) EXPECT_TRUE(p->activeOwn()) << p->name;
  EXPECT_EQ(BannerShows(), 1u);
}

TEST_F(PrivacyScreen, ReopeningHidesEveryPanelAndTheBannersUntilConfirmed) {
  Open();
  screen->privacyOpenBtn();
  EXPECT_TRUE(privacy->activeOwn());
  for (auto* p : panels) EXPECT_FALSE(p->activeOwn()) << p->name;
  EXPECT_EQ(BannerHides(), 1u);
  screen->privacyDoneBtn();
  for (auto* p : panels) EXPECT_TRUE(p->activeOwn()) << p->name;
  // One show from the screen's creation and one from this confirmation.
  EXPECT_EQ(BannerShows(), 2u);
}

// A consent written before the menu opens (here by the consent screen) means
// the menu never shows its panel.
TEST_F(PrivacyScreen, ConsentFromAnotherScreenSkipsTheMenusPanel) {
  Open();
  eng::SceneObject *menu_privacy = nullptr, *menu_panel = nullptr;
  Place([&] {
    auto* menu = Object("Menu")->Attach<game::Menu>();
    // The chained assignments also fill the locals, held by reference, so that the checks after
    // the block can reach both objects.
    menu->privacyCanvas = menu_privacy = Object("MenuPrivacy");
    menu->menuCanvas = menu_panel = Object("MenuPanel");
  });
  EXPECT_FALSE(menu_privacy->activeOwn());
  EXPECT_TRUE(menu_panel->activeOwn());
}

}  // namespace
