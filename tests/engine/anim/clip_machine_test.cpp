// The animation state machine and its designer field.
#include "anim_fixture.h"

namespace {

using animtest::AnimWorld;
using eng::ClipMachine;
using eng::MachineState;

// Checks the clip state machine by running frames and reading the tail's x, then checks how its
// state entries are read from and saved to JSON. The idle clip holds the tail at x 1 and the walk
// clip slides it from 0 to 10 over one second, so x 2.5 means 0.25 s into the walk; Hop plays the
// walk clip at speed 2 without looping. The first frame after Play shows time 0, so n frames of
// 0.25 s reach (n - 1) x 0.25 s. The JSON tests need no clip files, just a world and a load
// context that finds nothing.
class AnimatorWorld : public AnimWorld {
 protected:
  void SetUp() override {
    AnimWorld::SetUp();
    WriteClip("idle", R"({"curves": [{"path": "Tail", "position": [{"time": 0, "value": [1, 0, 0]}]}]})");
    WriteClip("walk", R"({"curves": [{"path": "Tail", "position": [
        {"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [10, 0, 0]}]}]})");
    // No frame runs between attaching the machine and filling its states, so the first frame
    // already sees the whole list.
    animator_ = cat_->Attach<ClipMachine>();
    animator_->states = {{"Idle", "idle", 1, true}, {"Walk", "walk", 1, true}, {"Hop", "walk", 2, false}};
  }
  ClipMachine* animator_ = nullptr;
};

TEST_F(AnimatorWorld, StartsInTheFirstStateAndSwitchesAtOnce) {
  world_.Frame(0.25f);
  EXPECT_TRUE(animator_->InState("Idle"));
  EXPECT_NEAR(TailX(), 1, 1e-5f);

  // Play changes the state at once; InState is right before another frame has run.
  ASSERT_TRUE(animator_->Play("Walk"));
  EXPECT_TRUE(animator_->InState("Walk"));
  EXPECT_FALSE(animator_->InState("Idle"));
  world_.Frame(0.25f);  // shown from its start, no blending
  EXPECT_NEAR(TailX(), 0, 1e-5f);
  world_.Frame(0.25f);
  EXPECT_NEAR(TailX(), 2.5f, 1e-5f);
  animator_->Play("Walk");  // already there: runs on
  world_.Frame(0.25f);
  EXPECT_NEAR(TailX(), 5, 1e-5f);
  // The clip is 1 s long, so point 0.1 is x 1. The next frame shows that very point and does not
  // first step 0.25 s past it.
  animator_->Play("Walk", 0.1f);  // restarts at a given point
  world_.Frame(0.25f);
  EXPECT_NEAR(TailX(), 1, 1e-5f);
}

// The current state and its clip are kept between steps; a state list
// changed under the machine is read again.
TEST_F(AnimatorWorld, AStateListChangedInPlayIsFollowed) {
  animator_->Play("Walk");
  Frames(2, 0.25f);
  ASSERT_NEAR(TailX(), 2.5f, 1e-5f);
  animator_->states[1].clip = "idle";  // "Walk" now shows the idle clip
  world_.Frame(0.25f);
  // Idle has a single key, so x is 1 at any time. The state time still moves on behind it, here to
  // 0.5 s.
  EXPECT_NEAR(TailX(), 1, 1e-5f);
  // "Walk" goes from index 1 to index 0 and gets its old clip back, so an index, pointer or clip
  // kept from the earlier list would give a wrong pose here.
  animator_->states = {{"Walk", "walk", 1, true}};  // "Walk" moves to another place in the list
  world_.Frame(0.25f);
  EXPECT_NEAR(TailX(), 7.5f, 1e-5f);  // the state time ran on: 0.75 s
}

TEST_F(AnimatorWorld, LoopingStatesWrapAndOthersHoldTheirLastFrame) {
  animator_->Play("Walk");
  world_.Frame(0.25f);
  // Five steps after the frame at time 0 make 1.25 s, which wraps to 0.25 s and x 2.5.
  for (int i = 0; i < 5; ++i) world_.Frame(0.25f);  // 1.25 s
  EXPECT_NEAR(TailX(), 2.5f, 1e-4f);

  animator_->Play("Hop");  // speed 2, no loop
  world_.Frame(0.25f);
  for (int i = 0; i < 3; ++i) world_.Frame(0.25f);  // 0.75 s x 2 = past the end
  EXPECT_NEAR(TailX(), 10, 1e-4f);
  EXPECT_TRUE(animator_->InState("Hop"));
  // The pose is held but the time is not: 3 x 0.25 s x speed 2 = 1.5, past the clip's 1 s.
  EXPECT_NEAR(animator_->stateTime(), 1.5f, 1e-4f);
}

TEST_F(AnimatorWorld, DisabledAnimatorStopsDrivingTheParts) {
  animator_->Play("Walk");
  world_.Frame(0.25f);
  world_.Frame(0.25f);
  ASSERT_NEAR(TailX(), 2.5f, 1e-5f);

  animator_->SetEnabled(false);
  tail_->transform().localPosition.x = -3;  // something else moves the tail now
  for (int i = 0; i < 4; ++i) world_.Frame(0.25f);
  // Compared exactly, because a disabled machine must not write to the tail at all.
  EXPECT_EQ(TailX(), -3);
  EXPECT_NEAR(animator_->stateTime(), 0.25f, 1e-5f);

  animator_->SetEnabled(true);  // carries on where it stopped
  world_.Frame(0.25f);
  // The time stood at 0.25 s through the four disabled frames, so one more step gives 0.5 s and x
  // 5, and the -3 is overwritten.
  EXPECT_NEAR(TailX(), 5, 1e-5f);
}

TEST_F(AnimatorWorld, TimeScaleZeroFreezesIt) {
  animator_->Play("Walk");
  world_.Frame(0.25f);
  world_.Frame(0.25f);
  // At rate 0 frames still run but add no time, so the walk stays at 0.25 s.
  world_.clock.rate = 0;
  for (int i = 0; i < 4; ++i) world_.Frame(0.25f);
  EXPECT_NEAR(TailX(), 2.5f, 1e-5f);
}

TEST_F(AnimatorWorld, UnknownStateAndBrokenClipAreLogged) {
  EXPECT_FALSE(animator_->Play("Fly"));
  EXPECT_TRUE(world_.log.Contains("ClipMachine on Cat: no state \"Fly\""));

  WriteClip("idle", "{ nope");
  // Makes the library forget what it has read, so the next frame has to read the broken file. Idle
  // is the state in play, as the refused "Fly" changed nothing.
  world_.GetService<eng::ClipService>().library().Clear();
  world_.Frame(0.25f);
  // A second frame is needed to tell one report from a report in each frame.
  world_.Frame(0.25f);
  EXPECT_EQ(LogLinesWith("ClipMachine on Cat, state \"Idle\": " + ClipPath("idle") +
                         ":1:4: JSON syntax error: syntax error while parsing object key - invalid literal; last read: "
                         "'{ no'; expected string literal"),
            1u);  // once, not every frame
}

// ---------------------------------------------------------------------------
// The `states` field as scene files write it.

class NoScene : public eng::LoadContext {
 public:
  explicit NoScene(eng::World& w) : world_(w) {}
  // Neither lookup finds anything, which is enough here: a machine state holds two names, a speed
  // and a flag, and no scene objects.
  eng::SceneObject* FindObject(const std::string&) override { return nullptr; }
  eng::SceneObject* FindTemplate(const std::string&) override { return nullptr; }
  const std::string& ContentRoot() const override { return root_; }
  eng::World& GetWorld() override { return world_; }

 private:
  eng::World& world_;
  std::string root_ = "/nowhere";
};

struct StateJson {
  const char* label;
  const char* json;
  const char* error;  // "" when it reads
};

class StateField : public ::testing::TestWithParam<StateJson> {};

TEST_P(StateField, ReadsOrSaysWhatIsWrong) {
  eng::World world;
  NoScene ctx(world);
  MachineState def;
  std::string err = eng::FieldCodec<MachineState>::Load(def, eng::Json::parse(GetParam().json), ctx);
  // The whole message is compared, so a change of wording in the codec shows up here. The values
  // read are not checked; the round trip below does that.
  EXPECT_EQ(err, GetParam().error);
}

// "Defaults" shows that speed and loop may be left out, while state and clip may not. "Typo" shows
// that a misspelt key is an error and not passed over as a missing optional one.
INSTANTIATE_TEST_SUITE_P(
    Anim, StateField,
    ::testing::Values(StateJson{"Full", R"({"state": "Run", "clip": "run", "speed": 1.5, "loop": false})", ""},
                      StateJson{"Defaults", R"({"state": "Run", "clip": "run"})", ""},
                      StateJson{"NotObject", R"("Run")", "expected {\"state\", \"clip\", \"speed\", \"loop\"}"},
                      StateJson{"NoState", R"({"clip": "run"})", "state: expected a state name"},
                      StateJson{"NoClip", R"({"state": "Run"})", "clip: expected a clip name"},
                      StateJson{"SpeedText", R"({"state": "Run", "clip": "run", "speed": "fast"})",
                                "speed: expected a number"},
                      StateJson{"Typo", R"({"state": "Run", "clip": "run", "lop": true})",
                                "unknown key \"lop\" (expected state, clip, speed, loop)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(StateFieldRoundTrip, SavesWhatItReads) {
  eng::World world;
  NoScene ctx(world);
  // No clip file called "jump" exists; reading the field takes the name as it is and does not look
  // the clip up.
  MachineState in{"Hop", "jump", 2.5f, false}, out;
  ASSERT_EQ(eng::FieldCodec<MachineState>::Load(out, eng::FieldCodec<MachineState>::Save(in), ctx), "");
  EXPECT_EQ(out.state, "Hop");
  EXPECT_EQ(out.clip, "jump");
  EXPECT_EQ(out.speed, 2.5f);
  EXPECT_FALSE(out.loop);
}

}  // namespace
