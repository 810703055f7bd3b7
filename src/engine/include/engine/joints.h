// Joints: a Body held to another body (or to a fixed point in the
// world) at a pivot, on Bullet's hinge and cone-twist constraints.
//
//   * A BodyJoint sits on an object with a Body. `partner` is the body
//     it hangs from; with none, it hangs from the world where it stands.
//   * Hinge: turns about `axis` only, between lowAngle and highAngle.
//     Cone: swings within `swingLimit` of `axis` and twists about it within
//     `twistLimit` (shoulders, hips, necks).
//   * A joint holds only while at least one of its bodies moves under
//     physics. It takes its rest pose (the pose its limits are measured
//     from) at the moment it starts to hold, so limbs an animation has
//     posed while their bodies were kinematic go limp from that pose.
//   * Angles in degrees; `pivot` and `axis` in the object's local space.
//   * The two bodies of a joint do not collide with each other.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/reflect.h"

namespace eng {

class Body;
class PhysicsWorld;

namespace physics_detail {
struct JointEntry;
}

enum class JointKind { Hinge, Cone };
const std::vector<std::pair<std::string, JointKind>>& JointKindNames();

class BodyJoint : public Component {
 public:
  ~BodyJoint() override;

  // ---- designer fields ----
  JointKind kind = JointKind::Cone;
  Ref<Body> partner;      // null: held to the world
  Vec3 pivot{0, 0, 0};    // where the bodies meet, in this object's local space
  Vec3 axis{0, 1, 0};     // hinge axis / cone's twist axis, local
  float lowAngle = -45;   // hinge
  float highAngle = 45;   // hinge
  float swingLimit = 45;  // cone: half-angle of the swing
  float twistLimit = 20;  // cone: twist either way

  // Whether the joint holds its bodies now (as of the last physics step).
  bool holding() const;
  // Where the pivot is in the world now (on this object).
  Vec3 worldPivot() const;

  void OnSwitchOn() override;
  void OnSwitchOff() override;

 private:
  friend class PhysicsWorld;
  friend struct JointAccess;
  PhysicsWorld* physics_ = nullptr;
  physics_detail::JointEntry* entry_ = nullptr;
};

}  // namespace eng
