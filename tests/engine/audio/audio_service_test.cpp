// Sources, one-shots, the listener and the bookkeeping, on OpenAL's silent
// device and with no device at all: both must tell the game the same story.
#include <AL/al.h>
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "sound_files.h"

namespace {

using eng::AudioDeviceMode;
using eng::AudioService;
using eng::Speaker;

// Frames of 1/8 s; beep.wav lasts 0.5 s (4 frames), meow.wav 0.375 s (3 frames).
constexpr float kFrame = 0.125f;

// A LoadContext with no scene behind it: both lookups return null, while the world and content
// root are real. That is enough for field loads that need only the sound folder and the audio
// service. It holds the world by reference, so the world must outlive it.
class NoScene : public eng::LoadContext {
 public:
  NoScene(eng::World& w, std::string root) : world_(w), root_(std::move(root)) {}
  eng::SceneObject* FindObject(const std::string&) override { return nullptr; }
  eng::SceneObject* FindTemplate(const std::string&) override { return nullptr; }
  const std::string& ContentRoot() const override { return root_; }
  eng::World& GetWorld() override { return world_; }

 private:
  eng::World& world_;
  std::string root_;
};

// Fixture with a world, a folder of generated sounds and one object. There is no SetUp here, so a
// test must call Open() first; until then cat_ is null and the folder holds no sounds. dir_ is
// declared before world_ and therefore outlives it, because members are destroyed in reverse
// order.
class AudioWorld : public ::testing::Test {
 protected:
  // The log capture and the device mode come first, before any clip is asked for or sound played,
  // so the tests can read what the service logs. Lengths follow from frames over rate: 4000 / 8000
  // = 0.5 s for the beep and 3000 / 8000 = 0.375 s for the meow.
  void Open(AudioDeviceMode mode) {
    world_.log.SetCapture(true);
    audio().SetDeviceMode(mode);
    std::filesystem::create_directories(dir_.path() / "sounds");
    soundgen::WriteFile(dir_.path() / "sounds" / "beep.wav", soundgen::MakeWav({1, 8000, 16, 4000}));
    soundgen::WriteFile(dir_.path() / "sounds" / "meow.wav", soundgen::MakeWav({2, 8000, 8, 3000}));
    audio().SetContentRoot(dir_.path().string());
    cat_ = world_.CreateObject("Cat");
    cat_->transform().localPosition = {1, 2, 3};
  }
  AudioService& audio() { return world_.GetService<AudioService>(); }
  // Uses EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
  // returns a value. After a failed load the test goes on with a null clip.
  std::shared_ptr<eng::Sound> Clip(const std::string& name) {
    std::string err;
    auto c = audio().GetClip(name, &err);
    EXPECT_NE(c, nullptr) << err;
    return c;
  }
  // The clip is set after Attach, so the speaker joins the object with nothing to play, and the
  // test decides when it starts.
  Speaker* AddSource(eng::SceneObject* o, const std::string& clip) {
    auto* s = o->Attach<Speaker>();
    s->clip = Clip(clip);
    return s;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_.Frame(kFrame);
  }

  soundgen::TempDir dir_;
  eng::World world_;
  eng::SceneObject* cat_ = nullptr;
};

// Runs each of its tests once per device mode. Checks of the game's view are the same for both;
// questions put to OpenAL itself, and voice counts, depend on hasDevice().
class Devices : public AudioWorld, public ::testing::WithParamInterface<AudioDeviceMode> {
 protected:
  void SetUp() override { Open(GetParam()); }
};

TEST_P(Devices, PlayIsRecordedAndEndsWithItsClip) {
  // Two frames go by first, so that the frame number in the record (2) differs from a zero
  // default.
  Frames(2);
  Speaker* src = AddSource(cat_, "beep.wav");
  src->volume = 0.8f;
  src->Play();
  // No frame runs between Play() and this check: the record must be made by the call itself.
  ASSERT_EQ(audio().playLog().size(), 1u);
  const eng::PlayRecord& r = audio().playLog()[0];
  EXPECT_EQ(r.clip, "beep.wav");
  EXPECT_EQ(r.object, "Cat");
  EXPECT_FLOAT_EQ(r.volume, 0.8f);
  EXPECT_EQ(r.position, eng::Vec3(1, 2, 3));
  EXPECT_FALSE(r.oneShot);
  EXPECT_EQ(r.frame, 2u);

  Frames(4);  // started this frame, then 3 frames of sound: 0.375 s
  EXPECT_TRUE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->time(), 0.375f);
  EXPECT_EQ(audio().PlayingSources(), std::vector<Speaker*>{src});
  // The fifth frame brings the sound to 4 x 0.125 = 0.5 s, the clip's whole length, so it ends and
  // its time goes back to 0.
  Frames(1);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->time(), 0);
  EXPECT_TRUE(audio().PlayingSources().empty());
}

TEST_P(Devices, LoopingSpeakerWrapsAndPlaysOn) {
  Speaker* src = AddSource(cat_, "beep.wav");
  src->loop = true;
  src->Play();
  // The first frame starts the sound and the other six move it on: 6 x 0.125 = 0.75 s, which is
  // 0.25 s into the second round of a 0.5 s clip.
  Frames(7);  // 0.75 s
  EXPECT_TRUE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->time(), 0.25f);
  EXPECT_EQ(audio().playLog().size(), 1u);  // one start, not one per loop
}

TEST_P(Devices, ThePlayRecordStaysBoundedAndKeepsTheLatestPlays) {
  auto meow = Clip("meow.wav");
  // More than twice the number kept, so the log must have been cut at least once, and the odd 7
  // keeps the total off a round multiple.
  const size_t plays = 3 * eng::AudioService::kPlayLogKept + 7;
  // The x position carries the play's index, which lets the checks below tell which plays are
  // still in the log.
  for (size_t i = 0; i < plays; ++i) audio().PlayAt(meow, {static_cast<float>(i), 0, 0});
  const auto& log = audio().playLog();
  // The log may swing between one and two times kPlayLogKept, which leaves room to cut many old
  // entries at once instead of one per play.
  EXPECT_GE(log.size(), eng::AudioService::kPlayLogKept);
  EXPECT_LE(log.size(), 2 * eng::AudioService::kPlayLogKept);
  EXPECT_EQ(log.size() + audio().playLogDropped(), plays) << "every play is kept or counted as dropped";
  // Oldest first, ending with the last play.
  EXPECT_FLOAT_EQ(log.back().position.x, static_cast<float>(plays - 1));
  // Plays are numbered from 0 and dropped from the old end, so the first one kept has the number
  // of those dropped: with 10 gone, the front is play 10.
  EXPECT_FLOAT_EQ(log.front().position.x, static_cast<float>(audio().playLogDropped()));
}

TEST_P(Devices, OneShotsCarryTheirVolumeScaleAndLastTheirLength) {
  Speaker* src = AddSource(cat_, "beep.wav");
  src->volume = 0.5f;
  world_.Frame(kFrame);
  src->PlayOnce(Clip("meow.wav"), 0.4f);
  src->PlayOnce(Clip("meow.wav"));
  ASSERT_EQ(audio().playLog().size(), 2u);
  EXPECT_EQ(audio().playLog()[0].clip, "meow.wav");
  EXPECT_TRUE(audio().playLog()[0].oneShot);
  // The speaker's volume times the call's scale: 0.5 x 0.4 = 0.2. The second call gives no scale
  // and is recorded at the full 0.5.
  EXPECT_FLOAT_EQ(audio().playLog()[0].volume, 0.2f);
  EXPECT_FLOAT_EQ(audio().playLog()[1].volume, 0.5f);
  EXPECT_EQ(audio().playLog()[0].frame, 1u);
  EXPECT_FALSE(src->isPlaying());  // a one-shot leaves the source's own clip alone

  Frames(3);  // the frame it started, then 0.25 s
  EXPECT_EQ(audio().OneShotCount(), 2u);
  Frames(1);  // 0.375 s: over
  EXPECT_EQ(audio().OneShotCount(), 0u);
}

TEST_P(Devices, ListenerVolumeIsKeptBetweenSilentAndFull) {
  EXPECT_EQ(audio().masterVolume(), 1.0f);
  // Volumes outside 0..1 are pulled to the nearer end: below, 1.5 becomes 1 and -2 becomes 0. Zero
  // itself is a valid setting and must not stop or refuse sounds.
  audio().SetMasterVolume(0);
  EXPECT_EQ(audio().masterVolume(), 0.0f);
  Speaker* src = AddSource(cat_, "beep.wav");
  src->Play();  // still plays (and is recorded) while nothing is heard
  Frames(1);
  EXPECT_TRUE(src->isPlaying());
  if (audio().hasDevice()) {
    // OpenAL never reports a negative gain, so a query that fails and leaves the variable alone
    // cannot pass for silence.
    ALfloat gain = -1;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.0f);
  }
  audio().SetMasterVolume(1.5f);
  EXPECT_EQ(audio().masterVolume(), 1.0f);
  audio().SetMasterVolume(-2);
  EXPECT_EQ(audio().masterVolume(), 0.0f);
  audio().SetMasterVolume(1);
  // A frame runs before OpenAL is asked, so the test does not demand that the setter reach the
  // device at once.
  Frames(1);
  if (audio().hasDevice()) {
    ALfloat gain = -1;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_EQ(gain, 1.0f);
  }
}

// Sounds owned by an object must end with it, while one started by PlayAt() belongs to nobody and
// plays on. After both frames the meow is only 0.125 s into its 0.375 s, so a one-shot that
// disappears was stopped and did not run out.
TEST_P(Devices, DestroyingTheObjectStopsItsSounds) {
  Speaker* src = AddSource(cat_, "beep.wav");
  src->loop = true;
  src->Play();
  src->PlayOnce(Clip("meow.wav"));
  audio().PlayAt(Clip("meow.wav"), {5, 0, 0});  // tied to no object
  Frames(1);
  ASSERT_EQ(audio().PlayingSources().size(), 1u);
  ASSERT_EQ(audio().OneShotCount(), 2u);
  // Three voices with a device: the loop, the cat's one-shot and the free one. Without a device
  // the sounds are still tracked but hold no voices.
  EXPECT_EQ(audio().voiceCount(), audio().hasDevice() ? 3u : 0u);

  world_.Destroy(cat_);
  Frames(1);
  EXPECT_TRUE(audio().PlayingSources().empty());
  EXPECT_EQ(audio().OneShotCount(), 1u);
  // PlayAt() was the last play, and its record has an empty object name.
  EXPECT_EQ(audio().playLog().back().object, "");
  EXPECT_EQ(audio().voiceCount(), audio().hasDevice() ? 1u : 0u);  // OpenAL let go of the cat's sounds
}

TEST_P(Devices, SwitchingOnAutoPlaysAndSwitchingOffStops) {
  eng::SceneObject* dog = world_.CreateObject("Dog");
  // Switched off before the speaker is attached, so that clip and loop are in place when the
  // object first becomes active. autoPlay is left at its default, which must be on for the checks
  // below to hold.
  dog->SetActiveOwn(false);
  auto* bark = dog->Attach<Speaker>();
  bark->clip = Clip("beep.wav");
  bark->loop = true;
  EXPECT_TRUE(audio().playLog().empty());
  dog->SetActiveOwn(true);
  EXPECT_TRUE(bark->isPlaying());
  EXPECT_EQ(audio().playLog().size(), 1u);
  bark->PlayOnce(Clip("meow.wav"));
  Frames(1);
  dog->SetActiveOwn(false);
  // Checked without a frame in between: switching the object off must stop the loop and the
  // one-shot straight away.
  EXPECT_FALSE(bark->isPlaying());
  EXPECT_EQ(audio().OneShotCount(), 0u);
  bark->Play();  // refused while inactive
  EXPECT_FALSE(bark->isPlaying());
  EXPECT_TRUE(world_.log.Contains("Speaker on Dog: Play on a disabled source or inactive object"));
}

TEST_P(Devices, PauseHoldsTimeAndPlayRestarts) {
  Speaker* src = AddSource(cat_, "beep.wav");
  src->Play();
  // Three frames give 2 x 0.125 = 0.25 s, as the first only starts the sound. The five paused
  // frames must add nothing; the one after Resume() brings it to 0.375 s.
  Frames(3);
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(src->isPaused());
  Frames(5);
  EXPECT_FLOAT_EQ(src->time(), 0.25f);
  src->Resume();
  Frames(1);
  EXPECT_FLOAT_EQ(src->time(), 0.375f);
  src->Play();
  EXPECT_EQ(src->time(), 0);
}

TEST_P(Devices, SoundRunsOnRealTime) {
  Speaker* src = AddSource(cat_, "beep.wav");
  src->Play();
  // A rate of 0 stops game time, yet each frame still passes 0.125 s of real time. Five frames
  // reach the beep's 0.5 s, so it ends.
  world_.clock.rate = 0;  // the game is paused; the beep still ends
  Frames(5);
  EXPECT_FALSE(src->isPlaying());
}

// A missing clip is not an error for the caller: the two calls leave a log line each, start
// nothing and put nothing in the play record.
TEST_P(Devices, PlayWithoutAClipIsLoggedAndIgnored) {
  auto* src = cat_->Attach<Speaker>();
  src->Play();
  src->PlayOnce(nullptr);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(audio().playLog().empty());
  EXPECT_TRUE(world_.log.Contains("Speaker on Cat: no clip to play"));
  EXPECT_TRUE(world_.log.Contains("Speaker on Cat: PlayOnce without a clip"));
}

// The master limiter: the mix load is the sum of what each voice can add at
// most, and the output bound (load x limiter x master) never passes the
// ceiling, from the very call that starts a sound.
TEST_P(Devices, TheLimiterKeepsAPileUpUnderTheCeilingAndLetsGoAfterIt) {
  // The last number sets the tone's amplitude, which the peak checks below read back. Both clips
  // are 1000 / 8000 = 0.125 s long.
  soundgen::WriteFile(dir_.path() / "sounds" / "loud.wav", soundgen::MakeWav({1, 8000, 16, 1000, 440, 0.9f}));
  soundgen::WriteFile(dir_.path() / "sounds" / "soft8.wav", soundgen::MakeWav({1, 8000, 8, 1000, 440, 0.25f}));
  auto loud = Clip("loud.wav");  // 0.125 s, one frame
  EXPECT_NEAR(loud->peak(), 0.9f, 0.01f);
  EXPECT_NEAR(Clip("soft8.wav")->peak(), 0.25f, 0.01f) << "8-bit samples are read about their middle";

  audio().PlayAt(loud, {0, 0, 0});
  EXPECT_NEAR(audio().mixLoad(), 0.9f, 0.01f);
  EXPECT_FLOAT_EQ(audio().limiterGain(), 1) << "one sound under the ceiling is left alone";
  audio().PlayAt(loud, {0, 0, 0}, 3.0f);  // a voice's gain is capped at 1
  EXPECT_NEAR(audio().mixLoad(), 1.8f, 0.02f);
  // Read right after the call with no frame run, so the gain must already be lowered. The small
  // allowance is for float rounding only.
  EXPECT_LE(audio().mixPeakBound(), AudioService::kMixCeiling + 1e-5f);
  EXPECT_NEAR(audio().limiterGain(), AudioService::kMixCeiling / audio().mixLoad(), 1e-5f);
  // Far away a sound adds its fall-off only: minDistance 1 at 10 units is a tenth.
  audio().PlayAt(loud, {10, 0, 0});
  // Nothing here attaches a Listener, and the distance counts from the origin. The far sound adds
  // 0.9 x 1/10 = 0.09 to the 1.8 already there, giving 1.89.
  EXPECT_NEAR(audio().mixLoad(), 1.89f, 0.02f);
  EXPECT_LE(audio().mixPeakBound(), AudioService::kMixCeiling + 1e-5f);

  Frames(2);  // the sounds are over: the limiter comes back up, not at once
  // The first frame starts the 0.125 s sounds and the second ends them, so the load is 0 while the
  // gain is still on its way up. Two more frames must bring it all the way to 1.
  EXPECT_FLOAT_EQ(audio().mixLoad(), 0);
  EXPECT_GT(audio().limiterGain(), 0.55f);
  EXPECT_LT(audio().limiterGain(), 1);
  Frames(2);
  EXPECT_FLOAT_EQ(audio().limiterGain(), 1);
  EXPECT_FLOAT_EQ(audio().masterVolume(), 1) << "the player's volume is not the limiter's";
}

// The dump's `heard`: what started between two looks, as each speaker set it.
TEST_P(Devices, EachLookTellsThePlaysSinceThePreviousOne) {
  eng::SceneObject* dog = world_.CreateObject("Dog");
  Speaker* growl = AddSource(dog, "beep.wav");
  // Both speakers have autoPlay off, so that the plays told are exactly those the test makes.
  growl->autoPlay = false;
  growl->volume = 0.5f;
  growl->pitch = 1.25f;
  growl->loop = true;
  Speaker* cat = AddSource(cat_, "meow.wav");
  cat->autoPlay = false;
  cat->mute = true;
  world_.Frame(kFrame);
  // An empty list, not a missing key: a reader may walk "started" without checking for it.
  EXPECT_EQ(audio().HeardSinceLastLook()["started"], eng::Json::array()) << "nothing played yet";

  growl->Play();  // frame 1
  Frames(1);
  cat->PlayOnce(Clip("beep.wav"), 0.5f);  // frame 2
  audio().PlayAt(Clip("meow.wav"), {0, 0, 0}, 0.25f);
  // Set before the look, to show that the listener's volume is told on its own and does not change
  // the volumes of the plays.
  audio().SetMasterVolume(0);
  eng::Json heard = audio().HeardSinceLastLook();
  struct Expected {
    uint64_t frame;
    const char* object;
    const char* sound;
    double volume, pitch;
    bool looping, one_shot, muted;
  };
  // The volumes are those set by the game, before muting: the cat's one-shot is 1 x 0.5 = 0.5
  // although the speaker is muted, with the mute told beside it. The last row has no object since
  // PlayAt() made it.
  const Expected expected[] = {
      {1, "Dog", "beep.wav", 0.5, 1.25, true, false, false},
      {2, "Cat", "beep.wav", 0.5, 1.0, false, true, true},
      {2, "", "meow.wav", 0.25, 1.0, false, true, false},
  };
  ASSERT_EQ(heard["started"].size(), std::size(expected)) << heard;
  for (size_t i = 0; i < std::size(expected); ++i) {
    const eng::Json& j = heard["started"][i];
    const Expected& e = expected[i];
    SCOPED_TRACE(j.dump());
    EXPECT_EQ(j["frame"], e.frame);
    EXPECT_EQ(j["object"], e.object);
    EXPECT_EQ(j["sound"], e.sound);
    EXPECT_EQ(j["volume"], e.volume);
    EXPECT_EQ(j["pitch"], e.pitch);
    EXPECT_EQ(j["looping"], e.looping);
    EXPECT_EQ(j["oneShot"], e.one_shot);
    // The lookup has a default, so an entry may leave "muted" out when the speaker is not muted.
    EXPECT_EQ(j.value("muted", false), e.muted);
  }
  EXPECT_EQ(heard["listenerVolume"], 0.0);
  // The key is left out altogether when no play was lost between looks.
  EXPECT_FALSE(heard.contains("missed"));

  // This play is cleared before any look, so it must turn up under "missed". A place kept as an
  // index into the log would go wrong here, because clearing moves later plays to the front.
  growl->Play();
  audio().ClearPlayLog();  // a test's clearing does not shift what the next look tells
  cat->Play();
  heard = audio().HeardSinceLastLook();
  ASSERT_EQ(heard["started"].size(), 1u) << heard;
  EXPECT_EQ(heard["started"][0]["object"], "Cat");
  EXPECT_EQ(heard["missed"], 1) << "the play cleared before it was looked at";
  EXPECT_EQ(audio().HeardSinceLastLook()["started"], eng::Json::array()) << "each play is told once";
}

TEST_P(Devices, ALookAfterTheRecordWasCutCountsWhatItMissed) {
  auto meow = Clip("meow.wav");
  // One more than the log can ever hold, so at least one play is gone before the first look.
  const size_t plays = 2 * eng::AudioService::kPlayLogKept + 1;
  for (size_t i = 0; i < plays; ++i) audio().PlayAt(meow, {0, 0, 0});
  eng::Json heard = audio().HeardSinceLastLook();
  EXPECT_EQ(heard["started"].size(), audio().playLog().size());
  EXPECT_EQ(heard["missed"], audio().playLogDropped());
  // Told and missed plays together must make up the whole, whatever length the cut left behind.
  EXPECT_EQ(heard["started"].size() + heard["missed"].get<size_t>(), plays);
}

INSTANTIATE_TEST_SUITE_P(Audio, Devices, ::testing::Values(AudioDeviceMode::Silent, AudioDeviceMode::None),
                         [](const auto& info) {
                           return std::string(info.param == AudioDeviceMode::Silent ? "SilentDevice" : "NoDevice");
                         });

// ---------------------------------------------------------------------------

TEST_F(AudioWorld, NoDeviceIsSaidOnceAndEverythingElseCarriesOn) {
  Open(AudioDeviceMode::None);
  Speaker* src = AddSource(cat_, "beep.wav");
  src->Play();
  src->PlayOnce(Clip("meow.wav"));
  Frames(2);
  EXPECT_FALSE(audio().hasDevice());
  // Two plays and two frames each had a chance to repeat the message; it must still appear once.
  EXPECT_EQ(world_.log.Count("audio: sound is switched off; carrying on without sound"), 1u);
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioWorld, SilentDeviceOpensAndTheListenerFollowsTheCamera) {
  Open(AudioDeviceMode::Silent);
  // The calls below go straight to OpenAL and need a current context, so the test ends here if the
  // device does not open.
  ASSERT_TRUE(audio().OpenDevice());
  eng::SceneObject* cam = world_.CreateObject("Camera");
  cam->Attach<eng::Listener>();
  cam->transform().localPosition = {4, 5, 6};
  cam->transform().localRotation = eng::Euler(0, 90, 0);  // facing +x
  Frames(1);
  // OpenAL packs the orientation as two vectors: o[0..2] is the way the listener faces and o[3..5]
  // is its up. Turned 90 degrees about y, the camera faces (1, 0, 0) with up still (0, 1, 0).
  ALfloat p[3] = {0, 0, 0}, o[6] = {0, 0, 0, 0, 0, 0};
  alGetListenerfv(AL_POSITION, p);
  alGetListenerfv(AL_ORIENTATION, o);
  // OpenAL's z points the other way.
  EXPECT_FLOAT_EQ(p[0], 4);
  EXPECT_FLOAT_EQ(p[1], 5);
  EXPECT_FLOAT_EQ(p[2], -6);
  EXPECT_NEAR(o[0], 1, 1e-5f);
  EXPECT_NEAR(o[2], 0, 1e-5f);
  EXPECT_NEAR(o[4], 1, 1e-5f);
}

// Where OpenAL hears a source: at the object for 3-D, at the ears for 2-D,
// in between for a blend; volume, mute and distances passed on.
struct Placement {
  // One blend value and the point where the sound should be heard. With ears at (1, 0, 0) and the
  // cat at (9, 2, -4), a blend of 0.5 gives the midpoint (5, 1, -2).
  const char* label;
  float blend;
  eng::Vec3 heard_at;  // in the game's coordinates
};

class PlacedSound : public AudioWorld, public ::testing::WithParamInterface<Placement> {};

TEST_P(PlacedSound, SpeakerIsHeardWhereItShouldBe) {
  Open(AudioDeviceMode::Silent);
  eng::SceneObject* cam = world_.CreateObject("Camera");
  cam->Attach<eng::Listener>();
  cam->transform().localPosition = {1, 0, 0};
  Speaker* src = AddSource(cat_, "beep.wav");
  // A looping sound cannot reach its end however slowly the test runs, so the states read below
  // come from Play() and Stop() alone.
  src->loop = true;
  src->placed = GetParam().blend;
  src->minDistance = 2;
  src->maxDistance = 40;
  src->volume = 0.7f;
  src->Play();
  cat_->transform().localPosition = {9, 2, -4};  // moves after starting: the sound follows
  Frames(1);
  ASSERT_TRUE(audio().hasDevice());
  unsigned id = src->voice();
  // OpenAL never hands out source name 0 for a real source, so 0 here means there is no voice, and
  // the queries below would say nothing.
  ASSERT_NE(id, 0u);
  ALint state = 0;
  alGetSourcei(id, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  ALfloat p[3], gain = 0, ref = 0, max = 0;
  alGetSourcefv(id, AL_POSITION, p);
  alGetSourcef(id, AL_GAIN, &gain);
  alGetSourcef(id, AL_REFERENCE_DISTANCE, &ref);
  alGetSourcef(id, AL_MAX_DISTANCE, &max);
  eng::Vec3 want = GetParam().heard_at;
  EXPECT_NEAR(p[0], want.x, 1e-5f);
  EXPECT_NEAR(p[1], want.y, 1e-5f);
  // The z sign is turned on the way to OpenAL, as it is for the listener; turning it for only one
  // of them would put sounds on the wrong side.
  EXPECT_NEAR(p[2], -want.z, 1e-5f);
  EXPECT_FLOAT_EQ(gain, 0.7f);
  EXPECT_FLOAT_EQ(ref, 2);
  EXPECT_FLOAT_EQ(max, 40);

  src->mute = true;
  Frames(1);
  alGetSourcef(id, AL_GAIN, &gain);
  EXPECT_EQ(gain, 0);
  src->Stop();
  // Stop() takes effect without a frame, and the voice's name can still be asked about right after
  // it.
  alGetSourcei(id, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_STOPPED);
}

INSTANTIATE_TEST_SUITE_P(Audio, PlacedSound,
                         ::testing::Values(Placement{"TwoD", 0, {1, 0, 0}}, Placement{"Half", 0.5f, {5, 1, -2}},
                                           Placement{"ThreeD", 1, {9, 2, -4}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AudioWorld, SceneFilesNameClipsByFileName) {
  Open(AudioDeviceMode::None);
  NoScene ctx(world_, dir_.path().string());
  using Codec = eng::FieldCodec<std::shared_ptr<eng::Sound>>;
  std::shared_ptr<eng::Sound> clip;
  ASSERT_EQ(Codec::Load(clip, "beep.wav", ctx), "");
  ASSERT_NE(clip, nullptr);
  // Compares pointers: loading through the field and asking the service must give the same shared
  // clip, not two copies of the samples.
  EXPECT_EQ(clip, audio().GetClip("beep.wav"));  // loaded once
  EXPECT_EQ(Codec::Save(clip), eng::Json("beep.wav"));

  // A JSON null is a valid value meaning no clip. It clears the field without an error and is
  // saved as null again.
  EXPECT_EQ(Codec::Load(clip, nullptr, ctx), "");
  EXPECT_EQ(clip, nullptr);
  EXPECT_EQ(Codec::Save(clip), eng::Json(nullptr));

  EXPECT_EQ(Codec::Load(clip, "gone.wav", ctx),
            (dir_.path() / "sounds" / "gone.wav").string() + ": cannot open the file");
  EXPECT_EQ(Codec::Load(clip, 7, ctx), "expected a sound file name under sounds/ (\"meow.wav\") or null");
  // Refused by the name alone, so the message quotes the name, where the errors for a missing file
  // and a folder start with the full path.
  EXPECT_EQ(Codec::Load(clip, "../../etc/passwd", ctx),
            "sound name \"../../etc/passwd\" is not a file name under sounds/");
  // A folder with a well-formed sound name passes the name check, so the refusal has to come from
  // looking at what is on disk.
  std::filesystem::create_directories(dir_.path() / "sounds" / "loud.wav");
  EXPECT_EQ(Codec::Load(clip, "loud.wav", ctx),
            (dir_.path() / "sounds" / "loud.wav").string() + ": is a folder, not a file");
}

TEST_F(AudioWorld, SpeakerFieldsLoadByName) {
  Open(AudioDeviceMode::None);
  NoScene ctx(world_, dir_.path().string());
  const eng::ClassInfo* info = eng::Registry::Get().Find("Speaker");
  ASSERT_NE(info, nullptr);
  auto* src = cat_->Attach<Speaker>();
  ASSERT_NE(info->FindField("clip"), nullptr);
  // Goes through the registered field, as a scene load would, rather than setting src->clip; the
  // typed pointer below shows that the value reached the member.
  EXPECT_EQ(info->FindField("clip")->load(*src, "meow.wav", ctx), "");
  ASSERT_NE(src->clip, nullptr);
  EXPECT_EQ(src->clip->name(), "meow.wav");
  // Looks for the names only. Scene files refer to these fields by name, so renaming one would
  // break them.
  for (const char* f : {"volume", "minDistance", "maxDistance", "loop", "autoPlay", "placed", "mute"})
    EXPECT_NE(info->FindField(f), nullptr) << f;
}

}  // namespace
