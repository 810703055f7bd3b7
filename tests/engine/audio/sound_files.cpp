// Writers for the test sounds. The Ogg writer makes a real Vorbis I stream
// whose every audio packet marks all channels unused, which decodes to
// silence: one two-entry codebook, one floor-1 with no partitions, one empty
// residue, one mapping and one short-block mode (256 samples, so each packet
// after the first adds 128 samples). The last page's granule position cuts
// the stream to the exact length asked for.
#include "sound_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>

namespace soundgen {

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutId(std::vector<uint8_t>& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// Vorbis packs fields least significant bit first.
class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(1 << (used_ % 8));
      ++used_;
    }
  }
  void PutText(const char* s) {
    for (; *s; ++s) Put(static_cast<uint8_t>(*s), 8);
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
  size_t used_ = 0;
};

uint32_t OggCrc(const std::vector<uint8_t>& data) {
  static uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      table[i] = r;
    }
    made = true;
  }
  uint32_t crc = 0;
  for (uint8_t byte : data) crc = (crc << 8) ^ table[((crc >> 24) & 0xFF) ^ byte];
  return crc;
}

void AppendPage(std::vector<uint8_t>& out, const std::vector<std::vector<uint8_t>>& packets, uint8_t flags,
                uint64_t granule, uint32_t sequence) {
  std::vector<uint8_t> segments, body;
  for (auto& p : packets) {
    size_t n = p.size();
    while (n >= 255) {
      segments.push_back(255);
      n -= 255;
    }
    segments.push_back(static_cast<uint8_t>(n));
    body.insert(body.end(), p.begin(), p.end());
  }
  if (segments.size() > 255) throw std::logic_error("too many packets for one Ogg page");
  std::vector<uint8_t> page;
  PutId(page, "OggS");
  page.push_back(0);  // version
  page.push_back(flags);
  Put32(page, static_cast<uint32_t>(granule));
  Put32(page, static_cast<uint32_t>(granule >> 32));
  Put32(page, 0x43415447);  // stream serial
  Put32(page, sequence);
  Put32(page, 0);  // CRC, filled in below
  page.push_back(static_cast<uint8_t>(segments.size()));
  page.insert(page.end(), segments.begin(), segments.end());
  page.insert(page.end(), body.begin(), body.end());
  uint32_t crc = OggCrc(page);
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
  out.insert(out.end(), page.begin(), page.end());
}

}  // namespace

std::vector<uint8_t> MakeWav(const WavLayout& l) {
  std::vector<uint8_t> samples;
  for (int f = 0; f < l.frames; ++f) {
    float t = static_cast<float>(f) / static_cast<float>(l.frequency);
    float gain = l.amplitude;
    if (l.fade_seconds > 0) {
      float end = static_cast<float>(l.frames - 1 - f) / static_cast<float>(l.frequency);
      gain *= std::min({1.0f, t / l.fade_seconds, end / l.fade_seconds});
    }
    float v = gain * std::sin(2 * std::numbers::pi_v<float> * l.tone_hz * t);
    for (int c = 0; c < l.channels; ++c) {
      if (l.bits == 8) {
        samples.push_back(static_cast<uint8_t>(std::lround(128 + v * 127)));
      } else {
        Put16(samples, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
      }
    }
  }
  std::vector<uint8_t> body;
  PutId(body, "WAVE");
  PutId(body, "fmt ");
  Put32(body, 16);
  Put16(body, 1);  // PCM
  Put16(body, l.channels);
  Put32(body, l.frequency);
  int block = l.channels * l.bits / 8;
  Put32(body, l.frequency * block);
  Put16(body, block);
  Put16(body, l.bits);
  if (l.extra_chunk) {
    PutId(body, "LIST");
    Put32(body, 5);
    body.insert(body.end(), {'I', 'N', 'F', 'O', 'x', 0});  // 5 bytes and a pad byte
  }
  PutId(body, "data");
  Put32(body, static_cast<uint32_t>(samples.size()));
  body.insert(body.end(), samples.begin(), samples.end());
  if (samples.size() % 2) body.push_back(0);

  std::vector<uint8_t> out;
  PutId(out, "RIFF");
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> MakeTestTone() {
  WavLayout l;
  l.channels = 1;
  l.frequency = 11025;
  l.bits = 16;
  l.frames = 11025 / 4;
  l.tone_hz = 880;
  l.amplitude = 0.5f;
  l.fade_seconds = 0.01f;
  l.extra_chunk = false;
  return MakeWav(l);
}

std::vector<uint8_t> MakeSilentOgg(int channels, int frequency, int frames) {
  BitWriter id;
  id.Put(1, 8);
  id.PutText("vorbis");
  id.Put(0, 32);  // version
  id.Put(channels, 8);
  id.Put(frequency, 32);
  id.Put(0, 32);  // bit rates: maximum, nominal, minimum
  id.Put(0, 32);
  id.Put(0, 32);
  id.Put(8, 4);  // short blocks: 2^8
  id.Put(8, 4);  // long blocks: 2^8 (never used)
  id.Put(1, 1);  // framing

  BitWriter comment;
  comment.Put(3, 8);
  comment.PutText("vorbis");
  const char* vendor = "catgame test writer";
  comment.Put(static_cast<uint32_t>(std::char_traits<char>::length(vendor)), 32);
  comment.PutText(vendor);
  comment.Put(0, 32);  // no user comments
  comment.Put(1, 1);

  BitWriter setup;
  setup.Put(5, 8);
  setup.PutText("vorbis");
  setup.Put(0, 8);  // one codebook:
  setup.Put(0x564342, 24);
  setup.Put(1, 16);  // dimensions
  setup.Put(2, 24);  // entries
  setup.Put(0, 1);   // not ordered
  setup.Put(0, 1);   // not sparse
  setup.Put(0, 5);   // both codewords one bit long
  setup.Put(0, 5);
  setup.Put(0, 4);  // no value lookup
  setup.Put(0, 6);  // one time-domain transform, which must be 0
  setup.Put(0, 16);
  setup.Put(0, 6);  // one floor: type 1, no partitions
  setup.Put(1, 16);
  setup.Put(0, 5);
  setup.Put(1, 2);  // multiplier 2
  setup.Put(7, 4);  // range bits
  setup.Put(0, 6);  // one residue: type 0, empty range
  setup.Put(0, 16);
  setup.Put(0, 24);
  setup.Put(0, 24);
  setup.Put(15, 24);  // partition size 16
  setup.Put(0, 6);    // one classification
  setup.Put(0, 8);    // class book 0
  setup.Put(0, 3);    // no cascade books
  setup.Put(0, 1);
  setup.Put(0, 6);  // one mapping: type 0, one submap, no coupling
  setup.Put(0, 16);
  setup.Put(0, 1);
  setup.Put(0, 1);
  setup.Put(0, 2);
  setup.Put(0, 8);  // submap 0: time (unused), floor 0, residue 0
  setup.Put(0, 8);
  setup.Put(0, 8);
  setup.Put(0, 6);  // one mode: short blocks, mapping 0
  setup.Put(0, 1);
  setup.Put(0, 16);
  setup.Put(0, 16);
  setup.Put(0, 8);
  setup.Put(1, 1);  // framing

  std::vector<uint8_t> out;
  uint32_t seq = 0;
  AppendPage(out, {id.Take()}, 0x02, 0, seq++);
  AppendPage(out, {comment.Take(), setup.Take()}, 0x00, 0, seq++);

  // Packet k (k >= 1) ends at sample (k - 1) * 128.
  int packets = (frames + 127) / 128 + 1;
  const int per_page = 32;
  for (int first = 0; first < packets; first += per_page) {
    int count = std::min(per_page, packets - first);
    std::vector<std::vector<uint8_t>> page(count, std::vector<uint8_t>{0x00});  // audio, mode 0, all floors unused
    bool last = first + count == packets;
    int64_t end = std::min<int64_t>(static_cast<int64_t>(first + count - 1) * 128, frames);
    AppendPage(out, page, last ? 0x04 : 0x00, static_cast<uint64_t>(end), seq++);
  }
  return out;
}

void FixOggChecksums(std::vector<uint8_t>& ogg) {
  size_t pos = 0;
  while (pos + 27 <= ogg.size()) {
    size_t header = 27 + ogg[pos + 26];
    size_t body = 0;
    for (size_t i = 27; i < header && pos + i < ogg.size(); ++i) body += ogg[pos + i];
    if (pos + header + body > ogg.size()) return;
    std::vector<uint8_t> page(ogg.begin() + pos, ogg.begin() + pos + header + body);
    for (int i = 0; i < 4; ++i) page[22 + i] = 0;
    uint32_t crc = OggCrc(page);
    for (int i = 0; i < 4; ++i) ogg[pos + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    pos += header + body;
  }
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "catgame-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temp dir");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace soundgen
