// WAV sounds: bytes in, samples or an error out; samples that come out are
// read whole, so a length that runs past the file shows.
#include <numeric>

#include "engine/audio.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::PcmData pcm;
  if (!eng::DecodeWav({data, size}, pcm).empty()) return 0;
  volatile unsigned sum = std::accumulate(pcm.bytes.begin(), pcm.bytes.end(), 0u);
  (void)sum;
  return 0;
}
