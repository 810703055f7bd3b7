// Scene files: any bytes load or are refused with an error, against the
// game's own content folder (its templates, textures, models, clips); a
// scene that loads runs one frame.
#include "engine/scene_file.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::World world;
  fuzz::Quiet(world);
  auto& files = world.GetService<eng::SceneFiles>();
  files.SetContentRoot(CATGAME_CONTENT_DIR);
  files.SetObjectLimit(20000);  // the limit is what is tested, not the memory
  std::string err = files.LoadText(fuzz::Text(data, size), "fuzz.json");
  if (err.empty()) world.Frame(1 / 60.0f);
  return 0;
}
