// The achievements content that ships: the pop-up queue, pointer tracker and
// link window templates, and the achievements screen, each loaded from the
// game's content folder and driven the way a player would.
#include "engine/scene_file.h"
#include "engine/ui.h"
#include "game/achievements/achivements_show.h"
#include "game/achievements/announce.h"
#include "game/achievements/links.h"
#include "game/achievements/sample.h"
#include "game/achievements/window.h"
#include "game/achievements/windows_manager.h"
#include "game/core/saved_keys.h"
#include "support/overlay_world.h"

namespace {

using game::AchivementsShow;
using game::WindowsManager;

// Loads the real content folder into a test world and checks what the game code finds there, so a
// broken template, picture or link fails here. The fixture installs the folder first, and Place
// then copies a template by name into the world; the template tests run frames and read the copy's
// fields. The derived screen fixture switches to a whole scene instead, taps screen positions and
// reads the panels, the label and the log. Expected links are read from links.json in the same
// folder.
class ShippedContentTest : public test_support::OverlayWorld {
 protected:
  ShippedContentTest() { EXPECT_EQ(eng::InstallSceneFiles(world, {CATGAME_CONTENT_DIR}), ""); }

  // A copy of template `name` in the world, woken.
  eng::SceneObject* Place(const std::string& name) {
    std::string error;
    eng::SceneObject* original = world.GetService<eng::SceneFiles>().Template(name, &error);
    // ASSERT_NE cannot be used in a method that returns a value, so a missing template is reported
    // here and null goes back; callers assert on the result before they use it.
    EXPECT_NE(original, nullptr) << error;
    if (!original) return nullptr;
    eng::SceneObject* copy = world.Copy(original);
    EXPECT_EQ(copy->name, name);
    return copy;
  }
  size_t NoticeSounds() {
    size_t n = 0;
    // Each comparison adds 0 or 1. The whole log is counted, so a sound from an earlier frame
    // still shows up.
    for (const eng::PlayRecord& r : world.GetService<eng::AudioService>().playLog()) n += r.clip == "notice.wav";
    return n;
  }
  game::LinkSettings Links() {
    game::LinkSettings links;
    EXPECT_EQ(game::ReadLinkSettings(std::string(CATGAME_CONTENT_DIR) + "/links.json", links), "");
    return links;
  }
};

// ---------------------------------------------------------------------------
// Templates

TEST_F(ShippedContentTest, TheQueueTemplatePlaysItsNoticeSoundOnlyWhenANoticeStarts) {
  ASSERT_NE(Place("WindowsManager"), nullptr);
  // Run before the announcement, so a sound that played by itself at the start would already be in
  // the log.
  Frames(2);
  EXPECT_EQ(NoticeSounds(), 0u) << "the sound must not play when the scene starts";
  EXPECT_TRUE(game::achievements::Announce(world, Picture(420, 100), 150, 7));
  Frames(1);
  EXPECT_EQ(NoticeSounds(), 1u);
  ASSERT_NE(WindowsManager::InScene(world)->active(), nullptr);
}

TEST_F(ShippedContentTest, TheTrackerTemplateHasAPictureForEveryAchievementAndEveryCount) {
  eng::SceneObject* holder = Place("Sample");
  ASSERT_NE(holder, nullptr);
  game::Sample* sample = holder->Get<game::Sample>();
  ASSERT_NE(sample, nullptr);
  // The list holds pointers to the fields, so *tex is the field itself and (*tex)-> reaches the
  // picture; the null check has to come first.
  for (const auto* tex : {&sample->ach1Tex, &sample->ach2Tex, &sample->ach3Tex, &sample->ach4Tex, &sample->ach5Tex,
                          &sample->ach6Tex, &sample->ach7Tex, &sample->ach8Tex, &sample->ach9Tex, &sample->ach10Tex}) {
    ASSERT_NE(*tex, nullptr);
    EXPECT_GT((*tex)->width(), 0);
  }
  ASSERT_EQ(sample->count.size(), 11u) << "one progress image for 0 to 10 awarded";
  for (const auto& tex : sample->count) EXPECT_NE(tex, nullptr);
}

TEST_F(ShippedContentTest, TheLinkWindowTemplateIsCentredWithItsButtonsOnThePicture) {
  eng::SceneObject* holder = Place("Window");
  ASSERT_NE(holder, nullptr);
  game::Window* window = holder->Get<game::Window>();
  ASSERT_NE(window, nullptr);
  Frames(1);
  EXPECT_FALSE(window->open()) << "the showcase opens it";
  // Centring on a 1280 x 720 screen gives this corner for a 600 x 400 window: (1280 - 600) / 2 =
  // 340 and (720 - 400) / 2 = 160.
  EXPECT_EQ(window->topLeft(), eng::Vec2(340, 160));
  ASSERT_NE(window->texture, nullptr);
  EXPECT_EQ(window->texture->width(), static_cast<int>(window->size.x));
  EXPECT_EQ(window->texture->height(), static_cast<int>(window->size.y));
  // The close button and both link buttons lie on the picture and have a look.
  const eng::Rect close{window->buttonPosition.x, window->buttonPosition.y, 31, 33};
  // Pairs a skin style name with a rectangle measured from the window's corner. The close button's
  // 31 x 33 is written out above, so it has to be changed along with the button.
  std::vector<std::pair<std::string, eng::Rect>> parts{{"close", close}};
  for (const game::Button& b : window->linkButtons()) parts.push_back({b.skin, b.rect});
  for (const auto& [style, r] : parts) {
    EXPECT_GE(r.x, 0) << style;
    EXPECT_GE(r.y, 0) << style;
    EXPECT_LE(r.x + r.width, window->size.x) << style;
    EXPECT_LE(r.y + r.height, window->size.y) << style;
    const eng::Style* look = window->skin.FindStyle(style);
    ASSERT_NE(look, nullptr) << style;
    EXPECT_NE(look->normal.background, nullptr) << style;
  }
  // Order matters: the first link button has to be the one that opens pageLink.
  EXPECT_EQ(window->linkButtons().front().url, Links().pageLink);
}

// ---------------------------------------------------------------------------
// The achievements screen

class AchievementsSceneTest : public ShippedContentTest {
 protected:
  // The base constructor has already installed the content, so the scene can be found by name.
  // ASSERT is not usable in a constructor; show stays null when its holder is missing, and the
  // tests check it first.
  AchievementsSceneTest() {
    const eng::SceneEntry* scene = world.FindScene("AboutAchivements");
    EXPECT_NE(scene, nullptr);
    if (scene) {
      EXPECT_EQ(world.SwitchSceneNow(*scene), "");
    }
    eng::SceneObject* holder = world.FindNamed("AchivementsShow");
    show = holder ? holder->Get<AchivementsShow>() : nullptr;
    Frames(1);
  }
  // The list's buttons (two columns of five) and the share button, by their
  // place on a 1280 x 720 screen.
  static eng::Vec2 ListButton(int n) {
    // n counts from 1, down the first column and then the second: 7 gives column 6 / 5 = 1 and row
    // 6 % 5 = 1, so the tap lands at (440, 214).
    const int column = (n - 1) / 5;
    const int row = (n - 1) % 5;
    return {160 + static_cast<float>(column) * 280, 130 + static_cast<float>(row) * 84};
  }
  static eng::Vec2 ShareButton() { return {880, 520}; }
  std::string Label() { return show->text ? show->text->text : "(no label)"; }
  std::vector<std::string> Opened() const { return LogLinesStartingWith("OpenAddress"); }

  AchivementsShow* show = nullptr;
};

TEST_F(AchievementsSceneTest, EveryPanelAndTypewriterIsWiredAndOnlyTheFirstShows) {
  ASSERT_NE(show, nullptr);
  for (int n = 1; n <= AchivementsShow::kAchievements; ++n) {
    eng::SceneObject* panel = show->Panel(n);
    ASSERT_NE(panel, nullptr) << n;
    EXPECT_EQ(panel->name, "Achive" + std::to_string(n));
    EXPECT_EQ(panel->activeInTree(), n == 1) << n;
    ASSERT_NE(show->Typewriter(n), nullptr) << n;
    // Catches typewriters wired crosswise, which the null check alone would let through.
    EXPECT_EQ(show->Typewriter(n)->sceneObject()->parent(), panel) << "typewriter " << n << " is on its own panel";
  }
  EXPECT_EQ(Label(), "Locked");
}

TEST_F(AchievementsSceneTest, TappingTheListSelectsAndTheShareButtonSharesTheEarnedOne) {
  ASSERT_NE(show, nullptr);
  // Saved before the tap, so achievement 3 already counts as earned when it is selected.
  prefs->SetString(game::keys::Achivement(3), "true");
  Tap(ListButton(3));
  for (int n = 1; n <= AchivementsShow::kAchievements; ++n) EXPECT_EQ(show->Panel(n)->activeInTree(), n == 3) << n;
  EXPECT_EQ(Label(), "Share");
  // Has to cover the whole text at 0.05 s a letter; a longer text in the content needs more
  // frames.
  Frames(150);
  EXPECT_EQ(show->Typewriter(3)->txt->text, show->Typewriter(3)->fullText()) << "typed out one letter a 0.05 s";
  // Without this, two empty strings would pass the comparison above.
  EXPECT_FALSE(show->Typewriter(3)->fullText().empty());

  Tap(ShareButton());
  const game::LinkSettings links = Links();
  // The picture list counts from 0, so achievement 3 is at index 2.
  EXPECT_EQ(Opened(), (std::vector<std::string>{"OpenAddress " +
                                                game::ShareAddress(links.shareHost, links.achievementPictures[2])}));

  Tap(ListButton(4));
  EXPECT_EQ(Label(), "Locked");
  Tap(ShareButton());
  EXPECT_EQ(Opened().size(), 1u) << "a locked achievement is not shared";
}

}  // namespace
