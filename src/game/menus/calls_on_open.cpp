// The bindings are called from a copy: a call may change this component's
// list, or load a scene that takes the component away.
#include "game/menus/calls_on_open.h"

namespace game {

static const bool kRegistered =
    eng::RegisterComponent<CallsOnOpen>("CallsOnOpen", [](auto& c) { c.Field("calls", &CallsOnOpen::calls); });

// ---------------------------------------------------------------------------
// Before the first frame

void CallsOnOpen::OnFirstFrame() {
  const std::vector<eng::Binding> now = calls;
  for (const eng::Binding& b : now) b.Call();
}

}  // namespace game
