// Texture files (PNG and the other formats the image reader knows): bytes
// in, a texture or an error out; a texture that reads has its corners read.
#include <vector>

#include "engine/render.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string err;
  auto tex = eng::Texture::FromFileBytes(std::vector<unsigned char>(data, data + size), "fuzz.png", &err);
  if (!tex) return 0;
  (void)tex->Texel(0, 0);
  (void)tex->Texel(tex->width() - 1, tex->height() - 1);
  return 0;
}
