// The one OpenAL device and context of the process, shared by every World
// (tests make many worlds; OpenAL has one current context per process).
// Opened when the first AudioService needs it, closed when the last holder
// (a service or a clip with a buffer) lets go.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <string>

#include "engine/audio.h"

namespace eng {

class SoundDevice {
 public:
  // The open device, or a newly opened one; null with `error` set when none opens.
  // Silent asks OpenAL Soft for its null backend, which plays nothing but
  // accepts every call; this only works if OpenAL was not used yet in this
  // process, as it reads its driver list once.
  static std::shared_ptr<SoundDevice> Acquire(AudioDeviceMode mode, std::string& error);
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  const std::string& name() const { return name_; }

 private:
  SoundDevice() = default;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  std::string name_;
};

}  // namespace eng
