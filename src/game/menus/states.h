// The input switch of the menu showcase: while `IsMouseControl` is off the
// showcase camera does nothing. There is one for the whole run: the first
// asked-for instance is the one in the loaded scenes, or, when they hold
// none, a new object "States" made for it; either way it is kept across
// scene loads.
#pragma once

#include "engine/component.h"
#include "game/core/game_wide.h"

namespace eng {
class World;
}

namespace game {

class States : public eng::Component, public StatesGameWide {
 public:
  // ---- designer fields ----
  bool IsMouseControl = true;

  // The one instance, found or made.
  static States& Instance(eng::World& world);
};

}  // namespace game
