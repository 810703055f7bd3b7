// The version label: before its first frame it writes "V" and `version`
// into the Text on its own object. `version` starts as the build's version
// (the project version in CMakeLists.txt), so the scenes leave it unset.
#pragma once

#include <string>

#include "engine/component.h"

namespace game {

// The game's version as the build gives it ("1.0.0").
const char* BuildVersion();

class VersionShowScript : public eng::Component {
 public:
  // ---- designer fields ----
  std::string version = BuildVersion();  // without the "V"

  void OnFirstFrame() override;
};

}  // namespace game
