// The music object: its clip at start, the switch with its fades, the one
// kept instance across scene loads, the scene-bound switch, and the
// settings screen's two switches.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audio_world.h"
#include "engine/ui.h"
#include "game/audio/audio_fade_in_out.h"
#include "game/audio/calling_function.h"
#include "game/audio/donot_destroy_sound.h"
#include "game/audio/sound_manager_swich_audio.h"
#include "game/audio/soundmanager.h"
#include "game/shell/empty_scene_script.h"

namespace {

using audio_test::AudioWorld;
using audio_test::Clip;
using audio_test::kDt;

// Scenes made in code: a build list whose loader calls a function per scene.
class MusicWorld : public AudioWorld {
 protected:
  // The loader looks a scene up by name at the moment it loads, so a test can fill `scenes` after
  // construction. A scene with no entry still loads, with no objects made for it.
  MusicWorld() {
    EXPECT_EQ(world.SetBuildList({{0, "Splash", ""}, {1, "Menu", ""}, {2, "Level", ""}, {-1, "EmptyScene", ""}}), "");
    world.SetSceneFileLoader([this](eng::World&, const eng::SceneEntry& e) {
      if (auto it = scenes.find(e.name); it != scenes.end()) it->second();
      return std::string();
    });
  }
  // The frame that loads the scene, then the scene's first frame.
  void Load(const std::string& name) {
    // Asking for the scene only queues the change. The objects of the old scene stay until the
    // frame that loads the new one, so code that needs the new scene's objects must come after
    // both frames.
    world.SwitchScene(name);
    Frames(2);
  }
  // A music object as the menu scenes place it.
  // Fields are set before it wakes, as a scene file sets them.
  eng::SceneObject* MusicObject(std::shared_ptr<eng::Sound> first, bool splash = false) {
    world.BeginBatch();
    eng::SceneObject* o = world.CreateObject("SoundManager");
    auto* source = o->Attach<eng::Speaker>();
    // With autoPlay off, whatever is heard was started by the music components and not by the
    // speaker itself.
    source->autoPlay = false;
    source->loop = true;
    auto* switcher = o->Attach<game::CallingFunction>();
    switcher->clip1 = std::move(first);
    // The second clip is the same for each music object, so SwitchAudioClip ends on `level`
    // whatever `first` was.
    switcher->clip2 = level;
    o->Attach<game::DonotDestroySound>()->isThisSplashScreenScene = splash;
    world.EndBatch();
    return o;
  }
  eng::Speaker* PlayingMusic() {
    auto playing = audio.PlayingSources();
    return playing.size() == 1 ? playing[0] : nullptr;
  }

  // Each function runs again on every load of its scene, so loading "Menu" twice makes two music
  // objects.
  std::map<std::string, std::function<void()>> scenes;
  // At 20 s both clips outlast the longest test here (about 5 s of frames), so a looping source
  // does not wrap and its time() can be compared before and after.
  std::shared_ptr<eng::Sound> menu = Clip("menu_music", 20);
  std::shared_ptr<eng::Sound> level = Clip("level_music", 20);
};

// ---------------------------------------------------------------------------
// The clip switcher

TEST_F(MusicWorld, TheFirstClipStartsBeforeTheFirstFrameAtFullVolume) {
  eng::SceneObject* music = MusicObject(menu);
  // Written after the object woke and before a frame has run. The 1 expected below therefore comes
  // from starting the clip, not from the speaker's initial volume.
  music->Get<eng::Speaker>()->volume = 0.2f;
  Frames(1);
  auto* source = music->Get<eng::Speaker>();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->clip, menu);
  EXPECT_FLOAT_EQ(source->volume, 1);
}

TEST_F(MusicWorld, TheSwitchFadesOutWaitsThenPlaysTheNewClipFadingIn) {
  eng::SceneObject* music = MusicObject(menu);
  auto* source = music->Get<eng::Speaker>();
  auto* switcher = music->Get<game::CallingFunction>();
  Frames(1);
  // Drops the entry for the menu clip's own start, so the log checked at the end holds just what
  // the switch played.
  audio.ClearPlayLog();
  StartInFrame([switcher] { return switcher->SwitchAudioClip(); }, "Empty Scene Script");
  const uint64_t start = world.clock.frames;  // frames counted from the one it started in

  // Each mark keeps the first time its condition held; -1 means not yet. A mark that is never set
  // stays at -1 and fails its check below.
  double silent_at = -1, switched_at = -1, full_at = -1;
  // 300 frames are 5 s, against about 0.5 + 3.33 = 3.83 s for the whole switch, so a switch that
  // hangs ends the loop instead of the run.
  for (int i = 0; i < 300 && full_at < 0; ++i) {
    Frames(1);
    const double t = (world.clock.frames - start) * kDt;
    if (silent_at < 0 && source->volume <= 0) silent_at = t;
    if (switched_at < 0 && source->clip == level) switched_at = t;
    // Full volume counts only once the clip has changed, because the old clip also starts out at
    // volume 1.
    if (switched_at >= 0 && source->volume >= 1) full_at = t;
  }
  EXPECT_NEAR(silent_at, 0.5, 2 * kDt) << "the old clip is silent after the fade time";
  EXPECT_NEAR(switched_at, 0.5, 2 * kDt) << "the new clip starts after the pause";
  // The fade-in's first step lifts the volume just above silence, which gives
  // the fade-out one more step below it: "about" 3.3 s, a few frames more.
  EXPECT_NEAR(full_at - switched_at, 0.5 / 0.15, 0.15) << "and fades in from silence";
  ASSERT_FALSE(audio.playLog().empty());
  EXPECT_EQ(audio.playLog().back().clip, "level_music");
  // The fade-in starts once the fade-out is done: from silence.
  std::vector<std::string> volume_lines;
  // Matches lines that begin with "Volume". Only fade-ins log one, holding the starting volume
  // plus 0.15, so "Volume0.15" gives 0.15 after the six letters are cut off. A fade-in that began
  // at 0.2 would give 0.35.
  for (auto& l : world.log.captured())
    if (l.rfind("Volume", 0) == 0) volume_lines.push_back(l);
  // Exactly one line means exactly one fade-in. This has to stop the test on failure, since the
  // next line reads the first element.
  ASSERT_EQ(volume_lines.size(), 1u);
  EXPECT_NEAR(std::stof(volume_lines[0].substr(6)), 0.15f, 1e-4f) << volume_lines[0];
}

TEST_F(MusicWorld, ASwitchWhoseRunnerGoesDuringThePauseLeavesTheOldClipFadedOut) {
  eng::SceneObject* music = MusicObject(menu);
  auto* source = music->Get<eng::Speaker>();
  Frames(1);
  auto* switcher = music->Get<game::CallingFunction>();
  audio_test::Runner* runner = StartInFrame([switcher] { return switcher->SwitchAudioClip(); }, "Empty Scene Script");
  Frames(14);  // 0.25 s: inside the fade-out
  // Two sequences with different owners are running: the switch waits on the runner, the fade-out
  // runs on the music object. Destroying the runner ends the first and leaves the second alone.
  world.Destroy(runner->sceneObject());
  // One second covers the 0.25 s of fade still to go and passes the moment at which the clip would
  // have changed.
  Frames(60);
  EXPECT_EQ(source->clip, menu) << "never switched";
  EXPECT_LE(source->volume, 0) << "the fade-out, run by the music object, finished";
}

TEST_F(MusicWorld, StartingAClipDuringAFadeInSetsFullVolumeAndEndsTheFade) {
  eng::SceneObject* music = MusicObject(menu);
  auto* source = music->Get<eng::Speaker>();
  auto* switcher = music->Get<game::CallingFunction>();
  Frames(1);
  // Set after the first frame, since starting the clip in that frame puts the volume back to 1.
  source->volume = 0;
  switcher->StartRoutine(game::AudioFadeInOut::FadeInFull(source, 0.5f));
  // From silence the fade climbs at 0.15 / 0.5 = 0.3 per second, so ten frames reach only about
  // 0.05. It could not finish by itself in the two frames that follow; it ends because the new
  // clip's full volume is already its bound.
  Frames(10);
  switcher->StartMenuSound(level);
  Frames(2);
  EXPECT_EQ(world.RoutineCount(), 0u);
  EXPECT_FLOAT_EQ(source->volume, 1);
  EXPECT_EQ(source->clip, level);
}

TEST_F(MusicWorld, ButtonsSwitchByFileNameAndReportAnUnknownOne) {
  eng::SceneObject* music = MusicObject(menu);
  Frames(1);
  auto* source = music->Get<eng::Speaker>();
  music->Get<game::CallingFunction>()->SwitchAudioClipOp("no_such_tune.ogg");
  // Twice the 0.5 s of a fade-out, so a switch begun despite the unknown name would show in both
  // the clip and the volume.
  Frames(60);
  EXPECT_EQ(source->clip, menu);
  EXPECT_FLOAT_EQ(source->volume, 1) << "nothing faded";
  bool reported = false;
  // Looks for the file name anywhere in a line, which leaves the wording of the report free to
  // change.
  for (auto& line : world.log.captured()) reported = reported || line.find("no_such_tune.ogg") != std::string::npos;
  EXPECT_TRUE(reported);
}

// ---------------------------------------------------------------------------
// The one kept music object

TEST_F(MusicWorld, OnlyTheFirstNonSplashMusicObjectIsKept) {
  scenes["Menu"] = [this] { MusicObject(menu); };
  scenes["Level"] = [] {};
  Load("Menu");
  eng::SceneObject* kept = world.FindNamed("SoundManager");
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(game::DonotDestroySound::created);
  Load("Level");
  EXPECT_EQ(world.FindNamed("SoundManager"), kept) << "kept across the load";
  EXPECT_TRUE(kept->Get<eng::Speaker>()->isPlaying()) << "and still playing";

  Load("Menu");  // brings a second music object
  EXPECT_EQ(world.FindNamed("SoundManager"), kept) << "the kept one answers to the name";
  EXPECT_EQ(audio.PlayingSources().size(), 1u) << "one music at a time, never the same tune twice";
  int music_objects = 0;
  // Adds 1 for each live object of that name. Counting the whole list is needed because FindNamed
  // returns a single object even when two share the name.
  for (eng::SceneObject* o : world.AllObjects()) music_objects += o->name == "SoundManager" && !o->IsDestroyed();
  EXPECT_EQ(music_objects, 2) << "the second one is an ordinary object of its scene";
  Load("Level");
  music_objects = 0;
  for (eng::SceneObject* o : world.AllObjects()) music_objects += o->name == "SoundManager" && !o->IsDestroyed();
  EXPECT_EQ(music_objects, 1) << "and goes with its scene";
}

TEST_F(MusicWorld, ALaterMusicObjectHandsItsTuneToTheKeptOne) {
  scenes["Menu"] = [this] { MusicObject(menu); };
  scenes["Level"] = [] {};
  Load("Menu");
  eng::SceneObject* kept = world.FindNamed("SoundManager");
  auto* source = kept->Get<eng::Speaker>();
  // Changes the clip at once, without a fade, so the kept object's tune now differs from the one
  // the menu scene brings.
  kept->Get<game::CallingFunction>()->StartMenuSound(level);  // a level button switched it
  Load("Level");
  Frames(30);
  const float level_time = source->time();
  // By now the level tune has played about 32 frames, or 0.53 s. Being well past 0.4 s is what
  // makes the later check for a position under 0.1 s prove a fresh start.
  ASSERT_GT(level_time, 0.4f);

  Load("Menu");
  EXPECT_EQ(source->clip, level) << "back in the menu, the level tune fades out first";
  EXPECT_LT(source->volume, 1);
  // Together with the frames spent in Load this ends just past 0.5 s: late enough for the clip to
  // have changed, early enough for the fade-in to be still quiet.
  Frames(30);  // the fade-out and its pause: 0.5 s
  EXPECT_EQ(source->clip, menu) << "then the menu tune";
  EXPECT_LT(source->time(), 0.1f) << "from its start";
  EXPECT_LT(source->volume, 0.3f) << "fading in";
  Frames(30);
  const float menu_time = source->time();
  // A restarted tune would be only a frame or two in, far below the roughly half second in
  // menu_time.
  Load("Menu");
  EXPECT_GT(source->time(), menu_time) << "the same tune already playing goes on";
}

TEST_F(MusicWorld, TheSplashMusicObjectIsKeptWithoutTakingTheRunsOnePlace) {
  scenes["Splash"] = [this] { MusicObject(menu, /*splash=*/true); };
  scenes["Menu"] = [this] { MusicObject(menu); };
  Load("Splash");
  eng::SceneObject* splash = world.FindNamed("SoundManager");
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->keptAcrossLoads());
  EXPECT_FALSE(game::DonotDestroySound::created);
  Load("Menu");
  EXPECT_TRUE(game::DonotDestroySound::created) << "the menu's own object is the run's first";
  // Both objects now exist under the same name, so the kept one is asked for directly instead of
  // being found by name.
  EXPECT_NE(game::DonotDestroySound::KeptObject(), splash);
  EXPECT_NE(game::DonotDestroySound::KeptObject(), nullptr);
}

// ---------------------------------------------------------------------------
// Scene-bound switch and the pass-through scene

TEST_F(MusicWorld, SwitchAudioPlaysTheClipOnTheKeptMusicObject) {
  scenes["Menu"] = [this] { MusicObject(menu); };
  scenes["Level"] = [this] { world.CreateObject("Buttons")->Attach<game::SoundManagerSwichAudio>(); };
  Load("Menu");
  Load("Level");
  auto* source = world.FindNamed("SoundManager")->Get<eng::Speaker>();
  // A quiet start shows that the switch itself restores full volume. No frame runs between the
  // call and the checks, so all three effects must be immediate.
  source->volume = 0.3f;
  world.FindNamed("Buttons")->Get<game::SoundManagerSwichAudio>()->switchAudio(level);
  EXPECT_EQ(source->clip, level);
  EXPECT_FLOAT_EQ(source->volume, 1);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(MusicWorld, SwitchAudioWithoutAMusicObjectChangesNothing) {
  auto* buttons = world.CreateObject("Buttons")->Attach<game::SoundManagerSwichAudio>();
  buttons->switchAudio(level);
  Frames(1);
  EXPECT_TRUE(audio.PlayingSources().empty());
}

TEST_F(MusicWorld, ThePassThroughSceneSwitchesToTheSecondClip) {
  scenes["Menu"] = [this] { MusicObject(menu); };
  scenes["EmptyScene"] = [this] { world.CreateObject("Empty")->Attach<game::EmptySceneScript>(); };
  Load("Menu");
  auto* source = world.FindNamed("SoundManager")->Get<eng::Speaker>();
  Load("EmptyScene");
  // About 0.67 s: past the clip change at 0.5 s but well inside the 3.3 s fade-in, which is why
  // the volume is not checked.
  Frames(40);
  EXPECT_EQ(source->clip, level);
}

TEST_F(MusicWorld, LeavingThePassThroughSceneDuringThePauseLeavesTheMusicFadedOut) {
  scenes["Menu"] = [this] { MusicObject(menu); };
  scenes["EmptyScene"] = [this] { world.CreateObject("Empty")->Attach<game::EmptySceneScript>(); };
  Load("Menu");
  auto* source = world.FindNamed("SoundManager")->Get<eng::Speaker>();
  Load("EmptyScene");
  Frames(12);  // inside the fade-out (0.5 s)
  // This scene has no entry in `scenes`, so it brings no music object of its own. Its load removes
  // the pass-through object, and the switch waiting on that object goes with it.
  Load("Level");
  Frames(120);
  EXPECT_EQ(source->clip, menu) << "the switch ended with the scene";
  EXPECT_LE(source->volume, 0) << "the fade-out, run by the music object, finished";
}

TEST_F(MusicWorld, APassThroughSceneWithoutAMusicObjectChangesNothing) {
  scenes["EmptyScene"] = [this] { world.CreateObject("Empty")->Attach<game::EmptySceneScript>(); };
  Load("EmptyScene");
  Frames(120);
  EXPECT_TRUE(audio.PlayingSources().empty());
  // The script must not leave a sequence waiting for a music object that does not exist.
  EXPECT_EQ(world.RoutineCount(), 0u);
}

// ---------------------------------------------------------------------------
// The settings screen

class SettingsScreen : public AudioWorld {
 protected:
  void Open() {
    eng::SceneObject* canvas = world.CreateObject("UiRoot");
    canvas->Attach<eng::UiRoot>();
    music = world.CreateObject("Music", canvas)->Attach<eng::Toggle>();
    sound = world.CreateObject("Sound", canvas)->Attach<eng::Toggle>();
    // The batch holds back waking until both toggles are assigned. The screen reads the store and
    // sets the toggles as it wakes, so callers see the result right after Open, without a frame.
    world.BeginBatch();
    auto* screen = world.CreateObject("Settings")->Attach<game::Soundmanager>();
    screen->music = music;
    screen->sound = sound;
    world.EndBatch();
  }
  // Both are null until Open has run. Stored values a test wants the screen to read must be
  // written before that call.
  eng::Toggle* music = nullptr;
  eng::Toggle* sound = nullptr;
};

TEST_F(SettingsScreen, AFreshInstallWritesBothSwitchesOnAndShowsThemOn) {
  Open();
  EXPECT_EQ(prefs->GetString("MusicOn"), "True");
  EXPECT_EQ(prefs->GetString("SoundOn"), "True");
  EXPECT_FALSE(prefs->dirty()) << "saved";
  EXPECT_TRUE(music->isOn);
  EXPECT_TRUE(sound->isOn);
}

TEST_F(SettingsScreen, StoredSwitchesSetTheTogglesAndTheMusicOneMutes) {
  prefs->SetString("MusicOn", "False");
  // Lower case on purpose: the value is accepted as on and then rewritten in the form the screen
  // itself stores.
  prefs->SetString("SoundOn", "true");
  Open();
  EXPECT_FALSE(music->isOn);
  EXPECT_TRUE(sound->isOn);
  EXPECT_EQ(prefs->GetString("SoundOn"), "True") << "normalised";
  EXPECT_FLOAT_EQ(audio.masterVolume(), 0);
}

TEST_F(SettingsScreen, EveryFrameStoresBothTogglesAndOnlyMusicMutes) {
  Open();
  Frames(1);
  // The field is written directly, with no click, so the change reaches the store through the
  // screen's per-frame pass. The sound switch goes first, while music is still on, so the master
  // volume of 1 shows it has no effect there.
  sound->isOn = false;
  Frames(1);
  EXPECT_EQ(prefs->GetString("SoundOn"), "False");
  EXPECT_FALSE(prefs->dirty()) << "saved in the frame it changed";
  EXPECT_FLOAT_EQ(audio.masterVolume(), 1) << "the sound switch does not mute the menus";
  music->isOn = false;
  Frames(1);
  EXPECT_EQ(prefs->GetString("MusicOn"), "False");
  EXPECT_FLOAT_EQ(audio.masterVolume(), 0) << "silent at once";
  // Something else writing the keys meanwhile is overwritten from the toggles in the next frame.
  prefs->SetString("MusicOn", "True");
  prefs->SetString("SoundOn", "True");
  Frames(1);
  EXPECT_EQ(prefs->GetString("MusicOn"), "False");
  EXPECT_EQ(prefs->GetString("SoundOn"), "False");
  // The values put back from the toggles are saved in that same frame too, not just set.
  EXPECT_FALSE(prefs->dirty());
}

}  // namespace
