// WAV files: a RIFF container with a "fmt " chunk and a "data" chunk.
//
// Assumes nothing about the file: every length is checked against what is
// left before it is used, so a truncated or hostile file gives an error text
// (with the byte offset) rather than a read past the end. Only uncompressed
// PCM, 8-bit unsigned or 16-bit signed, mono or stereo, is taken; that is
// what OpenAL plays directly, so the samples are kept as they are.
// Other chunks (LIST, fact, cue ...) are skipped; chunks are padded to an
// even size, as the RIFF rules say.
#include <cstring>

#include "engine/audio.h"

namespace eng {

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
std::string Id(const uint8_t* p) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
  return s;
}

}  // namespace

std::string DecodeWav(std::span<const uint8_t> data, PcmData& out) {
  const uint8_t* d = data.data();
  const size_t size = data.size();
  if (size < 12) return "too short for a WAV file (" + std::to_string(size) + " bytes)";
  if (std::memcmp(d, "RIFX", 4) == 0) return "big-endian (RIFX) WAV files are not supported";
  if (std::memcmp(d, "RIFF", 4) != 0) return "not a WAV file (no RIFF header)";
  if (std::memcmp(d + 8, "WAVE", 4) != 0) return "RIFF file of type \"" + Id(d + 8) + "\", not WAVE";

  bool have_fmt = false;
  int channels = 0, bits = 0;
  uint32_t rate = 0;
  size_t block = 0;
  const uint8_t* samples = nullptr;
  size_t sample_bytes = 0;
  size_t data_at = 0;

  size_t pos = 12;
  while (size - pos >= 8) {
    std::string id = Id(d + pos);
    size_t len = U32(d + pos + 4);
    size_t body = pos + 8;
    if (len > size - body)
      return "\"" + id + "\" chunk at byte " + std::to_string(pos) + " claims " + std::to_string(len) +
             " bytes but only " + std::to_string(size - body) + " are left (truncated file?)";
    const uint8_t* b = d + body;
    if (id == "fmt ") {
      if (have_fmt) return "second \"fmt \" chunk at byte " + std::to_string(pos);
      if (len < 16)
        return "\"fmt \" chunk at byte " + std::to_string(pos) + " is " + std::to_string(len) + " bytes, needs 16";
      uint16_t tag = U16(b);
      if (tag == 0xFFFE) {  // WAVE_FORMAT_EXTENSIBLE: the real format is in the sub-format GUID
        if (len < 40) return "extensible \"fmt \" chunk at byte " + std::to_string(pos) + " is too short";
        tag = U16(b + 24);
      }
      if (tag != 1)
        return "sample format " + std::to_string(tag) + " is not plain PCM (only uncompressed WAV files are supported)";
      channels = U16(b + 2);
      rate = U32(b + 4);
      size_t align = U16(b + 12);
      bits = U16(b + 14);
      if (channels != 1 && channels != 2)
        return std::to_string(channels) + " channels (only mono and stereo are supported)";
      if (bits != 8 && bits != 16) return std::to_string(bits) + "-bit samples (only 8 and 16 bit are supported)";
      if (rate == 0 || rate > 768000) return "sample rate " + std::to_string(rate) + " Hz is not usable";
      block = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
      if (align != block)
        return "block size " + std::to_string(align) + " does not match " + std::to_string(channels) + " channels of " +
               std::to_string(bits) + " bits";
      have_fmt = true;
    } else if (id == "data") {
      if (samples) return "second \"data\" chunk at byte " + std::to_string(pos);
      samples = b;
      sample_bytes = len;
      data_at = pos;
    }
    pos = body + len;
    if ((len & 1) && pos < size) ++pos;  // pad byte
  }
  if (pos < size && !samples)
    return std::to_string(size - pos) + " stray bytes at byte " + std::to_string(pos) + " where a chunk should start";
  if (!have_fmt) return "no \"fmt \" chunk";
  if (!samples) return "no \"data\" chunk";
  if (sample_bytes % block != 0)
    return "\"data\" chunk at byte " + std::to_string(data_at) + " holds " + std::to_string(sample_bytes) +
           " bytes, not a whole number of " + std::to_string(block) + "-byte frames";
  if (sample_bytes == 0) return "\"data\" chunk holds no samples";

  out.channels = channels;
  out.frequency = static_cast<int>(rate);
  out.bitsPerSample = bits;
  out.bytes.assign(samples, samples + sample_bytes);
  return "";
}

}  // namespace eng
