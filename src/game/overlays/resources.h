// Textures the overlays load by name from the game's content, as the HUD
// loads its pause and zoom pictures.
#pragma once

#include <memory>
#include <string>

namespace eng {
class Texture;
class World;
}  // namespace eng

namespace game {

// The content folder the world's scenes come from (the shipped content when
// no scene files are installed, as in unit tests).
std::string ContentRoot(eng::World& world);

// content/textures/<name>.png; null, with a warning line naming the texture
// and the problem, when it is missing or broken.
std::shared_ptr<eng::Texture> LoadTextureResource(eng::World& world, const std::string& name);

}  // namespace game
