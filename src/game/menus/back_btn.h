// A back button that returns to the mission descriptions ("AboutMission").
#pragma once

#include "engine/component.h"

namespace game {

class BackBtn : public eng::Component {
 public:
  void back();
};

}  // namespace game
