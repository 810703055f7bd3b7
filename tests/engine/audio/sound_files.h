// Sound files made on the spot for the audio tests: WAVs of any layout with
// a sine tone, and small Ogg Vorbis files (valid headers, silent audio; no
// Vorbis encoder is needed).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundgen {

struct WavLayout {
  int channels = 1;
  int frequency = 22050;
  int bits = 16;
  int frames = 2205;
  float tone_hz = 880;
  float amplitude = 0.5f;
  float fade_seconds = 0;   // linear fade in and out
  bool extra_chunk = true;  // an odd-sized LIST chunk before "data", which readers must skip
};

// A PCM WAV file: RIFF, "fmt ", a LIST chunk to skip, "data".
std::vector<uint8_t> MakeWav(const WavLayout& layout);

// The short beep kept as content/sounds/test_tone.wav: 0.25 s of 880 Hz,
// mono, 16-bit at 11025 Hz with 10 ms fades.
std::vector<uint8_t> MakeTestTone();

// An Ogg Vorbis file of `frames` samples per channel of silence.
std::vector<uint8_t> MakeSilentOgg(int channels, int frequency, int frames);

// Recomputes every page checksum (after a test has changed bytes on purpose).
void FixOggChecksums(std::vector<uint8_t>& ogg);

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

// A fresh folder under the system temp dir, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace soundgen
