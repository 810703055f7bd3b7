// Ogg Vorbis sounds: bytes in, samples or an error out (the page walk, then
// the decoder, within the decoded-size budget).
#include <numeric>

#include "engine/audio.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::PcmData pcm;
  if (!eng::DecodeOgg({data, size}, pcm).empty()) return 0;
  volatile unsigned sum = std::accumulate(pcm.bytes.begin(), pcm.bytes.end(), 0u);
  (void)sum;
  return 0;
}
