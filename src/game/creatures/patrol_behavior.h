// The route walker of dogs and people. While enabled it walks its object
// round a loop of waypoints at its own speed, turning smoothly towards the
// next one, and keeps its walk clip playing on the object's clip player.
// Disabled, it leaves the object alone: the pursuer and the people switch
// between it and their own steps by its enabled flag only.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class PatrolBehavior : public eng::Component {
 public:
  // ---- designer fields ----
  std::vector<eng::Ref<eng::SceneObject>> waypoints;  // visited in order, then from the first again
  float speed = 1.5f;                                 // units per second
  float turnSpeed = 270;                              // degrees per second
  float arriveDistance = 0.5f;                        // a waypoint this near (on the ground plane) is reached
  std::string walkClip;                               // looped while walking; "" plays nothing

  void OnSwitchOn() override;
  void OnFrame() override;

  // Index of the waypoint being walked to.
  int currentWaypoint() const { return index_; }

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  void KeepWalkClip();

  int index_ = 0;
};

}  // namespace game
