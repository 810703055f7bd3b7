// Sound: clips from content/sounds/ (WAV or Ogg Vorbis), sources on scene
// objects, one listener (on the camera), all on OpenAL.
//
// What the game sees (playing, time, what was played) is kept by the
// AudioService on the frame clock, unscaled: a source plays for its clip's
// length of frame time whatever the time scale, exactly the same in a
// headless run as in a window. OpenAL only makes the sound. Headless runs
// open OpenAL's silent device; with no device at all everything still works
// except that nothing is heard.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace eng {

// ---------------------------------------------------------------------------
// Decoded sound

// Interleaved PCM: 8-bit unsigned or 16-bit signed little-endian, as OpenAL takes it.
struct PcmData {
  int channels = 0;       // 1 or 2
  int frequency = 0;      // samples per second
  int bitsPerSample = 0;  // 8 or 16
  std::vector<uint8_t> bytes;
  size_t frames() const {
    size_t frame = static_cast<size_t>(channels) * static_cast<size_t>(bitsPerSample / 8);
    return frame ? bytes.size() / frame : 0;
  }
};

// Reads a RIFF/WAVE file (PCM 8 or 16 bit, mono or stereo). Returns "" or
// what is wrong, with the byte offset where it matters.
[[nodiscard]] std::string DecodeWav(std::span<const uint8_t> data, PcmData& out);
// Reads an Ogg Vorbis file (mono or stereo) to 16-bit PCM. Returns "" or what is wrong.
[[nodiscard]] std::string DecodeOgg(std::span<const uint8_t> data, PcmData& out);

class SoundDevice;

class Sound {
 public:
  Sound(std::string name, PcmData data);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Reads a .wav or .ogg file. `name` is what scene files call it
  // ("meow.wav"). On failure returns null and sets `error` to a text naming
  // the file and what is wrong.
  static std::shared_ptr<Sound> LoadFile(const std::string& path, const std::string& name, std::string& error);

  const std::string& name() const { return name_; }
  int channels() const { return data_.channels; }
  int frequency() const { return data_.frequency; }
  size_t samples() const { return data_.frames(); }  // per channel
  float length() const;                              // seconds
  const PcmData& data() const { return data_; }
  // The loudest sample, 0 (silence) .. 1 (full scale); read once, then kept.
  float peak() const;

 private:
  friend class AudioService;
  std::string name_;
  PcmData data_;
  mutable float peak_ = -1;              // not yet read
  unsigned buffer_ = 0;                  // the device's copy, made on first play with a device
  std::shared_ptr<SoundDevice> device_;  // keeps the device open while the buffer exists
};

// Scene files name clips by file name under sounds/ ("meow.wav"); null is no clip.
template <>
struct FieldCodec<std::shared_ptr<Sound>> {
  static Json Save(const std::shared_ptr<Sound>& v);
  static std::string Load(std::shared_ptr<Sound>& v, const Json& j, LoadContext& ctx);
  static void Copy(const std::shared_ptr<Sound>& src, std::shared_ptr<Sound>& dst, const CopyMap&) { dst = src; }
};

// ---------------------------------------------------------------------------
// Components

class AudioService;

class Speaker : public Component {
 public:
  // ---- designer fields ----
  std::shared_ptr<Sound> clip;
  float volume = 1;
  float pitch = 1;
  float minDistance = 1;    // full volume up to here (3-D), then falls off as minDistance / distance
  float maxDistance = 500;  // no further fall-off beyond here
  bool loop = false;
  bool autoPlay = true;  // plays `clip` whenever the component is enabled
  float placed = 0;      // 0: heard the same everywhere (2-D), 1: placed at the object (3-D)
  bool mute = false;

  // Starts `clip` from the beginning (also when paused or already playing).
  void Play();
  // Stops the clip and this source's one-shots.
  void Stop();
  void Pause();
  void Resume();
  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  // Plays `c` once on top of whatever this source plays, at volume x volume_scale,
  // without touching `clip`. It ends with its length, or with Stop() or the object.
  void PlayOnce(std::shared_ptr<Sound> c, float volume_scale = 1);
  // Seconds into the clip.
  float time() const { return time_; }
  void SetTime(float seconds);

  void PlayOp() { Play(); }
  // The sound device's voice playing `clip`, an id only the audio back end
  // reads (0 without a device or before the first Play).
  unsigned voice() const { return voice_; }

  void OnCreate() override;
  void OnSwitchOn() override;
  void OnSwitchOff() override;
  void OnRemove() override;

 private:
  friend class AudioService;
  enum class State { Stopped, Playing, Paused };
  bool CanPlay(const char* what);
  AudioService* service_ = nullptr;
  State state_ = State::Stopped;
  float time_ = 0;
  bool fresh_ = false;              // started this frame: time starts counting next frame
  std::shared_ptr<Sound> playing_;  // what Play() started (the field may change meanwhile)
  unsigned voice_ = 0;
};

// The ears: on the camera. Position and orientation follow the object.
class Listener : public Component {
 public:
  void OnCreate() override;
  void OnRemove() override;

 private:
  friend class AudioService;
  AudioService* service_ = nullptr;
};

// ---------------------------------------------------------------------------

// What was played, for tests and headless runs.
struct PlayRecord {
  std::string clip;    // clip name
  std::string object;  // path of the playing object ("" for PlayAt)
  float volume = 1;    // volume x volume scale at the start
  Vec3 position{0, 0, 0};
  bool oneShot = false;
  uint64_t frame = 0;  // world frame count when it started
  float pitch = 1;     // the speaker's pitch (1 for PlayAt)
  bool looping = false;  // the speaker's clip set to loop (one-shots never loop)
  bool muted = false;    // the speaker was muted: started, but heard at 0
};

enum class AudioDeviceMode {
  System,  // the platform's sound output
  Silent,  // OpenAL's silent device (headless runs and tests)
  None,    // no OpenAL at all: bookkeeping only
};

class AudioService : public Service {
 public:
  explicit AudioService(World& world);
  ~AudioService() override;

  // Choose before anything plays or loads: the device is opened on first use.
  // Silent sets ALSOFT_DRIVERS=null in the process environment, which OpenAL
  // Soft reads once per process, at its first call.
  void SetDeviceMode(AudioDeviceMode mode);
  void UseSilentDevice(bool silent) { SetDeviceMode(silent ? AudioDeviceMode::Silent : AudioDeviceMode::System); }
  // Opens the device now if not yet tried; false when there is none.
  bool OpenDevice();
  bool hasDevice() const { return device_ != nullptr; }

  // Clips by file name under <content root>/sounds/, loaded once and kept.
  // The root is the world's (World::contentRoot) unless set here; a later
  // change of the world's root is followed again.
  void SetContentRoot(std::string root) { root_ = std::move(root); }
  const std::string& contentRoot();
  std::shared_ptr<Sound> GetClip(const std::string& name, std::string* error = nullptr);
  // Same, from another content root (scene files give their own).
  std::shared_ptr<Sound> GetClipFrom(const std::string& content_root, const std::string& name, std::string* error);

  // The master volume of everything heard, 0 (silent) .. 1 (full).
  void SetMasterVolume(float volume);
  float masterVolume() const { return listener_volume_; }

  // ---- the master limiter ----
  // Every sounding voice adds its loudest sample times its gain (at most 1,
  // as the device caps a voice) and its fall-off towards the listener: no
  // output sample can be louder than that sum, the mix load. When the load
  // passes kMixCeiling the master is turned down at once by ceiling / load,
  // in the same call that starts the sound, and comes back up at
  // kLimiterRecoveryPerSecond once the pile-up is over. The master volume
  // above is the player's setting and never changes with it.
  static constexpr float kMixCeiling = 0.95f;
  static constexpr float kLimiterRecoveryPerSecond = 2.0f;
  float mixLoad() const { return mix_load_; }
  float limiterGain() const { return limiter_gain_; }
  // The loudest the output can be now: the load through the limiter and the master.
  float mixPeakBound() const { return mix_load_ * limiter_gain_ * listener_volume_; }

  // Plays a clip once at a world position, tied to no object.
  void PlayAt(std::shared_ptr<Sound> c, Vec3 position, float volume = 1);

  // ---- bookkeeping ----
  // The latest plays, oldest first: at least the last kPlayLogKept, never
  // more than twice that (a long run does not grow it without end).
  static constexpr size_t kPlayLogKept = 1024;
  const std::vector<PlayRecord>& playLog() const { return play_log_; }
  void ClearPlayLog() {
    cleared_plays_ += play_log_.size();
    play_log_.clear();
  }
  // Plays dropped from the front of playLog() to keep it bounded.
  uint64_t playLogDropped() const { return play_log_dropped_; }
  // Every play so far, also those dropped from playLog().
  uint64_t playsSoFar() const { return play_log_dropped_ + cleared_plays_ + play_log_.size(); }
  // The dump's `heard` section: the plays since the previous call (at most
  // the ones playLog() still keeps; `missed` counts the others) and the
  // listener's volume. Each call starts the next one's span.
  Json HeardSinceLastLook();
  // Sources whose clip is playing, in the order they woke.
  std::vector<Speaker*> PlayingSources() const;
  // One-shots (PlayOnce and PlayAt) still sounding.
  size_t OneShotCount() const { return one_shots_.size(); }
  // Device voices in use (always 0 without a device); a sound that was not
  // cleaned up shows here.
  size_t voiceCount() const { return voices_; }

  void OnAfterLateFrame(float dt) override;
  void OnSceneUnloaded() override;

 private:
  friend class Speaker;
  friend class Listener;
  struct OneShot {
    Ref<Speaker> owner;  // null for PlayAt
    bool has_owner = false;
    std::shared_ptr<Sound> clip;
    float volume_scale = 1;
    Vec3 position{0, 0, 0};
    float remaining = 0;  // seconds of frame time left
    bool fresh = true;
    unsigned voice = 0;
  };

  void Register(Speaker* s);
  void Unregister(Speaker* s);
  void Register(Listener* l);
  void Unregister(Listener* l);
  // Called by Speaker.
  void StartSource(Speaker& s);
  void StopSource(Speaker& s, bool with_one_shots);
  void PauseSource(Speaker& s, bool pause);
  void SeekSource(Speaker& s);
  void AddOneShot(Speaker* owner, std::shared_ptr<Sound> c, float volume_scale, Vec3 position);

  bool EnsureBuffer(Sound& c);
  unsigned NewVoice();
  void DeleteVoice(unsigned& id);
  void PlaceVoice(unsigned id, const Speaker* s, Vec3 position, float gain);
  Listener* CurrentListener() const;
  float FallOff(const Speaker* s, Vec3 position) const;
  // Sums the mix load and turns the master down if it passes the ceiling;
  // dt > 0 lets the limiter recover.
  void UpdateLimiter(float dt);
  void Record(PlayRecord play);

  World& world_;
  AudioDeviceMode mode_ = AudioDeviceMode::System;
  bool device_tried_ = false;
  std::shared_ptr<SoundDevice> device_;
  std::string root_;
  std::string world_root_seen_;
  std::map<std::string, std::shared_ptr<Sound>> clips_;  // by full path
  float listener_volume_ = 1;
  float mix_load_ = 0;
  float limiter_gain_ = 1;
  std::vector<Ref<Speaker>> sources_;  // created and not destroyed
  std::vector<Ref<Listener>> listeners_;
  std::vector<OneShot> one_shots_;
  std::vector<PlayRecord> play_log_;
  uint64_t play_log_dropped_ = 0;
  uint64_t cleared_plays_ = 0;    // plays ClearPlayLog() let go of
  uint64_t plays_looked_at_ = 0;  // playsSoFar() at the last HeardSinceLastLook
  size_t voices_ = 0;
};

}  // namespace eng
