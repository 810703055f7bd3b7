// The scene manifest (scenes.json) against the game's content folder.
#include "engine/scene_file.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<eng::SceneEntry> list;
  std::string err = eng::ParseSceneManifest(fuzz::Text(data, size), "scenes.json", CATGAME_CONTENT_DIR, list);
  if (err.empty()) {
    eng::World world;
    fuzz::Quiet(world);
    (void)world.SetBuildList(list);
  }
  return 0;
}
