// Announcing an achievement (or any notice) on the pop-up queue without
// depending on the queue's header: the active object "WindowsManager" is
// found by name and its "AddWindow" operation called by name (engine/calls.h).
#pragma once

#include <memory>

namespace eng {
class Texture;
class World;
}  // namespace eng

namespace game::achievements {

// Queues `texture` at its own size, sliding in from the top, shown for
// `time` GUI passes and moving `speed` pixels a pass. Does nothing when no
// active "WindowsManager" takes it; returns whether one did.
bool Announce(eng::World& world, std::shared_ptr<eng::Texture> texture, float time, float speed);

}  // namespace game::achievements
