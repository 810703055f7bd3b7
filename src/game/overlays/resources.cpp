// Resources by name: the content root of the loaded scenes, then the
// renderer's texture cache (the same file gives the same texture).
#include "game/overlays/resources.h"

#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/scene_file.h"
#include "engine/world.h"

namespace game {

std::string ContentRoot(eng::World& world) {
  if (auto* files = world.FindService<eng::SceneFiles>()) return files->contentRoot();
  return eng::DefaultSceneFileSettings().contentRoot;
}

std::string Referrer(const eng::Component& component) {
  const eng::ClassInfo* info = component.classInfo();
  const eng::SceneObject* object = component.sceneObject();
  return (info ? info->name : std::string("a component")) + " on " + (object ? object->Path() : std::string("nothing"));
}

std::shared_ptr<eng::Texture> LoadTextureResource(const eng::Component& from, const std::string& name) {
  std::string error;
  eng::World& world = from.world();
  auto texture = eng::Texture::LoadNamed(ContentRoot(world), name, &error);
  if (!texture) world.log.Line(Referrer(from) + ": texture '" + name + "' not loaded: " + error);
  return texture;
}

}  // namespace game
