// Speaker and Listener: thin components over the AudioService,
// which keeps their state and talks to OpenAL.
//
// A source plays `clip` whenever it is enabled with autoPlay set, stops
// (with its one-shots) when it is disabled or its object goes inactive, and
// is cleaned up when it is destroyed. Play calls on a disabled source or an
// inactive object are logged and do nothing.
#include "engine/audio.h"

namespace eng {

void Speaker::OnCreate() {
  service_ = &world().GetService<AudioService>();
  service_->Register(this);
}

void Speaker::OnSwitchOn() {
  if (autoPlay && clip) Play();
}

void Speaker::OnSwitchOff() {
  if (service_) service_->StopSource(*this, true);
}

void Speaker::OnRemove() {
  if (service_) service_->Unregister(this);
  service_ = nullptr;
  playing_.reset();
}

bool Speaker::CanPlay(const char* what) {
  if (service_ && isLive()) return true;
  world().log.Line("Speaker on " + sceneObject()->Path() + ": " + what + " on a disabled source or inactive object");
  return false;
}

void Speaker::Play() {
  if (CanPlay("Play")) service_->StartSource(*this);
}

void Speaker::Stop() {
  if (service_) service_->StopSource(*this, true);
}

void Speaker::Pause() {
  if (service_) service_->PauseSource(*this, true);
}

void Speaker::Resume() {
  if (service_) service_->PauseSource(*this, false);
}

void Speaker::PlayOnce(std::shared_ptr<Sound> c, float volume_scale) {
  if (!CanPlay("PlayOnce")) return;
  if (!c) {
    world().log.Line("Speaker on " + sceneObject()->Path() + ": PlayOnce without a clip");
    return;
  }
  service_->AddOneShot(this, std::move(c), volume_scale, transform().position());
}

void Speaker::SetTime(float seconds) {
  float len = playing_ ? playing_->length() : (clip ? clip->length() : 0);
  time_ = Clamp(seconds, 0, len);
  if (service_) service_->SeekSource(*this);
}

void Listener::OnCreate() {
  service_ = &world().GetService<AudioService>();
  service_->Register(this);
}

void Listener::OnRemove() {
  if (service_) service_->Unregister(this);
  service_ = nullptr;
}

static const bool kSpeakerRegistered = RegisterComponent<Speaker>("Speaker", [](auto& c) {
  c.Field("clip", &Speaker::clip);
  c.Field("volume", &Speaker::volume);
  c.Field("pitch", &Speaker::pitch);
  c.Field("minDistance", &Speaker::minDistance);
  c.Field("maxDistance", &Speaker::maxDistance);
  c.Field("loop", &Speaker::loop);
  c.Field("autoPlay", &Speaker::autoPlay);
  c.Field("placed", &Speaker::placed);
  c.Field("mute", &Speaker::mute);
  c.Op("Play", &Speaker::PlayOp);
  c.Op("Stop", &Speaker::Stop);
  c.Op("Pause", &Speaker::Pause);
  c.Op("Resume", &Speaker::Resume);
});

static const bool kListenerRegistered = RegisterComponent<Listener>("Listener", [](auto&) {});

}  // namespace eng
