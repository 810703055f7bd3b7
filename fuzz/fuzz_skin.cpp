// Skins: a skin object as a scene field would hold it.
#include "engine/gui.h"
#include "engine/json_file.h"
#include "fuzz_common.h"

namespace {

// Gives the skin loader its surroundings without a scene file: object paths resolve in the given
// world, and every template lookup finds nothing. It only refers to that world, so the world must
// outlive it.
class Context : public eng::LoadContext {
 public:
  explicit Context(eng::World& world) : world_(world) {}
  eng::SceneObject* FindObject(const std::string& path) override { return world_.FindByPath(path); }
  eng::SceneObject* FindTemplate(const std::string&) override { return nullptr; }
  const std::string& ContentRoot() const override { return root_; }
  eng::World& GetWorld() override { return world_; }

 private:
  eng::World& world_;
  std::string root_ = CATGAME_CONTENT_DIR;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json j;
  // Text that is not JSON ends here, before a world is built for it.
  if (!eng::ParseJsonText(fuzz::Text(data, size), "fuzz.json", j).empty()) return 0;
  eng::World world;
  fuzz::Quiet(world);
  Context ctx(world);
  eng::Skin skin;
  (void)eng::FieldCodec<eng::Skin>::Load(skin, j, ctx);
  return 0;
}
