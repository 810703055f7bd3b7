// AudioSource and AudioListener: thin components over the AudioService,
// which keeps their state and talks to OpenAL.
//
// A source plays `clip` whenever it is enabled with playOnAwake set, stops
// (with its one-shots) when it is disabled or its object goes inactive, and
// is cleaned up when it is destroyed. Play calls on a disabled source or an
// inactive object are logged and do nothing.
#include "engine/audio.h"

namespace eng {

void AudioSource::Awake() {
  service_ = &world().GetService<AudioService>();
  service_->Register(this);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  if (service_) service_->StopSource(*this, true);
}

void AudioSource::OnDestroy() {
  if (service_) service_->Unregister(this);
  service_ = nullptr;
  playing_.reset();
}

bool AudioSource::CanPlay(const char* what) {
  if (service_ && isActiveAndEnabled()) return true;
  world().log.Line("AudioSource on " + gameObject()->Path() + ": " + what + " on a disabled source or inactive object");
  return false;
}

void AudioSource::Play() {
  if (CanPlay("Play")) service_->StartSource(*this);
}

void AudioSource::Stop() {
  if (service_) service_->StopSource(*this, true);
}

void AudioSource::Pause() {
  if (service_) service_->PauseSource(*this, true);
}

void AudioSource::UnPause() {
  if (service_) service_->PauseSource(*this, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volume_scale) {
  if (!CanPlay("PlayOneShot")) return;
  if (!c) {
    world().log.Line("AudioSource on " + gameObject()->Path() + ": PlayOneShot without a clip");
    return;
  }
  service_->AddOneShot(this, std::move(c), volume_scale, transform().position());
}

void AudioSource::SetTime(float seconds) {
  float len = playing_ ? playing_->length() : (clip ? clip->length() : 0);
  time_ = Clamp(seconds, 0, len);
  if (service_) service_->SeekSource(*this);
}

void AudioListener::Awake() {
  service_ = &world().GetService<AudioService>();
  service_->Register(this);
}

void AudioListener::OnDestroy() {
  if (service_) service_->Unregister(this);
  service_ = nullptr;
}

static const bool kAudioSourceRegistered = RegisterComponent<AudioSource>("AudioSource", [](auto& c) {
  c.Field("clip", &AudioSource::clip);
  c.Field("volume", &AudioSource::volume);
  c.Field("pitch", &AudioSource::pitch);
  c.Field("minDistance", &AudioSource::minDistance);
  c.Field("maxDistance", &AudioSource::maxDistance);
  c.Field("loop", &AudioSource::loop);
  c.Field("playOnAwake", &AudioSource::playOnAwake);
  c.Field("spatialBlend", &AudioSource::spatialBlend);
  c.Field("mute", &AudioSource::mute);
  c.Op("Play", &AudioSource::PlayOp);
  c.Op("Stop", &AudioSource::Stop);
  c.Op("Pause", &AudioSource::Pause);
  c.Op("UnPause", &AudioSource::UnPause);
});

static const bool kAudioListenerRegistered = RegisterComponent<AudioListener>("AudioListener", [](auto&) {});

}  // namespace eng
