// Calls its bindings once, before its first frame: what a screen needs done
// when it opens that no component does by itself (the cat screen sets its
// lock and play buttons for the cat shown first). Bindings are written as a
// button's are and are checked when the scene loads.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/reflect.h"

namespace game {

class CallsOnOpen : public eng::Component {
 public:
  // ---- designer fields ----
  std::vector<eng::Binding> calls;  // in order

  void OnFirstFrame() override;
};

}  // namespace game
