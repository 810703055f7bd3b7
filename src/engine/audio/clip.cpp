// Sound clips: read from a file once, decoded whole, and handed to OpenAL as
// one buffer the first time they play on a device.
//
// The file type comes from the name (.wav / .ogg); a file with neither ending
// is recognised by its first bytes. Errors always start with the file path.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>

#include "audio/al_device.h"
#include "engine/audio.h"
#include "engine/file_budget.h"

namespace eng {

Sound::Sound(std::string name, PcmData data) : name_(std::move(name)), data_(std::move(data)) {}

Sound::~Sound() {
  // The clip holds its own reference to the device, so the OpenAL context that owns the buffer is
  // still there when the buffer is deleted here.
  if (buffer_ && device_) alDeleteBuffers(1, &buffer_);
}

float Sound::length() const {
  // A frequency of 0 gives length 0 rather than a division by zero, and the audio step ends a
  // playing clip of length 0 even when it loops.
  return data_.frequency > 0 ? static_cast<float>(static_cast<double>(samples()) / data_.frequency) : 0.0f;
}

float Sound::peak() const {
  // A negative peak_ means not measured yet. The whole clip is scanned once and the result kept,
  // because the limiter asks for it on every update; the samples must not change afterwards.
  if (peak_ >= 0) return peak_;
  int loudest = 0;
  if (data_.bitsPerSample == 16) {
    for (size_t i = 0; i + 1 < data_.bytes.size(); i += 2) {
      // Samples are stored low byte first. Widening to int lets -32768 be negated; 32768 / 32767
      // is just over 1, hence the min below.
      int v = static_cast<int16_t>(data_.bytes[i] | (data_.bytes[i + 1] << 8));
      loudest = std::max(loudest, v < 0 ? -v : v);
    }
    peak_ = std::min(1.0f, static_cast<float>(loudest) / 32767.0f);
  } else {
    // 8-bit samples are unsigned with silence at 128, so byte 0 is 128 steps away and byte 255 is
    // 127.
    for (uint8_t b : data_.bytes) loudest = std::max(loudest, b < 128 ? 128 - b : b - 128);
    peak_ = std::min(1.0f, static_cast<float>(loudest) / 127.0f);
  }
  return peak_;
}

std::shared_ptr<Sound> Sound::LoadFile(const std::string& path, const std::string& name, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    error = path + ": cannot open the file";
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  if (error = ReadBudgeted(path, FileKind::Sound, bytes); !error.empty()) return nullptr;
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  auto ends_with = [&](const char* ext) { return lower.ends_with(ext); };
  bool is_wav = ends_with(".wav");
  bool is_ogg = ends_with(".ogg");
  // The ending wins over the content: Ogg data in a file named .wav goes to DecodeWav and fails
  // there. The size checks keep the four-byte comparisons inside the data.
  if (!is_wav && !is_ogg) {
    is_wav = bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF");
    is_ogg = bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "OggS");
  }
  if (!is_wav && !is_ogg) {
    error = path + ": not a WAV or Ogg Vorbis file";
    return nullptr;
  }
  PcmData pcm;
  std::string err = is_wav ? DecodeWav(bytes, pcm) : DecodeOgg(bytes, pcm);
  if (!err.empty()) {
    error = path + ": " + err;
    return nullptr;
  }
  return std::make_shared<Sound>(name, std::move(pcm));
}

// ---------------------------------------------------------------------------

Json FieldCodec<std::shared_ptr<Sound>>::Save(const std::shared_ptr<Sound>& v) {
  return v ? Json(v->name()) : Json(nullptr);
}

std::string FieldCodec<std::shared_ptr<Sound>>::Load(std::shared_ptr<Sound>& v, const Json& j, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return "";
  }
  if (!j.is_string()) return "expected a sound file name under sounds/ (\"meow.wav\") or null";
  std::string err;
  // The lookup uses the content root of this load, which may differ from the service's own. On
  // failure v keeps its old value.
  auto c = ctx.GetWorld().GetService<AudioService>().GetClipFrom(ctx.ContentRoot(), j.get<std::string>(), &err);
  if (!c) return err;
  v = std::move(c);
  return "";
}

}  // namespace eng
