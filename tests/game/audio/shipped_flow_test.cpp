// The music in the shipped scenes: from the main menu into a mission and
// back, the tune changes with the music object's fades (out over 0.5 s, a
// 0.5 s pause, the new tune from its start fading in to full in about
// 3.3 s), never by a cut, and the scene itself changes at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/scene_file.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/core/game_wide.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Heard {
  float at = 0;  // seconds after the press
  std::string clip;
  float volume = 0;  // as heard: at or below 0 is silent, at or above 1 full
  float clipTime = 0;
};

class ShippedMusic : public testing::Test {
 protected:
  ShippedMusic() {
    game::ResetGameWide();
    world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
    world.log.SetCapture(true);
    world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
    EXPECT_EQ(eng::InstallSceneFiles(world, {CATGAME_CONTENT_DIR}), "");
    eng::RunWorldSetup(world);
  }
  ~ShippedMusic() override { game::ResetGameWide(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  eng::Speaker* Music() {
    eng::SceneObject* o = world.FindNamed("SoundManager");
    return o ? o->Get<eng::Speaker>() : nullptr;
  }
  void Press(const std::string& path) {
    eng::SceneObject* o = world.FindByPath(path);
    ASSERT_NE(o, nullptr) << path << " is not in " << world.activeSceneName();
    ASSERT_NE(o->Get<eng::Button>(), nullptr) << path;
    o->Get<eng::Button>()->Press();
  }
  // Presses, then listens for `seconds`, one sample a frame.
  std::vector<Heard> PressAndListen(const std::string& path, float seconds) {
    std::vector<Heard> heard;
    Press(path);
    for (int i = 0; i * kDt < seconds; ++i) {
      world.Frame(kDt);
      eng::Speaker* m = Music();
      if (!m) {
        ADD_FAILURE() << "no music object after " << i << " frames";
        break;
      }
      heard.push_back({(i + 1) * kDt, m->clip ? m->clip->name() : "", std::clamp(m->volume, 0.0f, 1.0f), m->time()});
    }
    return heard;
  }

  eng::World world;
};

// What a faded change from `from` to `to` sounds like, frame by frame.
void ExpectFadedChange(const std::vector<Heard>& heard, const std::string& from, const std::string& to) {
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front().clip, from) << "the old tune is still on in the frame of the press";
  size_t k = 0;
  while (k < heard.size() && heard[k].clip != to) ++k;
  ASSERT_LT(k, heard.size()) << "the tune never changed to " << to;
  EXPECT_NEAR(heard[k].at, 0.5f, 3 * kDt) << "the new tune starts after the 0.5 s fade-out and pause";
  for (size_t i = 1; i < k; ++i) {
    EXPECT_EQ(heard[i].clip, from);
    EXPECT_LE(heard[i].volume, heard[i - 1].volume + 1e-6f) << "the old tune only fades out, at " << heard[i].at;
  }
  ASSERT_GT(k, 0u);
  EXPECT_LE(heard[k - 1].volume, 0.05f) << "the old tune is silent before the new one starts";
  EXPECT_LE(heard[k].volume, 0.1f) << "the new tune comes in quietly, not at full volume";
  if (k + 1 < heard.size()) {
    EXPECT_LT(heard[k + 1].clipTime, 0.05f) << "from its start";
  }
  size_t full = k;
  while (full < heard.size() && heard[full].volume < 1) ++full;
  ASSERT_LT(full, heard.size()) << "the new tune never reached full volume";
  // (The fade-out's last step may still land on the first frame of the new
  // tune and take back the fade-in's first, inaudible step.)
  for (size_t i = k + 1; i <= full; ++i)
    EXPECT_GE(heard[i].volume, heard[i - 1].volume - 0.01f) << "at " << heard[i].at;
  const float fade_in = heard[full].at - heard[k].at;
  EXPECT_GT(fade_in, 2.8f) << "a fade-in from silence takes about 3.3 s";
  EXPECT_LT(fade_in, 3.8f);
}

TEST_F(ShippedMusic, MenuToMissionAndBackChangeTheTuneWithFades) {
  ASSERT_EQ(world.SwitchSceneNow(*world.FindScene("MainMenu")), "");
  Frames(2);
  Press("UiRoot/PrivacyPanel/Card/Agree");  // a first run asks for consent first
  Frames(30);
  ASSERT_NE(Music(), nullptr);
  ASSERT_EQ(Music()->clip->name(), "menu_music.ogg");
  ASSERT_FLOAT_EQ(Music()->volume, 1);

  auto into_mission = PressAndListen("UiRoot/MenuPanel/QuickPlay", 5);
  EXPECT_EQ(world.activeSceneName(), "Mission1") << "the fade does not hold the scene back";
  ExpectFadedChange(into_mission, "menu_music.ogg", "level_music.ogg");

  Press("PlayScreen/PauseButton");
  Frames(2);
  auto back = PressAndListen("PauseScreen/MenuButton", 5);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
  ExpectFadedChange(back, "level_music.ogg", "menu_music.ogg");
}

// The loudest moment of a mission: a dog biting the cat (its bite heard
// twice at once, at the dog's place and from the dog's own speaker) over
// the level tune, with the cat's catch squeak on top. The sounds' own levels
// keep the mix under the ceiling, so the master limiter never has to act.
TEST_F(ShippedMusic, ABiteOverTheLevelTuneStaysUnderTheMixCeiling) {
  ASSERT_EQ(world.SwitchSceneNow(*world.FindScene("MainMenu")), "");
  Frames(2);
  Press("UiRoot/PrivacyPanel/Card/Agree");
  Frames(2);
  Press("UiRoot/MenuPanel/QuickPlay");
  Frames(5 * 60);  // the level tune is in at full volume
  auto& audio = world.GetService<eng::AudioService>();
  eng::SceneObject* cat = world.FindTagged("Player");
  eng::SceneObject* dog = world.FindNamed("Dog A");
  eng::SceneObject* rat = world.FindNamed("Rat Gray 1");
  ASSERT_TRUE(cat && dog && rat);
  ASSERT_GE(Music()->volume, 1);
  cat->transform().SetPosition(dog->transform().position() + eng::Vec3{1.2f, 0.05f, 0});
  int bites = 0;
  float loudest = 0;
  for (int i = 0; i < 6 * 60; ++i) {
    if (i == 150) cat->transform().SetPosition(rat->transform().position() + eng::Vec3{0, 0.05f, 0});
    if (i == 152) cat->transform().SetPosition(dog->transform().position() + eng::Vec3{1.2f, 0.05f, 0});
    world.Frame(kDt);
    for (const auto& p : audio.playLog()) bites += p.clip == "dog_bite.wav" && p.frame == world.clock.frames - 1;
    loudest = std::max(loudest, audio.mixLoad());
    ASSERT_LE(audio.mixPeakBound(), eng::AudioService::kMixCeiling + 1e-5f) << "frame " << i;
  }
  EXPECT_GE(bites, 4) << "two bite sounds (at the dog and on it) every 2 s of biting";
  EXPECT_GT(loudest, 0.5f) << "the bite and the tune were both heard";
  EXPECT_LE(loudest, eng::AudioService::kMixCeiling) << "the sounds' own levels fit; the limiter had to act";
  EXPECT_FLOAT_EQ(audio.limiterGain(), 1);
}

}  // namespace
