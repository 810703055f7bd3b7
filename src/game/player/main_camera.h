// The scene's main camera as the cat sees it: the camera tagged "MainCamera"
// that the motor moves relative to and without which the controller waits.
#pragma once

namespace eng {
class Transform;
class World;
}  // namespace eng

namespace game {

// The main camera's transform, or null while the scene has none.
eng::Transform* MainCameraTransform(eng::World& world);

}  // namespace game
