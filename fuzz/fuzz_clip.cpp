// Clip files: JSON in, a clip or an error out; a clip that reads is sampled
// across and beyond its length.
#include "engine/animation.h"
#include "engine/json_file.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json j;
  if (!eng::ParseJsonText(fuzz::Text(data, size), "fuzz.json", j).empty()) return 0;
  std::string err;
  auto clip = eng::Clip::FromJson(j, "fuzz.json", err);
  if (!clip) return 0;
  for (const auto& curve : clip->curves)
    for (float t : {-1.0f, 0.0f, 0.5f, clip->length, clip->length * 2 + 1}) {
      (void)eng::Clip::SampleKeys(curve.position, t);
      (void)eng::Clip::SampleKeys(curve.scale, t);
    }
  return 0;
}
