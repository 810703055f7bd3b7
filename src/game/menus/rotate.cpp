/*
 * Turns its object by a fixed step about its current up axis.
 */
#include "game/menus/rotate.h"

#include "engine/reflect.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<Rotate>("Rotate", [](auto&) {});

void Rotate::OnFrame() { transform().Rotate(transform().up(), speed); }

}  // namespace game
