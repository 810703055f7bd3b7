// The cat's health in a mission scene: the start value, the slider and its
// colour, the sound switch it applies, and the banners it hides.
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/ui.h"
#include "game/missions/game_manager_my.h"
#include "mission_world.h"

namespace missions_test {
namespace {

using game::GameManagerMy;

// Checks what GameManagerMy does to the health, the slider, the sound and the banners. Tests call
// MakeHealth themselves, because part of the work is done when the component is created, before
// any frame: the sound switch is applied and the banners are hidden. The first frame then sets the
// static PlayerHealth to 1000 and the clock rate to 1. A health value for a test must therefore be
// written after that frame, or it is lost.
class HealthTest : public MissionWorld {
 protected:
  GameManagerMy* MakeHealth() {
    eng::SceneObject* bar = world.CreateObject("HealthSlider");
    slider = bar->Attach<eng::Slider>();
    // The range runs from empty to full health, so a health of -25 is shown as 0.
    slider->minValue = 0;
    slider->maxValue = 1000;
    eng::SceneObject* fill_object = world.CreateObject("Fill", bar);
    fill = fill_object->Attach<eng::Image>();
    GameManagerMy* health = world.CreateObject("GameManager")->Attach<GameManagerMy>();
    health->playerhealthSlider = slider;
    health->sliderImage = fill;
    return health;
  }
  eng::Slider* slider = nullptr;
  eng::Image* fill = nullptr;
};

TEST_F(HealthTest, FirstFrameSetsFullHealthAndRestoresTime) {
  GameManagerMy::PlayerHealth = -40;  // what the last scene left
  world.clock.rate = 0;               // left paused
  MakeHealth();
  Frames(1);
  EXPECT_EQ(GameManagerMy::PlayerHealth, 1000);
  EXPECT_EQ(world.clock.rate, 1);
  EXPECT_EQ(slider->value, 1000);
  EXPECT_EQ(LogCount("PlayerHealth1000"), 1u) << "one line per frame, no separator";
}

struct ColourCase {
  const char* name;
  int health;
  bool red;
  float shown;
};
class HealthColourTest : public HealthTest, public testing::WithParamInterface<ColourCase> {};

TEST_P(HealthColourTest, FillTurnsRedBelowAThird) {
  MakeHealth();
  Frames(1);
  // Written after the first frame, which would have put it back to 1000.
  GameManagerMy::PlayerHealth = GetParam().health;
  Frames(1);
  const eng::Color expected = GetParam().red ? eng::Color(1, 0, 0, 1) : eng::Color(0, 1, 0, 1);
  EXPECT_EQ(fill->color, expected);
  EXPECT_EQ(slider->value, GetParam().shown);
  // The first frame has already logged 1000, so the Full row finds that line twice and the other
  // rows find theirs once.
  EXPECT_EQ(LogCount("PlayerHealth" + std::to_string(GetParam().health)), GetParam().health == 1000 ? 2u : 1u);
}

// 333 is still green and 332 is red, so the change lies at 333 and not at the exact third, 333.3.
INSTANTIATE_TEST_SUITE_P(Health, HealthColourTest,
                         testing::Values(ColourCase{"Full", 1000, false, 1000}, ColourCase{"Third", 333, false, 333},
                                         ColourCase{"BelowThird", 332, true, 332}, ColourCase{"Zero", 0, true, 0},
                                         ColourCase{"Negative", -25, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SoundCase {
  const char* name;
  const char* stored;  // nullptr: no key
  const char* written;
  float volume;
};
class HealthSoundTest : public HealthTest, public testing::WithParamInterface<SoundCase> {};

TEST_P(HealthSoundTest, SoundSwitchIsNormalisedAndApplied) {
  if (GetParam().stored) prefs->SetString("SoundOn", GetParam().stored);
  // Half volume is none of the expected results, so a 0 or 1 must come from the component. It is
  // set again below to catch the second time the switch is applied.
  world.GetService<eng::AudioService>().SetMasterVolume(0.5f);
  MakeHealth();
  EXPECT_EQ(Stored("SoundOn"), GetParam().written);
  EXPECT_EQ(world.GetService<eng::AudioService>().masterVolume(), GetParam().volume);
  world.GetService<eng::AudioService>().SetMasterVolume(0.5f);
  Frames(1);
  EXPECT_EQ(world.GetService<eng::AudioService>().masterVolume(), GetParam().volume)
      << "applied again before the first frame";
}

// Of these values just the exact "False" mutes; a missing key and "false" are both written back as
// "True".
INSTANTIATE_TEST_SUITE_P(Health, HealthSoundTest,
                         testing::Values(SoundCase{"Missing", nullptr, "True", 1},
                                         SoundCase{"Off", "False", "False", 0}, SoundCase{"On", "True", "True", 1},
                                         SoundCase{"LowerCaseFalse", "false", "True", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HealthTest, HidesBannersWhenCreatedOnlyWithTheKit) {
  MakeHealth();
  EXPECT_TRUE(AdAsks(world).empty()) << "no kit, no request and no line";
  MakeAdKit();
  // A new component for each step: the request is made at creation, so the list grows by one entry
  // each time.
  MakeHealth();
  EXPECT_EQ(AdAsks(world), std::vector<std::string>{"hide banners"});
  world.device().SetReachable(false);
  MakeHealth();
  EXPECT_EQ(AdAsks(world), (std::vector<std::string>{"hide banners", "offline"}));
}

}  // namespace
}  // namespace missions_test
