// The base of every behaviour. The World calls these steps, always on the
// main thread:
//
//   Awake()        once, when the component exists on an active object (for an
//                  object that starts inactive: when it is first activated).
//                  Scene files set every field before Awake.
//   OnEnable()     after Awake, and whenever the component becomes effectively
//                  enabled (own flag on and object active in the hierarchy).
//   Start()        once, at the start of the first frame in which the
//                  component is enabled on an active object, before any Update.
//   Update()       every frame while enabled on an active object.
//   LateUpdate()   every frame after all Updates, routines and animation.
//   OnGUI()        in each immediate-mode GUI pass (several may come per frame).
//   OnDisable()    when it stops being effectively enabled, and before OnDestroy.
//   OnDestroy()    once, when it or its object is destroyed (only if it woke).
//
// Notices from the physics world and the device, delivered to every
// component of the object concerned while it is active (enabled or not, as
// the runtime the game was designed on does):
//   OnTriggerEnter/Exit, OnCollisionEnter/Exit, OnControllerColliderHit,
//   OnApplicationFocus, OnApplicationPause, OnLowMemory.
//
// Components cannot be copied or moved; Instantiate copies designer fields
// through the class registration (engine/reflect.h).
#pragma once

#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"

#include <string>

namespace eng {

class Collider;
struct Collision;
struct ControllerColliderHit;
struct ClassInfo;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject* gameObject() const { return object_; }
  Transform& transform() const { return object_->transform(); }
  World& world() const { return object_->world(); }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Own flag on and object active in the hierarchy.
  bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy() && !destroyed_; }

  // Registered class name (typeid name for unregistered test classes).
  std::string ClassName() const;
  const ClassInfo* classInfo() const { return info_; }

  // Scheduled calls of this component's registered operations, by name, on scaled time.
  void Invoke(const std::string& operation, float seconds);
  void InvokeRepeating(const std::string& operation, float first, float every);
  void CancelInvoke();
  void CancelInvoke(const std::string& operation);
  bool IsInvoking(const std::string& operation) const;

  // Starts a timed sequence owned by this component; runs at once to its first wait.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

  std::shared_ptr<LifeToken> Life() const { return life_; }
  bool IsDestroyed() const { return destroyed_; }

  // ---- steps (see above) ----
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // ---- notices ----
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnControllerColliderHit(const ControllerColliderHit& /*hit*/) {}
  virtual void OnApplicationFocus(bool /*has_focus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnLowMemory() {}

 private:
  friend class World;
  friend class GameObject;
  GameObject* object_ = nullptr;
  const ClassInfo* info_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;   // destroy requested (takes effect at end of frame)
  bool live_enabled_ = false;  // OnEnable delivered and OnDisable not yet
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

}  // namespace eng
