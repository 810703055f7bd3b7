// Opening and closing the shared OpenAL device. See al_device.h.
//
// Assumes the main thread only (as the whole frame does). Distances use
// OpenAL's clamped inverse model, which is the game's fall-off: full volume
// up to a source's minDistance, then minDistance / distance, no further
// fall-off beyond maxDistance.
#include "audio/al_device.h"

#include <AL/alext.h>

#include <cstdlib>

namespace eng {

namespace {
std::weak_ptr<SoundDevice>& Shared() {
  static std::weak_ptr<SoundDevice> shared;
  return shared;
}
}  // namespace

std::shared_ptr<SoundDevice> SoundDevice::Acquire(AudioDeviceMode mode, std::string& error) {
  if (mode == AudioDeviceMode::None) {
    error = "sound is switched off";
    return nullptr;
  }
  if (auto open = Shared().lock()) return open;
  if (mode == AudioDeviceMode::Silent) setenv("ALSOFT_DRIVERS", "null", 1);

  std::shared_ptr<SoundDevice> d(new SoundDevice());
  d->device_ = alcOpenDevice(nullptr);
  if (!d->device_) {
    error = "no OpenAL device opens";
    return nullptr;
  }
  // The device's own output limiter as a last guard behind the service's
  // (AudioService::kMixCeiling); a device without it ignores the request.
  const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
  d->context_ = alcCreateContext(d->device_, attributes);
  if (!d->context_ || !alcMakeContextCurrent(d->context_)) {
    error = "OpenAL device opened but no context could be made (error " + std::to_string(alcGetError(d->device_)) + ")";
    return nullptr;  // the destructor closes what was opened
  }
  if (const ALCchar* n = alcGetString(d->device_, ALC_DEVICE_SPECIFIER)) d->name_ = n;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alGetError();
  Shared() = d;
  return d;
}

SoundDevice::~SoundDevice() {
  if (context_) {
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  if (device_) alcCloseDevice(device_);
}

}  // namespace eng
