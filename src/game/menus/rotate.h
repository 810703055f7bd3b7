// A turning showcase prop: a fixed turn about its own up axis in every
// frame (per frame, not per second, so it turns on through a pause).
#pragma once

#include "engine/component.h"

namespace game {

class Rotate : public eng::Component {
 public:
  void OnFrame() override;

 private:
  float speed = 1;  // degrees per frame
};

}  // namespace game
