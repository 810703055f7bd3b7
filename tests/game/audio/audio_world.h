// A headless world for the music and its fades: the audio service without
// a sound device (bookkeeping only), an in-memory store, clips made in code
// and a helper component that runs timed sequences.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "game/core/game_wide.h"

namespace audio_test {

inline constexpr float kDt = 1.0f / 60.0f;

// Runs whatever sequence a test hands it. `first` runs before its first
// frame, inside a frame, as the game's own components start their sequences.
class Runner : public eng::Component {
 public:
  std::function<void(Runner&)> first;
  void OnFirstFrame() override {
    if (first) first(*this);
  }
};

// A silent clip of `seconds` (16-bit mono at 1 kHz).
inline std::shared_ptr<eng::Sound> Clip(const std::string& name, float seconds) {
  eng::PcmData pcm;
  pcm.channels = 1;
  pcm.frequency = 1000;
  pcm.bitsPerSample = 16;
  pcm.bytes.assign(static_cast<size_t>(seconds * 1000) * 2, 0);
  return std::make_shared<eng::Sound>(name, std::move(pcm));
}

class AudioWorld : public testing::Test {
 protected:
  AudioWorld() {
    game::ResetGameWide();
    audio.SetDeviceMode(eng::AudioDeviceMode::None);
    world.log.SetCapture(true);
    world.SetPrefs(prefs);
  }
  ~AudioWorld() override { game::ResetGameWide(); }

  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  // Frames until no sequence is running (at most `limit`); how many ran.
  int FramesUntilIdle(int limit = 2000) {
    int n = 0;
    while (world.RoutineCount() > 0 && n < limit) {
      world.Frame(kDt);
      ++n;
    }
    return n;
  }
  // A looping source on its own object, playing `clip` at `volume`.
  eng::Speaker* Source(const std::string& name, std::shared_ptr<eng::Sound> clip, float volume) {
    eng::SceneObject* o = world.CreateObject(name);
    auto* s = o->Attach<eng::Speaker>();
    s->autoPlay = false;
    s->loop = true;
    s->clip = std::move(clip);
    s->volume = volume;
    return s;
  }
  Runner* NewRunner(const std::string& name = "Runner") { return world.CreateObject(name)->Attach<Runner>(); }
  // Starts `routine` from inside the next frame, on a new runner; the frame runs.
  Runner* StartInFrame(std::function<eng::Routine()> routine, const std::string& name = "Runner") {
    Runner* r = NewRunner(name);
    r->first = [routine](Runner& self) { self.StartRoutine(routine()); };
    Frames(1);
    return r;
  }
  size_t Lines(const std::string& text) const { return world.log.Count(text); }

  eng::World world;
  eng::AudioService& audio = world.GetService<eng::AudioService>();
  std::shared_ptr<eng::PrefStore> prefs = std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory());
};

}  // namespace audio_test
