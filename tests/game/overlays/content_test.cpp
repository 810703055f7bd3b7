// The overlays as they ship: the HUD and radar templates, the test level
// and mission scenes that place them with the pop-up queue, and the main
// menu's showcase with the pointer achievements, the link window and their queue.
#include <algorithm>
#include <set>

#include "engine/scene_file.h"
#include "game/achievements/sample.h"
#include "game/achievements/window.h"
#include "game/achievements/windows_manager.h"
#include "game/menus/zoom.h"
#include "game/missions/mission1.h"
#include "game/overlays/game_play.h"
#include "game/overlays/newradar_system.h"
#include "support/overlay_world.h"

namespace {

using game::GamePlay;
using game::NewradarSystem;

// Each test starts with the shipped scene files already installed in a fresh world, so a test
// either copies one template with Place or switches to a whole scene, runs frames and reads the
// result.
class OverlayContentTest : public test_support::OverlayWorld {
 protected:
  // InstallSceneFiles returns an error text, empty on success. EXPECT is used because a fatal
  // ASSERT needs a function returning void and cannot stand in a constructor.
  OverlayContentTest() { EXPECT_EQ(eng::InstallSceneFiles(world, {CATGAME_CONTENT_DIR}), ""); }

  // Copies the named template into the world and hands back the copy's T. The result is null when
  // the template cannot be found, with the loader's reason in the failure, so callers assert on it
  // before use.
  template <class T>
  T* Place(const std::string& name) {
    std::string error;
    eng::SceneObject* original = world.GetService<eng::SceneFiles>().Template(name, &error);
    EXPECT_NE(original, nullptr) << error;
    return original ? world.Copy(original)->Get<T>() : nullptr;
  }
};

TEST_F(OverlayContentTest, TheHudTemplateHasItsPicturesAndAStyleForEveryButton) {
  GamePlay* hud = Place<GamePlay>("HUD");
  ASSERT_NE(hud, nullptr);
  // Starting the HUD is what loads the pause pictures by name, so they can be checked only after a
  // frame has run.
  Frames(1);
  for (const auto* tex : {&hud->gameLevel, &hud->texLevel1, &hud->shootTex, &hud->zoomTex}) EXPECT_NE(*tex, nullptr);
  EXPECT_NE(hud->pauseTexture(), nullptr);
  EXPECT_NE(hud->pausedTitle(), nullptr);
  // Fatal on purpose: the loop below indexes up to style 6 and would read past the end of a
  // shorter list.
  ASSERT_EQ(hud->guiSkin.extraStyles.size(), 7u) << "custom styles 0 to 6";
  for (size_t i : {4u, 5u, 6u})  // resume, restart, menu: buttons without text
    EXPECT_NE(hud->guiSkin.extraStyles[i].normal.background, nullptr) << "style " << i;
}

TEST_F(OverlayContentTest, TheRadarTemplateFollowsTheCatAndShowsRatsOfEveryColour) {
  world.CreateObject("Cat")->tag = "Player";
  struct Rat {
    const char* tag;
    eng::Vec3 at;
  };
  // The order matters: the rat at index group - 1 belongs to blip group 1 to 4. Each stands 10
  // units from the cat along one axis, so a swapped or mirrored axis puts some blip in the wrong
  // place.
  const Rat rats[] = {{"Black", {10, 0, 0}}, {"Brown", {0, 0, 10}}, {"Gray", {-10, 0, 0}}, {"White", {0, 0, -10}}};
  for (const Rat& r : rats) {
    eng::SceneObject* rat = world.CreateObject(r.tag);
    rat->tag = r.tag;
    rat->transform().SetPosition(r.at);
  }
  NewradarSystem* radar = Place<NewradarSystem>("Radar");
  ASSERT_NE(radar, nullptr);
  Frames(1);
  ASSERT_NE(radar->centerObject(), nullptr);
  EXPECT_EQ(radar->centerObject()->name, "Cat");
  const eng::Vec2 c = radar->radarCenter();
  const float d = 10 * radar->radarZoom;
  // World x runs to the right on the radar and world z runs up. Screen y grows downward, so Brown
  // at z = 10 is expected at c.y - 10 * radarZoom and White at z = -10 below the centre.
  const eng::Vec2 expected[] = {{c.x + d, c.y}, {c.x, c.y - d}, {c.x - d, c.y}, {c.x, c.y + d}};
  for (int group = 1; group <= 4; ++group) {
    // One frame can draw the same picture in several passes, so the last rectangle is the one
    // compared. The emptiness check has to come first, as back() on an empty vector is undefined.
    const std::vector<eng::Rect> draws = DrawsOf(radar->blipTexture(group));
    ASSERT_FALSE(draws.empty()) << rats[group - 1].tag;
    // The rectangle's x and y are its corner; adding half the size gives the blip's middle, which
    // is what marks the rat.
    EXPECT_NEAR(draws.back().x + draws.back().width / 2, expected[group - 1].x, 1e-3) << rats[group - 1].tag;
    EXPECT_NEAR(draws.back().y + draws.back().height / 2, expected[group - 1].y, 1e-3) << rats[group - 1].tag;
  }
  // Blips a player can see, each colour in a shape of its own (told apart without colour vision).
  std::set<std::string> shapes;
  for (int group = 1; group <= 4; ++group) {
    const std::shared_ptr<eng::Texture>& t = radar->blipTexture(group);
    EXPECT_GE(t->width(), 6) << rats[group - 1].tag;
    EXPECT_LE(t->width(), 8) << rats[group - 1].tag;
    // Writes the picture row by row as solid or clear texels, leaving colour out: a 6 by 6 blip
    // becomes 36 characters. Blips that differ only in colour give the same string and collapse
    // into one entry of the set.
    std::string covered;
    for (int y = 0; y < t->height(); ++y)
      for (int x = 0; x < t->width(); ++x) covered += t->Texel(x, y).a > 0.5f ? '#' : '.';
    shapes.insert(covered);
  }
  EXPECT_EQ(shapes.size(), 4u) << "two colours share a blip shape";
}

TEST_F(OverlayContentTest, TheTestLevelHasTheHudTheRadarOnTheCatAndThePopUpQueue) {
  const eng::SceneEntry* scene = world.FindScene("test_level");
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(world.SwitchSceneNow(*scene), "");
  Frames(1);
  EXPECT_NE(world.FindFirstOf<GamePlay>(), nullptr);
  NewradarSystem* radar = world.FindFirstOf<NewradarSystem>();
  ASSERT_NE(radar, nullptr);
  ASSERT_NE(radar->centerObject(), nullptr);
  EXPECT_EQ(radar->centerObject()->name, "Cat");
  EXPECT_NE(game::WindowsManager::InScene(world), nullptr);
}

TEST_F(OverlayContentTest, TheMainMenusZoomSliderAndAboutButtonReachTheRealTrackerAndLinkWindow) {
  prefs->SetString("Privacy", "true");  // consent given: the menu panel is up
  const eng::SceneEntry* scene = world.FindScene("MainMenu");
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(world.SwitchSceneNow(*scene), "");
  Frames(3);
  eng::SceneObject* tracker = world.FindNamed("Sample");
  eng::SceneObject* link = world.FindNamed("Window");
  ASSERT_TRUE(tracker && tracker->Get<game::Sample>()) << "the showcase names its tracker \"Sample\"";
  ASSERT_TRUE(link && link->Get<game::Window>()) << "and its link window \"Window\"";
  game::WindowsManager* queue = game::WindowsManager::InScene(world);
  ASSERT_NE(queue, nullptr) << "the achievements are announced on the menu's own queue";
  game::Sample* sample = tracker->Get<game::Sample>();
  game::Window* window = link->Get<game::Window>();
  // Both start states are checked first, so the changes seen later can only come from the taps.
  EXPECT_FALSE(sample->Awarded(9));
  EXPECT_FALSE(window->open());

  const eng::Rect track = game::ZoomSliderPlace(world.device());
  const float finger = game::MenuFingerPixels(world.device());
  // Just right of the slider, 1.1 fingers past its end and half a finger below its top. With a
  // track at x 100, y 300, width 200 and a finger of 40 pixels, that is (344, 320).
  const eng::Vec2 about{track.x + track.width + finger * 1.1f, track.y + finger / 2};
  Tap({track.x + 0.5f, track.y + track.height / 2});  // the zoom slider's track near its left end
  EXPECT_TRUE(sample->Awarded(9));
  // By now the notice may still be waiting or may already be on screen, so both places are
  // gathered. A count of exactly 1 catches a lost notice as well as a doubled one.
  std::vector<std::shared_ptr<eng::Texture>> shown;
  for (const auto& w : queue->waiting()) shown.push_back(w.texture);
  if (queue->active()) shown.insert(shown.begin(), queue->active()->texture);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), sample->ach9Tex), 1) << "announced once";

  Tap(about);  // the about button, right of the slider
  EXPECT_TRUE(window->open());
  // The same button closes the window again, so the second tap must land on the same point.
  Tap(about);
  EXPECT_FALSE(window->open());
  for (const std::string& line : world.log.captured()) EXPECT_EQ(line.find("unknown"), std::string::npos) << line;
}

// Every mission scene places the HUD, the radar on the cat and the pop-up
// queue, so the achievements a mission hands out during play are shown.
class MissionOverlayTest : public OverlayContentTest, public testing::WithParamInterface<const char*> {};

// Runs once for each scene name in the list below, each time in a world of its own.
TEST_P(MissionOverlayTest, HasTheHudTheRadarOnTheCatAndThePopUpQueue) {
  const eng::SceneEntry* scene = world.FindScene(GetParam());
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(world.SwitchSceneNow(*scene), "");
  Frames(1);
  EXPECT_NE(world.FindFirstOf<GamePlay>(), nullptr);
  NewradarSystem* radar = world.FindFirstOf<NewradarSystem>();
  ASSERT_NE(radar, nullptr);
  ASSERT_NE(radar->centerObject(), nullptr);
  EXPECT_EQ(radar->centerObject()->name, "Cat");
  EXPECT_NE(game::WindowsManager::InScene(world), nullptr);
}

// A name here must match a scene that FindScene knows, or its test stops at the first assertion.
INSTANTIATE_TEST_SUITE_P(Scenes, MissionOverlayTest,
                         testing::Values("Mission1", "Mission2", "Mission4", "ChallengeLight", "ChallengeHard"));

TEST_F(OverlayContentTest, AnAchievementOfTheFirstMissionReachesThePopUpQueueWithItsPicture) {
  const eng::SceneEntry* scene = world.FindScene("Mission1");
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(world.SwitchSceneNow(*scene), "");
  Frames(1);
  game::WindowsManager* queue = game::WindowsManager::InScene(world);
  ASSERT_NE(queue, nullptr);
  // The queue must be empty before the catch count changes, otherwise a notice from the scene's
  // start could be taken for the achievement.
  ASSERT_EQ(queue->active(), nullptr);
  ASSERT_TRUE(queue->waiting().empty());
  game::Mission1Manager* manager = world.FindFirstOf<game::Mission1Manager>();
  ASSERT_NE(manager, nullptr);
  // Checked before the comparison at the end, where two null pictures would count as equal.
  ASSERT_NE(manager->bg1, nullptr) << "no picture for the first achievement";
  game::Mission1Manager::deathCounter = 2;  // the second rat: the first achievement
  Frames(1);
  const game::PopUpWindow* shown = queue->active();
  // The notice may not have been taken up for display yet, so the head of the waiting list counts
  // too. The pointer refers into the queue and is used before another frame can change it.
  if (!shown && !queue->waiting().empty()) shown = &queue->waiting().front();
  ASSERT_NE(shown, nullptr) << "the notice never reached the queue";
  EXPECT_NE(shown->texture, nullptr);
  EXPECT_EQ(shown->texture, manager->bg1);
  // The counter is static and outlives this world, so it goes back to 0 for the tests that follow
  // in the same process.
  game::Mission1Manager::deathCounter = 0;
}

}  // namespace
