// SPAWNER sends walking people of random look from a point, so the streets
// look alive and different from one play to the next. It touches none of
// the mission rules.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class SPAWNER : public eng::Component {
 public:
  // ---- designer fields ----
  std::vector<eng::Ref<eng::SceneObject>> characters;  // 8 templates: 0-3 women, 4-7 men
  float deviation = 0;                                 // largest yaw off the spawner's facing, degrees

  void OnFrame() override;

  int lastPicked() const { return coin; }
  float nextIn() const { return randomTime; }

 private:
  float randomTime = 0;   // seconds to wait before the next person
  float timeCounter = 0;  // seconds since the last person
  int coin = 0;           // the template picked last
  bool warned_ = false;
};

// The walk clips the spawner starts on women and men.
inline constexpr const char* kFemaleWalkClip = "TPF_walk";
inline constexpr const char* kMaleWalkClip = "TPM_walk";

}  // namespace game
