// Play feedback: a bite's red edges and camera throw (none while paused,
// and the camera comes back to where the follow camera put it), the rat
// counter's bump on a catch, and the health bar's pulse below a third.
#include "game/overlays/play_feedback.h"

#include <cmath>

#include "engine/ui.h"
#include "support/overlay_world.h"

namespace {

using game::CameraShake;
using game::PlayFeedback;
using Health = game::GameManagerMyGameWide;
using Catches = game::Mission1ManagerGameWide;

class FeedbackTest : public test_support::OverlayWorld {
 protected:
  FeedbackTest() {
    Health::PlayerHealth = 1000;
    eng::SceneObject* screen = world.CreateObject("PlayScreen");
    counter = world.CreateObject("ProgressText", screen)->Attach<eng::Text>();
    counter->fontSize = 40;
    fill = world.CreateObject("Fill", screen)->Attach<eng::Image>();
    fill->color = eng::Color(1, 0, 0, 1);
    camera = world.CreateObject("Main Camera");
    camera->transform().SetPosition(kPlaced);
    shake = camera->Attach<CameraShake>();
    feedback = world.CreateObject("GameManager")->Attach<PlayFeedback>();
    feedback->counter = counter;
    feedback->healthFill = fill;
    Frames(1);
  }
  // The red edges in the last frame's drawing: their opacity, or -1 when not drawn.
  float EdgesOpacity() const {
    for (const eng::GuiDrawOp& op : gui.drawList())
      if (op.kind == eng::GuiDrawOp::Kind::Image && op.texture && op.texture->name() == "bite edges") {
        EXPECT_EQ(op.rect, (eng::Rect{0, 0, 1280, 720})) << "over the whole screen";
        return op.color.a;
      }
    return -1;
  }
  // Frames of `dt` for `seconds`, a bite in each when `biting`.
  void Play(float seconds, bool biting, float dt = kDt) {
    for (int i = 0; i * dt < seconds - 1e-4f; ++i) {
      if (biting) Health::PlayerHealth -= 1;
      world.Frame(dt);
    }
  }
  float Thrown() const { return eng::Length(camera->transform().position() - kPlaced); }

  static constexpr eng::Vec3 kPlaced{0, 5, -10};
  eng::Text* counter = nullptr;
  eng::Image* fill = nullptr;
  eng::SceneObject* camera = nullptr;
  CameraShake* shake = nullptr;
  PlayFeedback* feedback = nullptr;
};

TEST_F(FeedbackTest, ABiteFlashesTheEdgesWhileItLastsAndTheyFadeAfter) {
  EXPECT_EQ(EdgesOpacity(), -1) << "nothing before a bite";
  Play(0.5f, true);
  EXPECT_FLOAT_EQ(feedback->flash(), 1);
  EXPECT_FLOAT_EQ(EdgesOpacity(), feedback->flashOpacity);
  Play(feedback->flashSeconds / 2, false);
  EXPECT_NEAR(feedback->flash(), 0.5f, 0.05f);
  EXPECT_NEAR(EdgesOpacity(), feedback->flashOpacity / 2, 0.05f);
  Play(feedback->flashSeconds / 2 + 0.05f, false);
  EXPECT_EQ(EdgesOpacity(), -1) << "gone once faded";
}

TEST_F(FeedbackTest, ABiteThrowsTheCameraWhichSettlesWhereTheFollowCameraPutIt) {
  Play(kDt, true);
  EXPECT_GT(shake->size(), 0);
  Frames(1);
  EXPECT_GT(Thrown(), 0.005f) << "thrown off its place";
  EXPECT_LT(Thrown(), feedback->shakeSize * 1.3f) << "only a little";
  Play(0.6f, false);
  EXPECT_EQ(shake->size(), 0);
  EXPECT_LT(Thrown(), 1e-5f) << "no throw is left behind: nothing else moved this camera";
}

// The throw dies away in game time, whatever the frame rate.
TEST_F(FeedbackTest, TheThrowSettlesInTheSameGameTimeAtAnyFrameRate) {
  std::vector<float> left;
  for (float dt : {1.0f / 30, 1.0f / 60, 1.0f / 120}) {
    shake->Kick(0.1f);
    Play(0.1f, false, dt);
    left.push_back(shake->size());
    Play(1, false);
  }
  EXPECT_NEAR(left[0], left[1], 0.002f);
  EXPECT_NEAR(left[1], left[2], 0.002f);
  EXPECT_GT(left[1], 0.005f);
  EXPECT_LT(left[1], 0.05f);
}

TEST_F(FeedbackTest, WhilePausedABiteShowsNothingAndTheCameraStaysStill) {
  world.clock.rate = 0;
  Play(0.5f, true);
  EXPECT_EQ(feedback->flash(), 0);
  EXPECT_EQ(EdgesOpacity(), -1);
  EXPECT_EQ(shake->size(), 0);
  EXPECT_LT(Thrown(), 1e-6f);
  world.clock.rate = 1;
  Frames(1);
  EXPECT_EQ(feedback->flash(), 0) << "bites taken during the pause are not shown after it";
}

TEST_F(FeedbackTest, ACatchBumpsTheRatCounterAndItComesBackToItsSize) {
  Catches::deathCounter += 1;
  Frames(1);
  EXPECT_EQ(counter->fontSize, 56) << "40 and two fifths at the top of the bump";
  Frames(6);
  EXPECT_GT(counter->fontSize, 40);
  EXPECT_LT(counter->fontSize, 56);
  Play(feedback->bumpSeconds, false);
  EXPECT_EQ(counter->fontSize, 40);
  Catches::deathCounter = 0;  // a mission starting again is no catch
  Frames(1);
  EXPECT_EQ(counter->fontSize, 40);
}

struct PulseCase {
  const char* name;
  int health;
  bool pulses;
};
class PulseTest : public FeedbackTest, public testing::WithParamInterface<PulseCase> {};

TEST_P(PulseTest, TheBarPulsesBelowAThirdOfTheStartHealth) {
  Health::PlayerHealth = GetParam().health;
  Frames(1);
  EXPECT_EQ(feedback->pulsing(), GetParam().pulses);
  // The fill goes from the bar's red to a paler red and back about twice a second.
  float palest = 0, reddest = 1;
  for (int i = 0; i < 30; ++i) {
    fill->color = eng::Color(1, 0, 0, 1);  // as the health writes it every frame
    Frames(1);
    palest = std::max(palest, fill->color.g);
    reddest = std::min(reddest, fill->color.g);
  }
  if (GetParam().pulses) {
    EXPECT_GT(palest, 0.45f);
    EXPECT_LT(reddest, 0.05f);
  } else {
    EXPECT_EQ(palest, 0) << "the bar keeps its own colour";
  }
}

INSTANTIATE_TEST_SUITE_P(Health, PulseTest,
                         testing::Values(PulseCase{"Full", 1000, false}, PulseCase{"AtAThird", 333, false},
                                         PulseCase{"JustBelow", 332, true}, PulseCase{"Gone", -5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
