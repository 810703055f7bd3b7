// Kept apart so that the cat's files need not include the renderer's header
// next to the animation header.
#include "game/player/main_camera.h"

#include "engine/render.h"

namespace game {

eng::Transform* MainCameraTransform(eng::World& world) {
  eng::Camera* camera = eng::MainCamera(world);
  return camera ? &camera->transform() : nullptr;
}

}  // namespace game
