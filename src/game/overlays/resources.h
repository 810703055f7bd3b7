// Textures the overlays load by name from the game's content, as the HUD
// loads its pause and zoom pictures.
#pragma once

#include <memory>
#include <string>

namespace eng {
class Component;
class Texture;
class World;
}  // namespace eng

namespace game {

// The content folder the world's scenes come from (the shipped content when
// no scene files are installed, as in unit tests).
std::string ContentRoot(eng::World& world);

// Who asks for a resource, for the log: "GamePlay on UiRoot/Hud".
std::string Referrer(const eng::Component& component);

// content/textures/<name>.png for `from`; null, with a warning line naming
// the component and its object, the texture and the problem, when it is
// missing or broken.
std::shared_ptr<eng::Texture> LoadTextureResource(const eng::Component& from, const std::string& name);

}  // namespace game
