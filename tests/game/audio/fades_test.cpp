// The four fades: how long each lasts from a given volume, where it ends,
// what it logs; and how fades and the music meet the pause (time scale 0).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "audio_world.h"
#include "game/audio/audio_fade_in_out.h"

namespace {

using audio_test::AudioWorld;
using audio_test::kDt;
using game::AudioFadeInOut;

using FadeFn = eng::Routine (*)(eng::Ref<eng::Speaker>, float);

struct FadeCase {
  const char* name;
  FadeFn fade;
  float start_volume;
  float fade_time;
  float seconds;    // how long until it ends (about, within two frames)
  bool ends_above;  // the bound is approached from below (fade-ins)
  float bound;
  const char* volume_line;  // "" for the fade-outs, which log nothing
};

class Fades : public AudioWorld, public testing::WithParamInterface<FadeCase> {};

TEST_P(Fades, LastAsLongAsTheirRateGivesAndLogAsTheyGo) {
  const FadeCase& c = GetParam();
  eng::Speaker* source = Source("Music", audio_test::Clip("tune", 30), c.start_volume);
  source->Play();
  Frames(1);
  StartInFrame([&] { return c.fade(source, c.fade_time); });  // first step in this frame
  const double started = world.clock.time;
  FramesUntilIdle();
  EXPECT_NEAR(world.clock.time - started, c.seconds, 2 * kDt) << c.name;
  if (c.ends_above)
    EXPECT_GE(source->volume, c.bound) << c.name;
  else
    EXPECT_LE(source->volume, c.bound) << c.name;
  const bool logs = std::string(c.volume_line).size() > 0;
  EXPECT_EQ(Lines(c.volume_line), logs ? 1u : 0u) << c.name;
  // One "StartIt" per step, one step per frame of the fade.
  if (logs)
    EXPECT_NEAR(Lines("StartIt") * kDt, c.seconds, 2 * kDt) << c.name;
  else
    EXPECT_EQ(Lines("StartIt"), 0u) << c.name;
}

// A fade-in from v reaches its bound after (bound - v) * FadeTime / (v + 0.15) s;
// a fade-out takes FadeTime whatever it starts from.
INSTANTIATE_TEST_SUITE_P(
    Table, Fades,
    testing::Values(FadeCase{"OutFullFromOne", &AudioFadeInOut::FadeOutFull, 1.0f, 0.5f, 0.5f, false, 0.0f, ""},
                    FadeCase{"OutFullFromAQuarter", &AudioFadeInOut::FadeOutFull, 0.25f, 0.5f, 0.5f, false, 0.0f, ""},
                    FadeCase{"OutHalfFromOne", &AudioFadeInOut::FadeOutHalf, 1.0f, 0.5f, 0.25f, false, 0.5f, ""},
                    FadeCase{"InFullFromSilence", &AudioFadeInOut::FadeInFull, 0.0f, 0.5f, 1.0f * 0.5f / 0.15f, true,
                             1.0f, "Volume0.15"},
                    FadeCase{"InFullFromHalf", &AudioFadeInOut::FadeInFull, 0.5f, 0.5f, 0.5f * 0.5f / 0.65f, true, 1.0f,
                             "Volume0.65"},
                    FadeCase{"InHalfFromSilence", &AudioFadeInOut::FadeInHalf, 0.0f, 0.5f, 0.5f * 0.5f / 0.15f, true,
                             0.5f, "Volume0.15"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fades that have nothing to do end in the frame they start, without a step.
struct AtOnceCase {
  const char* name;
  FadeFn fade;
  float volume;
  const char* volume_line;
};
class FadesAtTheirBound : public AudioWorld, public testing::WithParamInterface<AtOnceCase> {};

TEST_P(FadesAtTheirBound, EndAtOnce) {
  const AtOnceCase& c = GetParam();
  eng::Speaker* source = Source("Music", audio_test::Clip("tune", 5), c.volume);
  Frames(1);
  StartInFrame([&] { return c.fade(source, 0.5f); });
  EXPECT_EQ(world.RoutineCount(), 0u) << "ended in the frame it started";
  EXPECT_FLOAT_EQ(source->volume, c.volume) << "no step taken";
  EXPECT_EQ(Lines("StartIt"), 0u);
  EXPECT_EQ(Lines(c.volume_line), std::string(c.volume_line).empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, FadesAtTheirBound,
                         testing::Values(AtOnceCase{"InFullAtOne", &AudioFadeInOut::FadeInFull, 1.0f, "Volume1.15"},
                                         AtOnceCase{"InFullAboveOne", &AudioFadeInOut::FadeInFull, 1.5f, "Volume1.65"},
                                         AtOnceCase{"InHalfAtHalf", &AudioFadeInOut::FadeInHalf, 0.5f, "Volume0.65"},
                                         AtOnceCase{"OutFullAtSilence", &AudioFadeInOut::FadeOutFull, 0.0f, ""},
                                         AtOnceCase{"OutHalfBelowHalf", &AudioFadeInOut::FadeOutHalf, 0.3f, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioWorld, AFadeWithoutFadeTimeGoesTheWholeWayInOneStep) {
  for (FadeFn fade : {&AudioFadeInOut::FadeOutFull, &AudioFadeInOut::FadeInFull}) {
    eng::Speaker* source = Source("Music", audio_test::Clip("tune", 5), fade == &AudioFadeInOut::FadeInFull ? 0 : 1);
    Frames(1);
    StartInFrame([&] { return fade(source, 0); });
    Frames(1);
    EXPECT_EQ(world.RoutineCount(), 0u);
    EXPECT_TRUE(std::isfinite(source->volume));
    EXPECT_FLOAT_EQ(source->volume, fade == &AudioFadeInOut::FadeInFull ? 1.0f : 0.0f);
  }
}

TEST_F(AudioWorld, AFadeEndsWhenItsSourceIsDestroyed) {
  eng::Speaker* source = Source("Music", audio_test::Clip("tune", 5), 1);
  NewRunner()->StartRoutine(AudioFadeInOut::FadeOutFull(source, 2));
  Frames(3);
  world.Destroy(source->sceneObject());
  Frames(2);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

// The pause stops the game's clock: fades hold where they are and go on
// afterwards. The music itself is sound and keeps playing through the pause
// (the pause screen is not silent), counted on the real frame time.
TEST_F(AudioWorld, ThePauseHoldsAFadeWhileTheMusicPlaysOn) {
  eng::Speaker* source = Source("Music", audio_test::Clip("tune", 30), 0);
  source->Play();
  Frames(1);
  StartInFrame([&] { return AudioFadeInOut::FadeInFull(source, 0.5f); });
  const double started = world.clock.time;
  Frames(60);  // 1 s of the 3.3 s
  const float held = source->volume;
  ASSERT_GT(held, 0.2f);
  ASSERT_LT(held, 0.5f);
  const float music_time = source->time();

  world.clock.rate = 0;
  Frames(120);  // 2 s paused
  EXPECT_FLOAT_EQ(source->volume, held) << "the fade holds";
  EXPECT_EQ(world.RoutineCount(), 1u) << "and is still there";
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time() - music_time, 2.0f, 2 * kDt) << "the music went on in real time";

  world.clock.rate = 1;
  FramesUntilIdle();
  EXPECT_NEAR(world.clock.time - started, 0.5f / 0.15f, 2 * kDt) << "game time: the pause did not count";
  EXPECT_GE(source->volume, 1.0f);
}

}  // namespace
