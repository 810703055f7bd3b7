// Binary glTF models: bytes in, a model or an error out. A model that reads
// has its clips sampled and its node paths walked, as a scene placing it would.
#include <vector>

#include "engine/model.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string err;
  auto model = eng::ModelAsset::FromBytes(std::vector<uint8_t>(data, data + size), "fuzz.glb", &err);
  if (!model) return 0;
  for (size_t i = 0; i < model->nodes.size(); ++i) (void)model->NodePath(static_cast<int>(i));
  for (const auto& clip : model->clips)
    for (const auto& curve : clip->curves)
      for (float t : {0.0f, clip->length * 0.5f, clip->length}) (void)eng::Clip::SampleKeys(curve.position, t);
  return 0;
}
