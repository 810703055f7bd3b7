// The clip player: wrap modes, play and stop, cross-fades, layers, time scale.
#include "anim_fixture.h"

namespace {

using animtest::AnimWorld;
using animtest::SlideX;
using eng::ClipPlayer;
using eng::ClipWrap;
using eng::PlayScope;

// ---------------------------------------------------------------------------
// Wrap modes. The tail slides x 0 -> 10 over 1 s; frames of 0.25 s, the first
// frame after Play shows time 0, so frame n shows time (n - 1) / 4.

struct WrapCase {
  // Becomes part of the test's name, so it must be unique in its list and made of letters, digits
  // or underscores.
  const char* label;
  // Given to the clip itself; it counts when state_wrap is Default.
  ClipWrap clip_wrap;
  ClipWrap state_wrap;
  // Includes the frame that shows time 0: 3 frames reach 0.5 s, 5 reach 1 s and 7 reach 1.5 s.
  int frames;
  float x;  // where the tail is after those frames
  bool playing;
  // The track's own time, which is not wrapped or held: a loop reads 1.5 after 1.5 s, while Once
  // goes back to 0 when it ends.
  float state_time;
};

// AnimWorld is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class WrapModes : public AnimWorld, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapModes, PoseAndPlayingAroundTheEnd) {
  const WrapCase& c = GetParam();
  auto* anim = cat_->Attach<ClipPlayer>();
  anim->AddClip(SlideX("slide", 0, 10, 1, c.clip_wrap), "slide");
  // The track exists once AddClip has run, so the mode is set after that and before Play.
  anim->Track("slide")->wrapMode = c.state_wrap;
  ASSERT_TRUE(anim->Play("slide"));
  Frames(c.frames, 0.25f);
  // Pose and time are checked apart because they part ways at the end of Once: the tail stays at
  // 10 while the time is back at 0.
  EXPECT_NEAR(TailX(), c.x, 1e-4f);
  EXPECT_EQ(anim->IsPlaying("slide"), c.playing);
  EXPECT_EQ(anim->isPlaying(), c.playing);
  EXPECT_NEAR(anim->Track("slide")->time, c.state_time, 1e-4f);
}

// The modes differ at and after 1 s. Loop shows the start again at 1 s (x 0) and 1.5 s as 0.5 s (x
// 5). HoldLast keeps x 10 and goes on playing. Once keeps x 10 too, but stops.
INSTANTIATE_TEST_SUITE_P(
    Anim, WrapModes,
    ::testing::Values(
        WrapCase{"OnceBefore", ClipWrap::Default, ClipWrap::Once, 3, 5, true, 0.5f},
        WrapCase{"OnceAtEnd", ClipWrap::Default, ClipWrap::Once, 5, 10, false, 0},  // last frame shown, then rewound
        WrapCase{"OnceAfter", ClipWrap::Default, ClipWrap::Once, 7, 10, false, 0},  // the tail keeps the last frame
        WrapCase{"LoopBefore", ClipWrap::Default, ClipWrap::Loop, 3, 5, true, 0.5f},
        WrapCase{"LoopAtEnd", ClipWrap::Default, ClipWrap::Loop, 5, 0, true, 1.0f},
        WrapCase{"LoopAfter", ClipWrap::Default, ClipWrap::Loop, 7, 5, true, 1.5f},
        WrapCase{"ClampBefore", ClipWrap::Default, ClipWrap::HoldLast, 3, 5, true, 0.5f},
        WrapCase{"ClampAtEnd", ClipWrap::Default, ClipWrap::HoldLast, 5, 10, true, 1.0f},
        WrapCase{"ClampAfter", ClipWrap::Default, ClipWrap::HoldLast, 7, 10, true, 1.5f},
        // A state left at Default takes the clip's mode, and Once if the clip has none.
        WrapCase{"ClipLoopAfter", ClipWrap::Loop, ClipWrap::Default, 7, 5, true, 1.5f},
        WrapCase{"NeitherAfter", ClipWrap::Default, ClipWrap::Default, 7, 10, false, 0},
        // The state's own mode wins over the clip's.
        WrapCase{"StateOverClip", ClipWrap::Loop, ClipWrap::HoldLast, 7, 10, true, 1.5f}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Play, Stop, IsPlaying, length

TEST_F(AnimWorld, PlayStopsOnlyItsOwnLayerUnlessToldToStopAll) {
  auto* anim = cat_->Attach<ClipPlayer>();
  anim->AddClip(SlideX("walk", 0, 1, 2), "walk");
  anim->AddClip(SlideX("run", 0, 1, 3), "run");
  // There is no Ears object in this world. That does not matter here, as no frame runs and the
  // test looks at what is playing, not at poses.
  anim->AddClip(SlideX("ears", 0, 1, 1, ClipWrap::Loop, "Ears"), "ears");
  anim->Track("ears")->layer = 1;

  EXPECT_FALSE(anim->isPlaying());
  // A track's length is that of its clip, which SlideX sets by its last key.
  EXPECT_FLOAT_EQ(anim->Track("walk")->length(), 2.0f);
  EXPECT_FLOAT_EQ((*anim)["run"]->length(), 3.0f);

  anim->Play("walk");
  anim->Play("ears");
  EXPECT_TRUE(anim->IsPlaying("walk"));
  // Walk and run share a layer, so starting one stops the other at once, without a fade and
  // without waiting for a frame.
  anim->Play("run");
  EXPECT_FALSE(anim->IsPlaying("walk"));
  EXPECT_TRUE(anim->IsPlaying("run"));
  EXPECT_TRUE(anim->IsPlaying("ears"));  // another layer

  // Everything reaches over layers, so ears on layer 1 stops as well as run.
  anim->Play("walk", PlayScope::Everything);
  EXPECT_TRUE(anim->IsPlaying("walk"));
  EXPECT_FALSE(anim->IsPlaying("run"));
  EXPECT_FALSE(anim->IsPlaying("ears"));

  anim->Stop();
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimWorld, StopRewindsAndPlayAgainRunsOnOrRestarts) {
  auto* anim = cat_->Attach<ClipPlayer>();
  anim->AddClip(SlideX("slide", 0, 10, 1, ClipWrap::Loop), "slide");
  anim->Play("slide");
  // The three frames show 0, 0.25 and 0.5 s.
  Frames(3, 0.25f);
  EXPECT_NEAR(anim->Track("slide")->time, 0.5f, 1e-5f);
  anim->Play("slide");  // already playing: runs on
  world_.Frame(0.25f);
  EXPECT_NEAR(anim->Track("slide")->time, 0.75f, 1e-5f);
  anim->Stop("slide");
  EXPECT_FALSE(anim->IsPlaying("slide"));
  // Stop sets the time back itself; no frame has to run first.
  EXPECT_EQ(anim->Track("slide")->time, 0);
  anim->Play("slide");
  // After a stop, the first frame shows time 0 again instead of going on from 0.75 s.
  world_.Frame(0.25f);
  EXPECT_NEAR(TailX(), 0, 1e-5f);  // from the start
}

TEST_F(AnimWorld, UnknownClipIsRefusedAndLogged) {
  auto* anim = cat_->Attach<ClipPlayer>();
  // Play and BlendTo report an unknown name by returning false, and Track returns null, so a
  // caller must test the track before using it.
  EXPECT_FALSE(anim->Play("fly"));
  EXPECT_FALSE(anim->BlendTo("fly"));
  EXPECT_EQ(anim->Track("fly"), nullptr);
  EXPECT_TRUE(world_.log.Contains("ClipPlayer on Cat: no clip \"fly\" to play"));
}

TEST_F(AnimWorld, PlaysDefaultClipFromFilesWhenEnabled) {
  WriteClip("wag", R"({"wrapMode": "Loop", "curves": [{"path": "Tail", "position": [
      {"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [4, 0, 0]}]}]})");
  auto* anim = cat_->Attach<ClipPlayer>();  // woke with no clips; fields filled in afterwards
  anim->clips = {"wag"};
  anim->clip = "wag";
  // Setting the fields starts nothing by itself. Switching the cat off and on enables the player
  // again, and that is when it looks at `clip`.
  cat_->SetActiveOwn(false);
  cat_->SetActiveOwn(true);  // enabling again plays `clip` automatically
  // The third frame shows 0.5 s, half way from 0 to 4, so x is 2.
  Frames(3, 0.25f);
  EXPECT_TRUE(anim->IsPlaying("wag"));
  EXPECT_NEAR(TailX(), 2, 1e-5f);
}

TEST_F(AnimWorld, BrokenClipFileIsLoggedWithFileAndKey) {
  WriteClip("wag", R"({"curves": [{"path": "Tail", "position": [{"time": "soon", "value": [0, 0, 0]}]}]})");
  auto* anim = cat_->Attach<ClipPlayer>();
  anim->clips = {"wag"};
  // Play reads the file itself, so the error is in the log before a frame has run.
  EXPECT_FALSE(anim->Play("wag"));
  EXPECT_TRUE(world_.log.Contains("ClipPlayer on Cat: " + ClipPath("wag") +
                                  ": curves[0] (\"Tail\").position[0].time: expected a number"));
  // The frame gives the player a chance to try the file again; the count must still be 1.
  world_.Frame(0.1f);
  EXPECT_EQ(world_.log.Count("ClipPlayer on Cat: " + ClipPath("wag") +
                             ": curves[0] (\"Tail\").position[0].time: expected a number"),
            1u);  // reported once, not every frame
}

TEST_F(AnimWorld, MissingPartIsReportedOnceAndOthersStillMove) {
  auto clip = SlideX("slide", 0, 10, 1, ClipWrap::Loop);
  // No Wing exists under the cat. The curve that cannot be bound must not stop the Tail curve in
  // the same clip, and three frames must log one line, not three.
  clip->curves.push_back({"Wing", {{0, {1, 1, 1}}}, {}, {}});
  auto* anim = cat_->Attach<ClipPlayer>();
  anim->AddClip(clip, "slide");
  anim->Play("slide");
  Frames(3, 0.25f);
  EXPECT_NEAR(TailX(), 5, 1e-5f);
  EXPECT_EQ(world_.log.Count("ClipPlayer on Cat: no part \"Wing\" under Cat to animate"), 1u);
}

// ---------------------------------------------------------------------------
// Clips are bound to their parts once; the parts behind a binding may still
// come and go, and a clip may be given again under its name.

struct PartChange {
  const char* label;
  // The tail comes in by reference to the fixture's pointer, so a change can point it at a new
  // object and TailX then reads that one.
  void (*change)(eng::World&, eng::SceneObject* cat, eng::SceneObject*& tail);
  float x;  // where the tail (the one there now) is afterwards
};

// Each case runs the same slide to 0.25 s, changes the parts or the clip, and looks at the frame
// for 0.5 s.
class BoundParts : public AnimWorld, public ::testing::WithParamInterface<PartChange> {};

TEST_P(BoundParts, ThePoseFollowsThePartsThereNow) {
  auto* anim = cat_->Attach<ClipPlayer>();
  anim->AddClip(SlideX("slide", 0, 10, 1, ClipWrap::Loop), "slide");
  anim->Play("slide");
  // These frames bind the clip to the first tail, so the change that follows meets a binding
  // already in use.
  Frames(2, 0.25f);  // times 0 and 0.25
  ASSERT_NEAR(TailX(), 2.5f, 1e-5f);
  GetParam().change(world_, cat_, tail_);
  Frames(1, 0.25f);  // time 0.5
  EXPECT_NEAR(TailX(), GetParam().x, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Anim, BoundParts,
    ::testing::Values(PartChange{"TailReplaced",
                                 [](eng::World& w, eng::SceneObject* cat, eng::SceneObject*& tail) {
                                   // The old tail must be gone before the next frame, or the
                                   // binding would stay with it as in the renamed case. With it
                                   // gone, the new "Tail" is found and moved to x 5.
                                   w.DestroyAtOnce(tail);
                                   tail = w.CreateObject("Tail", cat);
                                 },
                                 5},
                      PartChange{"TailRenamedAndAnotherMade",
                                 [](eng::World& w, eng::SceneObject* cat, eng::SceneObject*& tail) {
                                   tail->name = "Stump";  // the bound object keeps moving while it lives...
                                   // Made at x 0 and not bound to anything, so 0 is what the test
                                   // expects to read.
                                   tail = w.CreateObject("Tail", cat);
                                 },
                                 0},  // ...so the new "Tail" is left alone
                      PartChange{"ClipGivenAgainMovesOtherParts",
                                 [](eng::World& w, eng::SceneObject* cat, eng::SceneObject*& tail) {
                                   w.CreateObject("Ears", cat);
                                   // The same name now stands for a clip that moves Ears. A
                                   // binding kept from the old clip would go on writing to the
                                   // tail and put it at 5.
                                   cat->Get<ClipPlayer>()->AddClip(SlideX("slide", 0, 100, 1, ClipWrap::Loop, "Ears"),
                                                                   "slide");
                                   // A value that neither clip would give at 0.5 s, so reading it
                                   // back proves the tail was not written.
                                   tail->transform().localPosition.x = -3;
                                 },
                                 -3}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AnimWorld, APartMadeAfterTheClipStartedMovesOnceItIsThere) {
  auto clip = SlideX("slide", 0, 10, 1, ClipWrap::Loop);
  clip->curves.push_back({"Wing", {{0, {0, 0, 0}}, {1, {0, 4, 0}}}, {}, {}});
  auto* anim = cat_->Attach<ClipPlayer>();
  anim->AddClip(clip, "slide");
  anim->Play("slide");
  // Wing is missing in both frames, which is when the single log line is written. The player must
  // go on looking for the part after that report.
  Frames(2, 0.25f);
  eng::SceneObject* wing = world_.CreateObject("Wing", cat_);
  Frames(1, 0.25f);
  // Wing joins at the clip's current time, not at its start: 0.5 s of a slide from 0 to 4 gives y
  // 2.
  EXPECT_NEAR(wing->transform().localPosition.y, 2, 1e-5f);
  EXPECT_NEAR(TailX(), 5, 1e-5f);
  EXPECT_EQ(world_.log.Count("ClipPlayer on Cat: no part \"Wing\" under Cat to animate"), 1u);
}

// ---------------------------------------------------------------------------
// Cross-fades: walk holds the tail at x 10, run at x 20; a 0.4 s fade.

struct FadeCase {
  const char* label;
  // Handed to BlendTo; it decides whether the fade ends the clips on other layers too.
  PlayScope mode;
  bool other_layer_survives;
};

class CrossFades : public AnimWorld, public ::testing::WithParamInterface<FadeCase> {
 protected:
  void SetUp() override {
    AnimWorld::SetUp();
    anim_ = cat_->Attach<ClipPlayer>();
    // Both keys of walk are 10 and both of run are 20, so the tail's x does not depend on time and
    // shows the mix of weights directly.
    anim_->AddClip(SlideX("walk", 10, 10, 1, ClipWrap::Loop), "walk");
    anim_->AddClip(SlideX("run", 20, 20, 1, ClipWrap::Loop), "run");
    anim_->AddClip(SlideX("ears", 0, 1, 1, ClipWrap::Loop, "Ears"), "ears");
    // On its own layer, ears is outside a fade of scope Layer and inside one of scope Everything.
    anim_->Track("ears")->layer = 1;
    anim_->Play("walk");
    anim_->Play("ears");
    // Puts walk on the tail at full weight before any fade begins.
    world_.Frame(0.1f);
  }
  ClipPlayer* anim_ = nullptr;
};

TEST_P(CrossFades, AfterTheFadeOnlyTheTargetPlaysAtFullWeight) {
  ASSERT_TRUE(anim_->BlendTo("run", 0.4f, GetParam().mode));
  world_.Frame(0.2f);  // half way
  // 0.5 x 10 + 0.5 x 20 = 15.
  EXPECT_NEAR(TailX(), 15, 1e-3f);
  EXPECT_NEAR(anim_->Track("run")->weight, 0.5f, 1e-5f);
  EXPECT_NEAR(anim_->Track("walk")->weight, 0.5f, 1e-5f);
  // The clip fading out counts as playing until its weight reaches 0.
  EXPECT_TRUE(anim_->IsPlaying("walk"));

  // Brings the fade to its full 0.4 s. The weights must land on exactly 1 and 0, and the old clip
  // must be stopped and rewound, not just silent.
  world_.Frame(0.2f);
  EXPECT_TRUE(anim_->IsPlaying("run"));
  EXPECT_FALSE(anim_->IsPlaying("walk"));
  EXPECT_EQ(anim_->Track("run")->weight, 1.0f);
  EXPECT_EQ(anim_->Track("walk")->weight, 0.0f);
  EXPECT_EQ(anim_->Track("walk")->time, 0.0f);
  EXPECT_NEAR(TailX(), 20, 1e-4f);
  // The other layer is looked at once the fade is over; Layer leaves ears playing and Everything
  // has stopped it.
  EXPECT_EQ(anim_->IsPlaying("ears"), GetParam().other_layer_survives);

  Frames(3, 0.2f);  // and it stays that way
  EXPECT_TRUE(anim_->IsPlaying("run"));
  EXPECT_EQ(anim_->Track("run")->weight, 1.0f);
  EXPECT_NEAR(TailX(), 20, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Anim, CrossFades,
                         ::testing::Values(FadeCase{"StopSameLayer", PlayScope::Layer, true},
                                           FadeCase{"StopAll", PlayScope::Everything, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CrossFades, FadingBackToAStateThatIsFadingOutKeepsIt) {
  // After 0.2 s both clips stand at weight 0.5, and walk is set to stop when its fade ends.
  anim_->BlendTo("run", 0.4f);
  world_.Frame(0.2f);
  // Turns the fade round. The stop still due for walk from the first call must be dropped, or walk
  // would end along with run.
  anim_->BlendTo("walk", 0.4f);
  // 0.6 s is longer than the 0.4 s fade, so it has time to finish.
  Frames(3, 0.2f);
  EXPECT_TRUE(anim_->IsPlaying("walk"));
  EXPECT_FALSE(anim_->IsPlaying("run"));
  EXPECT_EQ(anim_->Track("walk")->weight, 1.0f);
  EXPECT_NEAR(TailX(), 10, 1e-4f);
}

TEST_F(CrossFades, ACrossFadeAskedForEveryFrameStillFinishesWithinItsLength) {
  // 20 x 0.02 s = 0.4 s, a little more than the 0.3 s fade. If each call began the fade afresh
  // from the current weights, walk would shrink by a part of what is left each time and never
  // reach 0.
  for (int i = 0; i < 20; ++i) {  // 0.4 s at 50 frames a second
    anim_->BlendTo("run", 0.3f);
    world_.Frame(0.02f);
  }
  EXPECT_TRUE(anim_->IsPlaying("run"));
  EXPECT_FALSE(anim_->IsPlaying("walk")) << "the old clip must stop, not linger at a tiny weight";
  EXPECT_EQ(anim_->Track("run")->weight, 1.0f);
}

// ---------------------------------------------------------------------------
// Layers: a higher layer takes the properties it animates; the rest stay
// with the layers below.

TEST_F(AnimWorld, HigherLayerOverridesOnlyWhatItAnimates) {
  auto walk = SlideX("walk", 10, 10, 1, ClipWrap::Loop);
  // Just the walk has scale keys. Pounce moves the position alone, so the scale must still come
  // from the layer below.
  walk->curves[0].scale = {{0, {2, 2, 2}}};
  auto* anim = cat_->Attach<ClipPlayer>();
  anim->AddClip(walk, "walk");
  anim->AddClip(SlideX("pounce", 30, 30, 1, ClipWrap::Loop), "pounce");
  anim->Track("pounce")->layer = 1;
  anim->Play("walk");
  anim->Play("pounce");
  world_.Frame(0.1f);
  // At full weight the higher layer takes x whole: 30, not a mix with the walk's 10.
  EXPECT_NEAR(TailX(), 30, 1e-4f);
  EXPECT_NEAR(tail_->transform().localScale.y, 2, 1e-4f);

  anim->Track("pounce")->weight = 0.25f;  // a part-weight top layer leaves the rest to the walk
  world_.Frame(0.1f);
  // 7.5 + 7.5 = 15. The weight a higher layer does not use goes to the layer below.
  EXPECT_NEAR(TailX(), 0.25f * 30 + 0.75f * 10, 1e-4f);
}

// ---------------------------------------------------------------------------
// Time scale

TEST_F(AnimWorld, TimeScaleZeroFreezesThePose) {
  auto* anim = cat_->Attach<ClipPlayer>();
  anim->AddClip(SlideX("slide", 0, 10, 1, ClipWrap::Loop), "slide");
  anim->Play("slide");
  Frames(3, 0.25f);
  ASSERT_NEAR(TailX(), 5, 1e-5f);

  world_.clock.rate = 0;
  // This differs from the disabled player, which writes nothing; a player frozen by the clock puts
  // the tail back at 5.
  tail_->transform().localPosition.x = -1;  // the frozen pose is still written each frame
  Frames(4, 0.25f);
  EXPECT_NEAR(TailX(), 5, 1e-5f);
  EXPECT_NEAR(anim->Track("slide")->time, 0.5f, 1e-5f);
  EXPECT_TRUE(anim->IsPlaying("slide"));

  world_.clock.rate = 0.5f;
  // 0.5 s at rate 0.5 adds 0.25 s, so the time goes from 0.5 to 0.75 s and x to 7.5.
  world_.Frame(0.5f);
  EXPECT_NEAR(TailX(), 7.5f, 1e-5f);
}

TEST_F(AnimWorld, SpeedScalesStateTime) {
  auto* anim = cat_->Attach<ClipPlayer>();
  anim->AddClip(SlideX("slide", 0, 10, 1, ClipWrap::HoldLast), "slide");
  anim->Track("slide")->speed = 2;
  anim->Play("slide");
  // The first frame shows time 0 and the second adds 0.2 s x speed 2 = 0.4 s, which is x 4.
  Frames(2, 0.2f);
  EXPECT_NEAR(TailX(), 4, 1e-4f);
}

TEST_F(AnimWorld, DisabledAnimationLeavesThePartsAlone) {
  auto* anim = cat_->Attach<ClipPlayer>();
  anim->AddClip(SlideX("slide", 0, 10, 1, ClipWrap::Loop), "slide");
  anim->Play("slide");
  Frames(2, 0.25f);
  anim->SetEnabled(false);
  tail_->transform().localPosition.x = -1;
  Frames(2, 0.25f);
  // Compared exactly: any write by the disabled player would change the value set by hand.
  EXPECT_EQ(TailX(), -1);
  EXPECT_NEAR(anim->Track("slide")->time, 0.25f, 1e-5f);  // paused, not running on
}

}  // namespace
