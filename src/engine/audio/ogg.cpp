// Ogg Vorbis files, decoded whole to 16-bit PCM with stb_vorbis.
//
// Sound effects and the short music loops are small, so decoding at load
// time keeps playback as simple as a WAV's. This is the one file that
// compiles the stb_vorbis decoder itself.
//
// Before decoding, the Ogg pages are walked and their checksums checked:
// the decoder does neither while reading straight through, and its errors
// for a cut or damaged file point at the wrong thing, whereas the page walk
// can say which byte is at fault.
#include <array>
#include <climits>
#include <cstring>

#include "engine/audio.h"
#include "engine/file_budget.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
// Debian ships the decoder as stb_vorbis.h; upstream calls it stb_vorbis.c.
#if __has_include(<stb/stb_vorbis.c>)
#include <stb/stb_vorbis.c>
#else
#include <stb/stb_vorbis.h>
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace eng {

namespace {

// Gives the reason without a file path, which Sound::LoadFile puts in front. Codes without a text
// of their own keep their number so they can still be looked up.
std::string VorbisError(int code) {
  switch (code) {
    case VORBIS_need_more_data:
    case VORBIS_unexpected_eof:
      return "the file ends too early (truncated?)";
    case VORBIS_outofmem:
      return "out of memory while decoding";
    case VORBIS_feature_not_supported:
      return "uses a Vorbis feature the decoder does not support (floor 0?)";
    case VORBIS_too_many_channels:
      return "too many channels";
    case VORBIS_invalid_setup:
      return "the Vorbis setup header is broken";
    case VORBIS_invalid_stream:
      return "the Vorbis stream is broken";
    case VORBIS_missing_capture_pattern:
      return "an Ogg page does not start with OggS";
    case VORBIS_invalid_stream_structure_version:
      return "unknown Ogg page version";
    case VORBIS_continued_packet_flag_invalid:
      return "an Ogg page continues a packet that never started";
    case VORBIS_incorrect_stream_serial_number:
      return "Ogg pages of more than one stream";
    case VORBIS_invalid_first_page:
      return "the first Ogg page is not a Vorbis identification header";
    case VORBIS_bad_packet_type:
      return "a Vorbis header packet has the wrong type";
    case VORBIS_cant_find_last_page:
      return "cannot find the last Ogg page";
    case VORBIS_ogg_skeleton_not_supported:
      return "Ogg skeleton streams are not supported";
    default:
      return "Vorbis decoder error " + std::to_string(code);
  }
}

// Computes the checksum of one whole page, header and body, as Ogg defines it: highest bit first,
// starting from 0 and with no final inversion. A CRC-32 routine of the common reflected kind gives
// other values.
uint32_t PageCrc(const uint8_t* page, size_t size) {
  // Built once, on the first call. Entry i is the remainder of byte i after eight shifts: for i =
  // 1 the bit reaches the top after seven, and the eighth leaves 0x04C11DB7.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = (i >= 22 && i < 26) ? 0 : page[i];  // the checksum field counts as zero
    crc = (crc << 8) ^ table[((crc >> 24) & 0xFF) ^ b];
  }
  return crc;
}

// Walks the pages from byte 0 and returns the first fault, or an empty string. Pages must follow
// each other without a gap up to the last byte, so stray bytes after the final page are an error
// too. Lengths are compared with what is left by subtraction, which cannot overflow because pos
// stays within size.
std::string CheckPages(std::span<const uint8_t> data) {
  const uint8_t* d = data.data();
  const size_t size = data.size();
  size_t pos = 0;
  while (pos < size) {
    std::string at = "Ogg page at byte " + std::to_string(pos);
    if (size - pos < 27) return at + " is cut short (truncated file?)";
    if (std::memcmp(d + pos, "OggS", 4) != 0) return "no Ogg page at byte " + std::to_string(pos) + " (damaged file?)";
    if (d[pos + 4] != 0) return at + " has unknown version " + std::to_string(d[pos + 4]);
    // The fixed header is 27 bytes, and its last byte counts the segment sizes that follow. With
    // sizes 255, 255 and 10 the header is 30 bytes, the body 520, and the next page starts 550
    // bytes on.
    size_t header = 27 + d[pos + 26];
    if (size - pos < header) return at + " is cut short (truncated file?)";
    size_t body = 0;
    for (size_t i = 27; i < header; ++i) body += d[pos + i];
    if (size - pos - header < body) return at + " is cut short (truncated file?)";
    uint32_t stored = static_cast<uint32_t>(d[pos + 22]) | (static_cast<uint32_t>(d[pos + 23]) << 8) |
                      (static_cast<uint32_t>(d[pos + 24]) << 16) | (static_cast<uint32_t>(d[pos + 25]) << 24);
    if (PageCrc(d + pos, header + body) != stored) return at + " fails its checksum (damaged file?)";
    pos += header + body;
  }
  return "";
}

}  // namespace

// Fills out only after everything has succeeded, so a failed decode leaves it as it was. Once the
// decoder is open, each way out has to close it.
std::string DecodeOgg(std::span<const uint8_t> data, PcmData& out) {
  if (data.size() < 4 || std::memcmp(data.data(), "OggS", 4) != 0) return "not an Ogg file (no OggS header)";
  // The decoder takes the length as an int, so a larger size would not survive the cast below.
  if (data.size() > static_cast<size_t>(INT_MAX)) return "file too large";
  if (std::string err = CheckPages(data); !err.empty()) return err;
  int err = 0;
  stb_vorbis* v = stb_vorbis_open_memory(data.data(), static_cast<int>(data.size()), &err, nullptr);
  if (!v) return VorbisError(err);
  stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.channels != 1 && info.channels != 2) {
    stb_vorbis_close(v);
    return std::to_string(info.channels) + " channels (only mono and stereo are supported)";
  }
  if (info.sample_rate == 0) {
    stb_vorbis_close(v);
    return "sample rate 0 Hz";
  }
  std::vector<short> pcm;
  std::vector<short> chunk(4096 * info.channels);
  while (true) {
    // The call takes the room in shorts but returns frames per channel. For stereo the chunk holds
    // 8192 shorts and at most 4096 frames come back, hence the multiplication by channels when
    // they are copied.
    int frames =
        stb_vorbis_get_samples_short_interleaved(v, info.channels, chunk.data(), static_cast<int>(chunk.size()));
    // Zero frames can mean the end or an error, so the error code is read after the loop.
    if (frames <= 0) break;
    // Checked before the copy, so pcm does not grow past the budget however far a small file
    // expands.
    if ((pcm.size() + static_cast<size_t>(frames) * info.channels) * sizeof(short) > kDecodedSoundBudget) {
      stb_vorbis_close(v);
      return "decodes to more than the " + BudgetText(kDecodedSoundBudget) + " of samples a sound may have";
    }
    pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + frames * info.channels);
  }
  // Has to be read before the close, which frees the decoder.
  int decode_err = stb_vorbis_get_error(v);
  stb_vorbis_close(v);
  // A decoder error is reported only when it left no samples at all; otherwise what was decoded is
  // kept.
  if (decode_err != VORBIS__no_error && decode_err != VORBIS_need_more_data && pcm.empty())
    return VorbisError(decode_err);
  if (pcm.empty()) return "the stream holds no samples";

  out.channels = info.channels;
  out.frequency = static_cast<int>(info.sample_rate);
  out.bitsPerSample = 16;
  out.bytes.resize(pcm.size() * 2);
  for (size_t i = 0; i < pcm.size(); ++i) {
    // Splitting by shifts stores the low byte first on any machine, the order Sound::peak reads. A
    // sample of -2 is 0xFFFE and becomes the bytes FE, FF.
    auto s = static_cast<uint16_t>(pcm[i]);
    out.bytes[2 * i] = static_cast<uint8_t>(s & 0xFF);
    out.bytes[2 * i + 1] = static_cast<uint8_t>(s >> 8);
  }
  return "";
}

}  // namespace eng
