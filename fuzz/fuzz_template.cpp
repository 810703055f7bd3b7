// Template files: the bytes are templates/Fuzz.json in a scratch content
// folder, placed twice by a scene (once with field overrides).
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/scene_file.h"
#include "fuzz_common.h"

namespace {

// The folder is made on the first call, and later calls return the same path. The process id in
// its name keeps fuzz processes running side by side from overwriting each other's Fuzz.json.
// Inner.json is a second template that the input can name.
const std::string& Root() {
  static const std::string root = [] {
    auto dir = std::filesystem::temp_directory_path() / ("catgame-fuzz-template-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "templates" / "Inner.json") << R"({"children": [{"name": "Eyes"}]})";
    return dir.string();
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    // Truncating drops the tail of a longer previous input. The stream lives in its own block so
    // that it is closed, and the bytes are written out, before LoadText reads the template.
    std::ofstream out(Root() + "/templates/Fuzz.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  eng::World world;
  fuzz::Quiet(world);
  auto& files = world.GetService<eng::SceneFiles>();
  files.SetContentRoot(Root());
  files.SetObjectLimit(20000);
  std::string err = files.LoadText(R"({"objects": [{"template": "Fuzz"}, {"template": "Fuzz", "name": "Second",
                                       "position": [1, 2, 3]}, {"name": "Holder", "children": [{"template": "Fuzz"}]}]})",
                                   "scene.json");
  if (err.empty()) world.Frame(1 / 60.0f);
  return 0;
}
