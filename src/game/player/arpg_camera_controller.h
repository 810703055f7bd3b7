// The follow camera of the mission scenes: late in every frame it places the
// camera behind and above the cat, orbits and tilts it while the player
// drags, zooms with the wheel axis and makes the scenery that hides the cat
// see-through. Three on-screen sliders set the turning speed, the distance
// and the height of the look point every frame.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace eng {
class Slider;
}

namespace game {

class ARPGCameraController : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::SceneObject> target;  // the cat
  float startingDistance = 10;        // current distance from the look point
  float maxDistance = 20;             // zoom bound; also the fading ray's length
  float minDistance = 3;
  float zoomSpeed = 20;             // units per second
  float targetHeight = 1;           // look point above the target's position
  float camRotationSpeed = 70;      // orbit and tilt, degrees per second
  eng::Ref<eng::Slider> mySlider;   // -> camRotationSpeed
  eng::Ref<eng::Slider> mySlider2;  // -> startingDistance
  eng::Ref<eng::Slider> mySlider3;  // -> targetHeight
  float camXAngle = 45;             // pitch: 0 level, 90 straight down
  float minCameraAngle = 0;         // a drag tilts the pitch within these two
  float maxCameraAngle = 90;
  bool fadeObjects = false;
  std::vector<int> layersToTransparent;  // layers whose objects may be faded
  float alpha = 0.3f;                    // opacity of a faded occluder

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnLateFrame() override;

  // The occluder that is see-through now (null when none).
  eng::SceneObject* fadedObject() const { return prevHit.Get(); }
  float yaw() const { return y; }

 private:
  void Zoom();
  void Drag();
  void Follow();
  void FadeOccluder();

  float y = 0;  // yaw in degrees
  eng::Ref<eng::SceneObject> prevHit;
};

}  // namespace game
