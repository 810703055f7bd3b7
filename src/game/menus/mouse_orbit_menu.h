// The showcase camera of the menu scenes: it looks at `target` from the
// angle it was placed at and zooms with the zoom value `distance` (the
// slider, and on a desktop the right mouse button dragged up and down or
// the wheel). It never orbits: the yaw and pitch are taken once, before the
// first frame. A larger zoom value brings the camera closer: its distance
// from the target is distanceMax + distanceMin - distance.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class MouseOrbitMenu : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::SceneObject> target;  // the showcase point
  float distance = 6.5f;              // the zoom value, kept in [distanceMin, distanceMax] by the zoom inputs
  float distanceMin = 3;
  float distanceMax = 10;
  float scrollSpeed = 10;  // zoom change per unit of the wheel axis
  float yMinLimit = -20;   // starting pitch bounds, degrees
  float yMaxLimit = 80;
  float x = 0;  // yaw, degrees, from the camera's placement
  float y = 0;  // pitch, degrees, from the camera's placement

  void OnFirstFrame() override;
  void OnLateFrame() override;

  // ---- operations ----
  void ChangeTarget(eng::SceneObject* new_target) { target = new_target; }

  // Where the camera stands for the current values.
  void Place();
};

}  // namespace game
