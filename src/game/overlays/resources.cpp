// Resources by name: the content root of the loaded scenes, then the
// renderer's texture cache (the same file gives the same texture).
#include "game/overlays/resources.h"

#include "engine/render.h"
#include "engine/scene_file.h"
#include "engine/world.h"

namespace game {

std::string ContentRoot(eng::World& world) {
  if (auto* files = world.FindService<eng::SceneFiles>()) return files->contentRoot();
  return eng::DefaultSceneFileSettings().contentRoot;
}

std::shared_ptr<eng::Texture> LoadTextureResource(eng::World& world, const std::string& name) {
  std::string error;
  auto texture = eng::Texture::LoadNamed(ContentRoot(world), name, &error);
  if (!texture) world.log.Line("Texture '" + name + "' not loaded: " + error);
  return texture;
}

}  // namespace game
