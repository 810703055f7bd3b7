// The audio step of the frame (after OnLateFrame, so the camera has moved):
// the listener follows its object, every playing source advances its time
// by the unscaled frame time (sound does not slow down with the time scale),
// sources that ran to the end stop, one-shots whose length has passed are
// dropped, and the OpenAL sources are moved to their objects.
//
// The bookkeeping (state, time, what played) is the truth the game reads and
// is the same with or without a device; OpenAL calls are made only when a
// device is open. A source started during a frame starts counting time on
// the next one, so a 0.5 s clip played at frame N is over at the step of
// frame N + 0.5 s.
//
// Our world is left-handed (x right, y up, z forward), OpenAL's is
// right-handed, so z is flipped on the way in.
#include <algorithm>
#include <cmath>

#include "audio/al_device.h"
#include "engine/audio.h"
#include "engine/json_file.h"

namespace eng {

namespace {

Vec3 ToAl(Vec3 v) { return {v.x, v.y, -v.z}; }

// Anything but 2 channels counts as mono and anything but 8 bits as 16, so this relies on the
// decoders letting no other layouts through.
ALenum FormatOf(const PcmData& d) {
  if (d.channels == 2) return d.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
  return d.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
}

// Keeps names below sounds/. Subfolders such as "cats/meow.wav" pass, but two dots in a row are
// refused anywhere, even in "a..b.wav".
bool NameIsSafe(const std::string& name) {
  return !name.empty() && name.front() != '/' && name.find("..") == std::string::npos;
}

}  // namespace

AudioService::AudioService(World& world)
    : world_(world), root_(world.contentRoot()), world_root_seen_(world.contentRoot()) {}

// Takes over the world's root only when that has changed since the last look, so a different value
// in root_ lasts until then.
const std::string& AudioService::contentRoot() {
  if (world_.contentRoot() != world_root_seen_) root_ = world_root_seen_ = world_.contentRoot();
  return root_;
}

// Voices are deleted in the body, while device_ is still held. Speakers and listeners that outlive
// the service get a null service_, which their own OnRemove checks before calling back.
AudioService::~AudioService() {
  for (auto& os : one_shots_) DeleteVoice(os.voice);
  one_shots_.clear();
  for (auto& r : sources_)
    if (Speaker* s = r.Get()) {
      DeleteVoice(s->voice_);
      s->service_ = nullptr;
      s->state_ = Speaker::State::Stopped;
    }
  for (auto& r : listeners_)
    if (Listener* l = r.Get()) l->service_ = nullptr;
}

void AudioService::SetDeviceMode(AudioDeviceMode mode) {
  // Before the first attempt to open a device the mode is simply stored. Afterwards a different
  // mode is refused with a log line, while repeating the current one passes quietly.
  if (device_tried_ && mode != mode_) {
    world_.log.Line("audio: the sound device is already chosen; the new device mode takes effect in the next run");
    return;
  }
  mode_ = mode;
}

// Tries once per service and remembers the outcome, so a machine without sound gets one log line
// rather than one per play.
bool AudioService::OpenDevice() {
  if (device_tried_) return device_ != nullptr;
  device_tried_ = true;
  std::string err;
  device_ = SoundDevice::Acquire(mode_, err);
  if (!device_) {
    world_.log.Line("audio: " + err + "; carrying on without sound");
    return false;
  }
  // The context is shared between worlds and its listener gain may hold another service's value,
  // so this service's own is set at once.
  alListenerf(AL_GAIN, listener_volume_ * limiter_gain_);
  return true;
}

// ---------------------------------------------------------------------------
// Clips

std::shared_ptr<Sound> AudioService::GetClip(const std::string& name, std::string* error) {
  return GetClipFrom(contentRoot(), name, error);
}

// The cache key is the full path, so the same name under two content roots gives two sounds. The
// cache keeps loaded clips alive, and repeated requests share one Sound and its buffer. Failures
// are not cached: the next request tries the file again.
std::shared_ptr<Sound> AudioService::GetClipFrom(const std::string& content_root, const std::string& name,
                                                 std::string* error) {
  std::string path = content_root + "/sounds/" + name;
  if (auto it = clips_.find(path); it != clips_.end()) return it->second;
  std::string err;
  std::shared_ptr<Sound> c;
  if (!NameIsSafe(name))
    err = "sound name \"" + name + "\" is not a file name under sounds/";
  else if (err = RefuseFolder(path); err.empty())
    c = Sound::LoadFile(path, name, err);
  if (!c) {
    if (error) *error = err;
    return nullptr;
  }
  clips_[path] = c;
  return c;
}

// Uploads the samples on first use and returns true once the clip has a buffer. False means no
// sound can be heard, and callers carry on with their bookkeeping.
bool AudioService::EnsureBuffer(Sound& c) {
  if (!OpenDevice()) return false;
  if (c.buffer_) return true;
  // Clears any older error, so that the check below speaks only of alGenBuffers.
  alGetError();
  ALuint b = 0;
  alGenBuffers(1, &b);
  if (alGetError() != AL_NO_ERROR) return false;
  const PcmData& d = c.data();
  alBufferData(b, FormatOf(d), d.bytes.data(), static_cast<ALsizei>(d.bytes.size()), d.frequency);
  if (alGetError() != AL_NO_ERROR) {
    // The buffer name already exists although its data was refused, so it has to be given back
    // here.
    alDeleteBuffers(1, &b);
    world_.log.Line("audio: OpenAL refused the samples of " + c.name());
    return false;
  }
  c.buffer_ = b;
  // The clip now shares the device, which keeps it open until ~Sound has deleted the buffer.
  c.device_ = device_;
  return true;
}

// Returns 0 when there is no device or OpenAL has no more sources to give. 0 stands for "no voice"
// throughout, and the sound then runs on in the bookkeeping unheard.
unsigned AudioService::NewVoice() {
  if (!OpenDevice()) return 0;
  alGetError();
  ALuint id = 0;
  alGenSources(1, &id);
  if (alGetError() != AL_NO_ERROR) return 0;
  ++voices_;
  return id;
}

// Sets the caller's id to 0, so a second call does nothing and voices_ is not counted down twice.
// The buffer is detached because OpenAL will not delete one that a source still uses.
void AudioService::DeleteVoice(unsigned& id) {
  if (id && device_) {
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, 0);
    alDeleteSources(1, &id);
    --voices_;
  }
  id = 0;
}

// ---------------------------------------------------------------------------
// Listener

void AudioService::SetMasterVolume(float volume) {
  listener_volume_ = Clamp01(volume);
  // The listener gain carries both the master volume and the limiter, so whoever sets it must send
  // the product; sending one alone would undo the other.
  if (OpenDevice()) alListenerf(AL_GAIN, listener_volume_ * limiter_gain_);
}

// The first live listener in order of registration wins. When it is switched off the next live one
// takes over, and with none the result is null.
Listener* AudioService::CurrentListener() const {
  for (auto& r : listeners_)
    if (Listener* l = r.Get(); l && l->isLive()) return l;
  return nullptr;
}

void AudioService::Register(Listener* l) {
  for (auto& r : listeners_)
    if (r == l) return;
  listeners_.emplace_back(l);
}
void AudioService::Unregister(Listener* l) {
  std::erase_if(listeners_, [l](const Ref<Listener>& r) { return !r || r == l; });
}

// ---------------------------------------------------------------------------
// Sources

void AudioService::Register(Speaker* s) {
  for (auto& r : sources_)
    if (r == s) return;
  sources_.emplace_back(s);
}

void AudioService::Unregister(Speaker* s) {
  // The source and its one-shots are stopped first, because StopSource finds the one-shots by
  // comparing their owner with this speaker. The last line also clears out references that have
  // died.
  StopSource(*s, true);
  DeleteVoice(s->voice_);
  std::erase_if(sources_, [s](const Ref<Speaker>& r) { return !r || r == s; });
}

std::vector<Speaker*> AudioService::PlayingSources() const {
  std::vector<Speaker*> out;
  for (auto& r : sources_)
    if (Speaker* s = r.Get(); s && s->isPlaying()) out.push_back(s);
  return out;
}

// The log swings between kPlayLogKept and twice that many entries. The number dropped is counted,
// so plays keep their running number after old ones are gone. The frame is stamped here, not by
// the callers.
void AudioService::Record(PlayRecord play) {
  if (play_log_.size() >= 2 * kPlayLogKept) {
    // Drop the older half at once: amortised O(1) per play.
    const size_t drop = play_log_.size() - kPlayLogKept;
    play_log_.erase(play_log_.begin(), play_log_.begin() + static_cast<std::ptrdiff_t>(drop));
    play_log_dropped_ += drop;
  }
  play.frame = world_.clock.frames;
  play_log_.push_back(std::move(play));
}

Json AudioService::HeardSinceLastLook() {
  uint64_t total = playsSoFar();
  // Running number of the oldest play still in the log. With 100 plays so far and 30 kept it is
  // 70; if the last look ended at 60, reading starts at 70 and "missed" is 10.
  const uint64_t kept_from = total - play_log_.size();
  uint64_t from = std::max(plays_looked_at_, kept_from);
  Json plays = Json::array();
  for (uint64_t i = from; i < total; ++i) {
    const PlayRecord& p = play_log_[static_cast<size_t>(i - kept_from)];
    Json j;
    j["frame"] = p.frame;
    j["object"] = p.object;
    j["sound"] = p.clip;
    j["volume"] = FieldCodec<float>::Save(p.volume);
    j["pitch"] = FieldCodec<float>::Save(p.pitch);
    j["looping"] = p.looping;
    j["oneShot"] = p.oneShot;
    if (p.muted) j["muted"] = true;
    plays.push_back(std::move(j));
  }
  Json out;
  out["listenerVolume"] = FieldCodec<float>::Save(listener_volume_);
  out["started"] = plays;
  if (from > plays_looked_at_) out["missed"] = from - plays_looked_at_;
  // Moves the mark, so the next call reports only what starts after this one.
  plays_looked_at_ = total;
  return out;
}

// Sends position, gain, pitch and fall-off to one voice. A null s means a sound without an owner,
// which is fully placed and uses fixed distances. Changes here need the same change in FallOff, or
// the limiter judges a different loudness from the one heard.
void AudioService::PlaceVoice(unsigned id, const Speaker* s, Vec3 position, float gain) {
  if (!id || !device_) return;
  float blend = s ? Clamp01(s->placed) : 1.0f;
  // A partly 2-D source is heard from between the listener and the object.
  Vec3 ears{0, 0, 0};
  if (Listener* l = CurrentListener()) ears = l->transform().position();
  // With placed at 0.25 and the object 8 units from the listener, the voice sits 2 units away; at
  // 0 it sits on the listener and has no direction. Without a listener the origin stands in.
  Vec3 at = ears + (position - ears) * blend;
  alSourcei(id, AL_SOURCE_RELATIVE, AL_FALSE);
  Vec3 p = ToAl(at);
  alSource3f(id, AL_POSITION, p.x, p.y, p.z);
  alSourcef(id, AL_GAIN, std::max(gain, 0.0f));
  alSourcef(id, AL_PITCH, s ? std::max(s->pitch, 0.01f) : 1.0f);
  alSourcef(id, AL_REFERENCE_DISTANCE, s ? std::max(s->minDistance, 0.0f) : 1.0f);
  alSourcef(id, AL_MAX_DISTANCE, s ? std::max(s->maxDistance, 0.0f) : 500.0f);
  alSourcef(id, AL_ROLLOFF_FACTOR, 1.0f);
}

// State, log entry and limiter are settled before any OpenAL call, so the early returns further
// down still leave the source playing as far as the game can tell. Calling it on a playing source
// starts it again from 0.
void AudioService::StartSource(Speaker& s) {
  std::string who = s.sceneObject()->Path();
  if (!s.clip) {
    world_.log.Line("Speaker on " + who + ": no clip to play");
    return;
  }
  // The clip being played is held apart from the clip field, so assigning a new clip during
  // playback does not change the length or peak in use.
  s.playing_ = s.clip;
  s.state_ = Speaker::State::Playing;
  s.time_ = 0;
  s.fresh_ = true;
  PlayRecord play;
  play.clip = s.playing_->name();
  play.object = who;
  play.volume = s.volume;
  play.position = s.transform().position();
  play.pitch = s.pitch;
  play.looping = s.loop;
  play.muted = s.mute;
  Record(std::move(play));
  // Runs before alSourcePlay so that the gain is already lowered when a loud sound begins. A dt of
  // 0 allows it to fall but not to recover.
  UpdateLimiter(0);
  if (!EnsureBuffer(*s.playing_)) return;
  if (!s.voice_) s.voice_ = NewVoice();
  if (!s.voice_) return;
  // OpenAL refuses a new buffer on a source that is playing or paused, so a restart has to stop it
  // first.
  alSourceStop(s.voice_);
  alSourcei(s.voice_, AL_BUFFER, static_cast<ALint>(s.playing_->buffer_));
  alSourcei(s.voice_, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  PlaceVoice(s.voice_, &s, s.transform().position(), s.mute ? 0 : s.volume);
  alSourcePlay(s.voice_);
}

// with_one_shots is false when a clip simply runs out: sounds started with PlayOnce then play on
// to their own end.
void AudioService::StopSource(Speaker& s, bool with_one_shots) {
  s.state_ = Speaker::State::Stopped;
  s.time_ = 0;
  s.fresh_ = false;
  if (s.voice_ && device_) alSourceStop(s.voice_);
  if (!with_one_shots) return;
  for (auto& os : one_shots_)
    if (os.has_owner && os.owner.Get() == &s) DeleteVoice(os.voice);
  std::erase_if(one_shots_, [&](const OneShot& os) { return os.has_owner && os.owner.Get() == &s; });
}

// Acts only on Playing to Paused and back, so resuming a stopped source does nothing. While
// paused, time_ stands still because the step skips the source.
void AudioService::PauseSource(Speaker& s, bool pause) {
  if (pause && s.state_ == Speaker::State::Playing) {
    s.state_ = Speaker::State::Paused;
    if (s.voice_ && device_) alSourcePause(s.voice_);
  } else if (!pause && s.state_ == Speaker::State::Paused) {
    s.state_ = Speaker::State::Playing;
    if (s.voice_ && device_) alSourcePlay(s.voice_);
  }
}

void AudioService::SeekSource(Speaker& s) {
  // A stopped source has only its time_ changed, by the caller; there is no playback to move.
  if (s.voice_ && device_ && s.state_ != Speaker::State::Stopped) alSourcef(s.voice_, AL_SEC_OFFSET, s.time_);
}

void AudioService::AddOneShot(Speaker* owner, std::shared_ptr<Sound> c, float volume_scale, Vec3 position) {
  if (!c) return;
  OneShot os;
  os.owner = owner;
  // The owner reference is empty both for a sound that had no owner and for one whose owner is
  // gone. This flag tells them apart: the first plays on, the second is ended.
  os.has_owner = owner != nullptr;
  os.volume_scale = volume_scale;
  os.position = position;
  float pitch = owner && owner->pitch > 0.01f ? owner->pitch : 1.0f;
  // Counted in real seconds at the starting pitch: a 2 s clip at pitch 2 lasts 1 s. Later pitch
  // changes reach the voice but not this countdown.
  os.remaining = c->length() / pitch;
  float volume = (owner ? owner->volume : 1.0f) * volume_scale;
  PlayRecord play;
  play.clip = c->name();
  play.object = owner ? owner->sceneObject()->Path() : "";
  play.volume = volume;
  play.position = position;
  play.oneShot = true;
  play.pitch = owner ? owner->pitch : 1.0f;
  play.muted = owner && owner->mute;
  Record(std::move(play));
  // Without a buffer or voice the one-shot is still listed below and times out as usual.
  if (EnsureBuffer(*c) && (os.voice = NewVoice())) {
    alSourcei(os.voice, AL_BUFFER, static_cast<ALint>(c->buffer_));
    alSourcei(os.voice, AL_LOOPING, AL_FALSE);
    PlaceVoice(os.voice, owner, position, owner && owner->mute ? 0 : volume);
    alSourcePlay(os.voice);
  }
  // Moved last, because c is used up to here. The entry keeps the clip, and so its buffer, alive
  // while the voice plays.
  os.clip = std::move(c);
  one_shots_.push_back(std::move(os));
  // Has to follow the push_back, as the limiter adds up what is in one_shots_.
  UpdateLimiter(0);
}

void AudioService::PlayAt(std::shared_ptr<Sound> c, Vec3 position, float volume) {
  AddOneShot(nullptr, std::move(c), volume, position);
}

// ---------------------------------------------------------------------------
// The step

void AudioService::OnAfterLateFrame(float /*scaled_dt*/) {
  const float dt = world_.clock.realFrameTime;

  if (Listener* l = device_ ? CurrentListener() : nullptr) {
    Transform& t = l->transform();
    Vec3 p = ToAl(t.position());
    Vec3 f = ToAl(t.forward());
    Vec3 u = ToAl(t.up());
    float orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    alListenerfv(AL_ORIENTATION, orientation);
  }

  // Clearing dead references first is what lets the loop use r.Get() without a null check.
  std::erase_if(sources_, [](const Ref<Speaker>& r) { return !r; });
  for (auto& r : sources_) {
    Speaker* s = r.Get();
    if (s->state_ != Speaker::State::Playing) continue;
    if (s->fresh_) {
      s->fresh_ = false;
    } else {
      // A negative pitch counts as 0, so time does not run backwards.
      s->time_ += dt * std::max(s->pitch, 0.0f);
    }
    float len = s->playing_ ? s->playing_->length() : 0;
    if (s->time_ >= len) {
      if (s->loop && len > 0) {
        // The remainder keeps the overshoot: at length 2, a time of 2.1 becomes 0.1, and 4.5 after
        // a long frame becomes 0.5. A plain reset to 0 would drift from what is heard.
        s->time_ = std::fmod(s->time_, len);
      } else {
        StopSource(*s, false);
        continue;
      }
    }
    if (s->voice_ && device_) {
      // Sent again each step because the game may change loop, volume or mute while the sound
      // plays.
      alSourcei(s->voice_, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
      PlaceVoice(s->voice_, s, s->transform().position(), s->mute ? 0 : s->volume);
    }
  }

  for (auto& os : one_shots_) {
    Speaker* owner = os.owner.Get();
    if (os.has_owner && (!owner || owner->IsDestroyed())) {
      os.remaining = 0;  // the object is gone: so is its sound
    } else if (os.fresh) {
      os.fresh = false;
    } else {
      os.remaining -= dt;
    }
    if (os.remaining <= 0) {
      // Only the voice goes here; the entry is erased after the loop, so the iteration stays
      // valid.
      DeleteVoice(os.voice);
      continue;
    }
    // A sound with an owner moves along with it, while one from PlayAt stays where it was started.
    if (owner) os.position = owner->transform().position();
    float gain = (owner ? (owner->mute ? 0 : owner->volume) : 1.0f) * os.volume_scale;
    PlaceVoice(os.voice, owner, os.position, gain);
  }
  std::erase_if(one_shots_, [](const OneShot& os) { return os.remaining <= 0; });
  // Comes last so that the load is taken from the sounds still playing, at their new positions.
  UpdateLimiter(dt);
}

// ---------------------------------------------------------------------------
// The master limiter

// The device's fall-off (inverse distance, clamped) of a voice heard at
// `position`, placed as PlaceVoice places it.
float AudioService::FallOff(const Speaker* s, Vec3 position) const {
  float blend = s ? Clamp01(s->placed) : 1.0f;
  Vec3 ears{0, 0, 0};
  if (Listener* l = CurrentListener()) ears = l->transform().position();
  float reference = s ? std::max(s->minDistance, 0.0f) : 1.0f;
  // Held at or above the reference because std::clamp needs its lower bound to be no greater than
  // its upper.
  float farthest = s ? std::max(s->maxDistance, reference) : 500.0f;
  // Scaling the distance by blend matches the point PlaceVoice picks. With reference 2 and the
  // object 8 units away, the result is 2 / 8 = 0.25 at blend 1 and 2 / 4 = 0.5 at blend 0.5.
  float d = std::clamp(Length(position - ears) * blend, reference, farthest);
  return reference > 0 && d > 0 ? reference / d : 1.0f;
}

// Estimates the loudest possible mix by adding volume, clip peak and fall-off of what is audible,
// as if all peaks fell together; it does not look at the samples being played. Two full-scale
// sounds at full volume within their reference distance give a load of 2, so the wanted gain is
// kMixCeiling / 2.
void AudioService::UpdateLimiter(float dt) {
  float load = 0;
  for (auto& r : sources_) {
    Speaker* s = r.Get();
    if (!s || s->state_ != Speaker::State::Playing || !s->playing_ || s->mute) continue;
    load += std::clamp(s->volume, 0.0f, 1.0f) * s->playing_->peak() * FallOff(s, s->transform().position());
  }
  for (auto& os : one_shots_) {
    Speaker* owner = os.owner.Get();
    if (os.remaining <= 0 || (os.has_owner && !owner) || (owner && owner->mute)) continue;
    float gain = (owner ? owner->volume : 1.0f) * os.volume_scale;
    load += std::clamp(gain, 0.0f, 1.0f) * os.clip->peak() * FallOff(owner, os.position);
  }
  mix_load_ = load;
  const float wanted = load > kMixCeiling ? kMixCeiling / load : 1.0f;
  const float before = limiter_gain_;
  // Drops at once but climbs by at most kLimiterRecoveryPerSecond a second, so the volume does not
  // jump up when a loud sound ends.
  limiter_gain_ = wanted < limiter_gain_ ? wanted : std::min(wanted, limiter_gain_ + dt * kLimiterRecoveryPerSecond);
  if (limiter_gain_ != before && device_) alListenerf(AL_GAIN, listener_volume_ * limiter_gain_);
}

void AudioService::OnSceneUnloaded() {
  // Sounds played at a point belong to the scene they were played in.
  for (auto& os : one_shots_)
    if (!os.has_owner || !os.owner) DeleteVoice(os.voice);
  std::erase_if(one_shots_, [](const OneShot& os) { return !os.has_owner || !os.owner; });
}

}  // namespace eng
