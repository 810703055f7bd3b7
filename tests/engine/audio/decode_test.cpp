// Reading sound files: WAV layouts and faults, Ogg Vorbis, and the test tone
// kept in content/sounds/.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "engine/audio.h"
#include "sound_files.h"

namespace {

using soundgen::MakeWav;
using soundgen::WavLayout;

// ---------------------------------------------------------------------------
// Good WAVs

struct Layout {
  // A WAV to generate and the label that names its test.
  const char* label;
  WavLayout wav;
};

class WavLayouts : public ::testing::TestWithParam<Layout> {};

// Decoding must leave the samples as they are in the file: 8-bit data stays 8-bit, and stereo
// stays interleaved.
TEST_P(WavLayouts, DecodeToTheSameSamples) {
  const WavLayout& l = GetParam().wav;
  std::vector<uint8_t> file = MakeWav(l);
  eng::PcmData pcm;
  // The decoders return their error as text, and an empty string means success.
  ASSERT_EQ(eng::DecodeWav(file, pcm), "");
  EXPECT_EQ(pcm.channels, l.channels);
  EXPECT_EQ(pcm.frequency, l.frequency);
  EXPECT_EQ(pcm.bitsPerSample, l.bits);
  EXPECT_EQ(pcm.frames(), static_cast<size_t>(l.frames));
  // The samples are the bytes just after the "data" chunk header.
  auto at = std::search(file.begin(), file.end(), std::begin("data"), std::end("data") - 1);
  // The search drops the literal's closing zero, which is not in the file. The samples then start
  // 8 bytes on, after the 4-byte tag and the 4-byte size.
  ASSERT_NE(at, file.end());
  // Compares as many bytes as were decoded. The frame count above already fixes that number, so
  // Mono8 gives 801 bytes and its pad byte must not be among them.
  EXPECT_TRUE(std::equal(pcm.bytes.begin(), pcm.bytes.end(), at + 8));
}

INSTANTIATE_TEST_SUITE_P(Wav, WavLayouts,
                         ::testing::Values(Layout{"Mono8", {1, 8000, 8, 801}},  // odd data size: a pad byte follows
                                           Layout{"Stereo8", {2, 11025, 8, 500}},
                                           Layout{"Mono16", {1, 22050, 16, 2205}},
                                           Layout{"Stereo16", {2, 44100, 16, 441}},
                                           Layout{"NoExtraChunk", {1, 8000, 16, 80, 440, 0.5f, 0, false}}),
                         [](const auto& info) { return std::string(info.param.label); });

// Starts from a plain 16-byte "fmt " chunk and grows it in place, so the samples are untouched and
// only the header differs.
TEST(WavExtensible, ReadsPcmInTheExtensibleHeader) {
  // A 40-byte "fmt " chunk with format 0xFFFE and the PCM sub-format.
  std::vector<uint8_t> f = MakeWav({1, 8000, 16, 100, 440, 0.5f, 0, false});
  auto fmt = std::search(f.begin(), f.end(), std::begin("fmt "), std::end("fmt ") - 1) - f.begin();
  // Sizes in WAV files are little-endian, so writing the low byte is enough: 16 becomes 40 and the
  // upper three bytes stay 0.
  f[fmt + 4] = 40;                       // chunk size
  f[fmt + 8] = 0xFE, f[fmt + 9] = 0xFF;  // WAVE_FORMAT_EXTENSIBLE
  std::vector<uint8_t> tail = {22, 0, 16,   0, 4,    0, 0, 0,    1, 0,    0,    0,
                               0,  0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  // Goes in behind the 8-byte chunk header and the 16 bytes already there; the 24 new bytes make
  // up the 40 now claimed.
  f.insert(f.begin() + fmt + 8 + 16, tail.begin(), tail.end());
  // The size in the RIFF header leaves out its own first 8 bytes. It is worked out again because
  // the file has grown by 24 bytes.
  uint32_t riff = static_cast<uint32_t>(f.size() - 8);
  std::memcpy(&f[4], &riff, 4);
  eng::PcmData pcm;
  ASSERT_EQ(eng::DecodeWav(f, pcm), "");
  EXPECT_EQ(pcm.frames(), 100u);
}

// ---------------------------------------------------------------------------
// Broken WAVs: each is a good file with one thing done to it.

std::vector<uint8_t> GoodWav() { return MakeWav({1, 8000, 16, 100}); }
// Gives the offset of the chunk's tag. When the tag is absent the result is f.size(), so callers
// must ask for chunks the file has before writing at the offset.
size_t ChunkAt(const std::vector<uint8_t>& f, const char* id) {
  return std::search(f.begin(), f.end(), id, id + 4) - f.begin();
}
// Copies the value in the machine's own byte order, which matches the file on little-endian
// machines. The caller must leave room for all 4 bytes, as nothing is checked here.
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); }
void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); }

// One way to spoil a good file, and the exact error that must follow. harm edits the bytes in
// place and may change their number.
struct BadWav {
  const char* label;
  std::function<void(std::vector<uint8_t>&)> harm;
  const char* error;
};

class WavFaults : public ::testing::TestWithParam<BadWav> {};

// Each case starts from a fresh good file, so the error can only come from the one change made to
// it.
TEST_P(WavFaults, SayWhatIsWrong) {
  std::vector<uint8_t> f = GoodWav();
  GetParam().harm(f);
  eng::PcmData pcm;
  EXPECT_EQ(eng::DecodeWav(f, pcm), GetParam().error);
}

// Offsets in the messages follow from the good file: "fmt " at 12, "LIST" at 36, "data" at 50,
// samples from 58 to 258. Cutting 11 bytes leaves 258 - 11 - 58 = 189 of the 200 claimed. Within
// "fmt ", counted from its tag, the format is at +8, channels at +10, rate at +12, block size at
// +20 and bits at +22.
INSTANTIATE_TEST_SUITE_P(
    Wav, WavFaults,
    ::testing::Values(
        BadWav{"Empty", [](auto& f) { f.clear(); }, "too short for a WAV file (0 bytes)"},
        BadWav{"WrongMagic", [](auto& f) { std::memcpy(f.data(), "RIFX", 4); },
               "big-endian (RIFX) WAV files are not supported"},
        BadWav{"NotRiff", [](auto& f) { std::memcpy(f.data(), "OggS", 4); }, "not a WAV file (no RIFF header)"},
        BadWav{"NotWave", [](auto& f) { std::memcpy(f.data() + 8, "AVI ", 4); },
               "RIFF file of type \"AVI \", not WAVE"},
        BadWav{"TruncatedData", [](auto& f) { f.resize(f.size() - 11); },
               "\"data\" chunk at byte 50 claims 200 bytes but only 189 are left (truncated file?)"},
        BadWav{"TruncatedInHeader", [](auto& f) { f.resize(30); },
               "\"fmt \" chunk at byte 12 claims 16 bytes but only 10 are left (truncated file?)"},
        BadWav{"HugeChunk", [](auto& f) { Put32(f, ChunkAt(f, "LIST") + 4, 0xFFFFFFF0u); },
               "\"LIST\" chunk at byte 36 claims 4294967280 bytes but only 214 are left (truncated file?)"},
        BadWav{"Compressed", [](auto& f) { Put16(f, ChunkAt(f, "fmt ") + 8, 2); },
               "sample format 2 is not plain PCM (only uncompressed WAV files are supported)"},
        BadWav{"TwentyFourBit", [](auto& f) { Put16(f, ChunkAt(f, "fmt ") + 22, 24); },
               "24-bit samples (only 8 and 16 bit are supported)"},
        BadWav{"SixChannels", [](auto& f) { Put16(f, ChunkAt(f, "fmt ") + 10, 6); },
               "6 channels (only mono and stereo are supported)"},
        BadWav{"ZeroRate", [](auto& f) { Put32(f, ChunkAt(f, "fmt ") + 12, 0); }, "sample rate 0 Hz is not usable"},
        BadWav{"BlockMismatch", [](auto& f) { Put16(f, ChunkAt(f, "fmt ") + 20, 4); },
               "block size 4 does not match 1 channels of 16 bits"},
        BadWav{"NoFmt", [](auto& f) { std::memcpy(&f[ChunkAt(f, "fmt ")], "junk", 4); }, "no \"fmt \" chunk"},
        BadWav{"NoData", [](auto& f) { std::memcpy(&f[ChunkAt(f, "data")], "date", 4); }, "no \"data\" chunk"},
        BadWav{"HalfFrame",
               [](auto& f) {
                 // Size and file shrink together. With the size alone changed a stray byte would
                 // be left over, and with the file alone it would be a truncated chunk; this way
                 // the half frame is the one thing wrong.
                 Put32(f, ChunkAt(f, "data") + 4, 199);
                 f.pop_back();
               },
               "\"data\" chunk at byte 50 holds 199 bytes, not a whole number of 2-byte frames"},
        BadWav{"NoSamples",
               [](auto& f) {
                 // Byte 58 is where the samples start, so the file ends right after a "data"
                 // header that claims 0 bytes.
                 Put32(f, ChunkAt(f, "data") + 4, 0);
                 f.resize(58);
               },
               "\"data\" chunk holds no samples"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Files: the error starts with the path.

class SoundFiles : public ::testing::Test {
 protected:
  // Puts the bytes in the test's own folder and returns the full path, which the expected errors
  // begin with.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    auto p = dir_.path() / name;
    soundgen::WriteFile(p, bytes);
    return p.string();
  }
  soundgen::TempDir dir_;
};

TEST_F(SoundFiles, WavClipKnowsItsLength) {
  std::string path = Write("purr.wav", MakeWav({2, 8000, 16, 4000}));
  std::string err;
  auto clip = eng::Sound::LoadFile(path, "purr.wav", err);
  ASSERT_NE(clip, nullptr) << err;
  EXPECT_EQ(clip->name(), "purr.wav");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 8000);
  // Counts frames, not single values: a stereo file of 4000 frames has 4000 samples, and 4000 /
  // 8000 Hz gives 0.5 s.
  EXPECT_EQ(clip->samples(), 4000u);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
}

TEST_F(SoundFiles, BrokenWavNamesTheFile) {
  auto bytes = GoodWav();
  bytes.resize(bytes.size() - 11);
  std::string path = Write("hiss.wav", bytes);
  std::string err;
  EXPECT_EQ(eng::Sound::LoadFile(path, "hiss.wav", err), nullptr);
  // The decoder's own message is kept word for word, with the path and a colon put in front.
  EXPECT_EQ(err, path + ": \"data\" chunk at byte 50 claims 200 bytes but only 189 are left (truncated file?)");
}

TEST_F(SoundFiles, MissingAndUnknownFiles) {
  std::string err;
  EXPECT_EQ(eng::Sound::LoadFile((dir_.path() / "none.wav").string(), "none.wav", err), nullptr);
  EXPECT_EQ(err, (dir_.path() / "none.wav").string() + ": cannot open the file");
  std::string path = Write("notes.txt", {'h', 'i', '!', '!', '!'});
  // err still holds the message of the previous load. The exact match below shows that a new
  // failure replaces the text and does not add to it.
  EXPECT_EQ(eng::Sound::LoadFile(path, "notes.txt", err), nullptr);
  EXPECT_EQ(err, path + ": not a WAV or Ogg Vorbis file");
}

// A sound that is not a regular file, or larger than a sound may be, is
// refused by its kind and size before a byte is read: a link to /dev/zero
// would be read until memory runs out, a FIFO would wait for a writer.
TEST_F(SoundFiles, SpecialAndOversizedFilesAreRefusedBeforeReading) {
  std::filesystem::create_symlink("/dev/zero", dir_.path() / "zeros.wav");
  // The pipe has no writer, so an ordinary open for reading would block and hang the test; the
  // kind has to be found out without that.
  ASSERT_EQ(mkfifo((dir_.path() / "pipe.ogg").c_str(), 0600), 0);
  std::string large = Write("large.wav", GoodWav());
  // The file starts with a valid WAV, so its size is the one reason to refuse it: 32 x 1024 x 1024
  // = 33554432 bytes.
  std::filesystem::resize_file(large, 32ull << 20);  // sparse: no disk used
  struct Case {
    const char* file;
    const char* says;
  } cases[] = {
      {"zeros.wav", ": is a character device, not a file"},
      {"pipe.ogg", ": is a FIFO, not a file"},
      {"large.wav", ": 33554432 bytes, more than the 16 MiB a sound file may hold"},
  };
  for (const Case& c : cases) {
    std::string path = (dir_.path() / c.file).string();
    std::string err;
    EXPECT_EQ(eng::Sound::LoadFile(path, c.file, err), nullptr) << c.file;
    EXPECT_EQ(err, path + c.says);
  }
}

// ---------------------------------------------------------------------------
// Ogg Vorbis (the test writer makes silent streams)

struct OggLayout {
  // Shape of a silent stream to generate; frames counts per channel.
  const char* label;
  int channels, frequency, frames;
};

// Takes Write() and the folder from SoundFiles and adds the layout as parameter.
class OggFiles : public SoundFiles, public ::testing::WithParamInterface<OggLayout> {};

TEST_P(OggFiles, DecodeToTheRightLength) {
  const OggLayout& l = GetParam();
  std::string path = Write("meow.ogg", soundgen::MakeSilentOgg(l.channels, l.frequency, l.frames));
  std::string err;
  auto clip = eng::Sound::LoadFile(path, "meow.ogg", err);
  ASSERT_NE(clip, nullptr) << err;
  EXPECT_EQ(clip->channels(), l.channels);
  EXPECT_EQ(clip->frequency(), l.frequency);
  EXPECT_EQ(clip->samples(), static_cast<size_t>(l.frames));
  // Ogg files hold no sample width of their own; whatever the layout, the decoder's output here is
  // 16-bit.
  EXPECT_EQ(clip->data().bitsPerSample, 16);
  EXPECT_NEAR(clip->length(), static_cast<float>(l.frames) / l.frequency, 1e-6f);
  // The generated stream is silent, so every decoded byte must be 0; noise from a wrong decode
  // would show here.
  EXPECT_TRUE(std::all_of(clip->data().bytes.begin(), clip->data().bytes.end(), [](uint8_t b) { return b == 0; }));
}

// Vorbis decodes in whole blocks, so the exact length comes from the end position stored in the
// last page. OneSample is the sharpest check: without that trimming the clip would be longer than
// 1 frame.
INSTANTIATE_TEST_SUITE_P(Ogg, OggFiles,
                         ::testing::Values(OggLayout{"Mono", 1, 8000, 4000}, OggLayout{"Stereo", 2, 22050, 11025},
                                           OggLayout{"ManyPages", 1, 44100, 44100}, OggLayout{"OneSample", 1, 8000, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

// The Ogg counterpart of BadWav: an in-place change and the full error text it must give.
struct BadOgg {
  const char* label;
  std::function<void(std::vector<uint8_t>&)> harm;
  const char* error;
};

class OggFaults : public ::testing::TestWithParam<BadOgg> {};

// The byte positions used in the cases belong to this very stream (mono, 8000 Hz, 4000 frames).
// Other numbers here would move the later pages and the offsets in the messages.
TEST_P(OggFaults, SayWhatIsWrong) {
  std::vector<uint8_t> f = soundgen::MakeSilentOgg(1, 8000, 4000);
  GetParam().harm(f);
  eng::PcmData pcm;
  EXPECT_EQ(eng::DecodeOgg(f, pcm), GetParam().error);
}

// Faults inside the Vorbis data get their page checksums mended, so that
// they reach the decoder.
INSTANTIATE_TEST_SUITE_P(
    Ogg, OggFaults,
    ::testing::Values(
        BadOgg{"NotOgg", [](auto& f) { std::memcpy(f.data(), "RIFF", 4); }, "not an Ogg file (no OggS header)"},
        BadOgg{"OnlyMagic", [](auto& f) { f.resize(4); }, "Ogg page at byte 0 is cut short (truncated file?)"},
        BadOgg{"CutInHeaders", [](auto& f) { f.resize(70); }, "Ogg page at byte 58 is cut short (truncated file?)"},
        BadOgg{"CutInAudio", [](auto& f) { f.pop_back(); },  // the last page starts 29 bytes from the end
               "Ogg page at byte 265 is cut short (truncated file?)"},
        BadOgg{"Damaged", [](auto& f) { f[100] ^= 0x10; }, "Ogg page at byte 58 fails its checksum (damaged file?)"},
        BadOgg{"Garbage",
               [](auto& f) {
                 // The first page takes 58 bytes: a 28-byte page header and the 30-byte
                 // identification packet. The junk goes in exactly where the second page should
                 // begin, so the first page stays valid.
                 f.insert(f.begin() + 58, {'j', 'u', 'n', 'k'});
               },
               "no Ogg page at byte 58 (damaged file?)"},
        BadOgg{"NotVorbis",
               [](auto& f) {
                 // The packet starts at 28 with its type byte, so the codec's name is at 29. The
                 // new name is also 6 letters long, which leaves the page size right.
                 std::memcpy(f.data() + 29, "theora", 6);
                 soundgen::FixOggChecksums(f);
               },
               "the first Ogg page is not a Vorbis identification header"},
        BadOgg{"BrokenSetup",  // the codebook's sync pattern spoilt
               [](auto& f) {
                 // The pattern has to be in the stream, as the search result is used without a
                 // check. Turning the bits of its first byte is enough for the decoder to refuse
                 // the codebook.
                 const uint8_t sync[] = {'B', 'C', 'V'};
                 (*std::search(f.begin(), f.end(), std::begin(sync), std::end(sync))) ^= 0xFF;
                 soundgen::FixOggChecksums(f);
               },
               "the Vorbis setup header is broken"},
        BadOgg{"FourChannels",
               [](auto& f) {
                 // The channel count is byte 11 of the identification packet, after the type byte,
                 // the 6-letter name and the 4-byte version.
                 f[28 + 11] = 4;
                 soundgen::FixOggChecksums(f);
               },
               "4 channels (only mono and stereo are supported)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(OggFile, BrokenOggNamesTheFile) {
  soundgen::TempDir dir;
  auto bytes = soundgen::MakeSilentOgg(1, 8000, 4000);
  // Byte 100 lies inside the second page, which starts at 58, so the first page is whole and the
  // error names the second.
  bytes.resize(100);
  soundgen::WriteFile(dir.path() / "hiss.ogg", bytes);
  std::string err;
  EXPECT_EQ(eng::Sound::LoadFile((dir.path() / "hiss.ogg").string(), "hiss.ogg", err), nullptr);
  EXPECT_EQ(err, (dir.path() / "hiss.ogg").string() + ": Ogg page at byte 58 is cut short (truncated file?)");
}

// ---------------------------------------------------------------------------
// content/sounds/test_tone.wav is what MakeTestTone() writes. Run this test
// with CATGAME_WRITE_TEST_TONE=1 to write it again.

TEST(TestTone, ContentFileIsTheGeneratedBeep) {
  std::string path = std::string(CATGAME_CONTENT_DIR) + "/sounds/test_tone.wav";
  // When writing is asked for, it happens before the comparison, which then checks only what was
  // just written. Any value other than "1" leaves the content file alone.
  if (const char* w = std::getenv("CATGAME_WRITE_TEST_TONE"); w && std::string(w) == "1")
    soundgen::WriteFile(path, soundgen::MakeTestTone());
  // Compares all bytes, header included, so a change to the generator fails here until the content
  // file is written again.
  EXPECT_EQ(soundgen::ReadFile(path), soundgen::MakeTestTone());
  std::string err;
  auto clip = eng::Sound::LoadFile(path, "test_tone.wav", err);
  ASSERT_NE(clip, nullptr) << err;
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 11025);
  // A quarter second at 11025 Hz is 2756.25 frames, which no file can hold exactly; the allowance
  // of 1 ms, about 11 frames, covers the rounding.
  EXPECT_NEAR(clip->length(), 0.25f, 1e-3f);
}

}  // namespace
